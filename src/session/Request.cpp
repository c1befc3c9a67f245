#include "session/Request.h"

#include <array>

namespace kvx {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsConnectingWord(std::string_view word) {
    return word == "to" || word == "in" || word == "as";
}

// A formula goes on after its first number ("3*4", "1+2"): such a word is an
// entry, not a number glued to a unit.
bool ContinuesFormula(char ch) {
    return IsDigit(ch) || ch == '.' || ch == ',' || ch == '+' || ch == '-' || ch == '*' ||
           ch == '/';
}

bool Pick(std::string_view entry, std::span<const std::string_view> units, Request& request) {
    if (units.size() == 2) {
        request = {entry, units[0], units[1]};
        return true;
    }
    if (units.size() == 3 && IsConnectingWord(units[1])) {
        request = {entry, units[0], units[2]};
        return true;
    }
    return false;
}

} // namespace

size_t LeadingNumberLength(std::string_view word) {
    size_t at = !word.empty() && word[0] == '-' ? 1 : 0;
    bool digit = false;
    while (at < word.size() && (IsDigit(word[at]) || word[at] == '.' || word[at] == ',')) {
        digit = digit || IsDigit(word[at]);
        ++at;
    }
    if (!digit)
        return 0;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < word.size() && (word[exponent] == '+' || word[exponent] == '-'))
            ++exponent;
        if (exponent < word.size() && IsDigit(word[exponent])) {
            while (exponent < word.size() && IsDigit(word[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

bool SplitRequest(std::span<const std::string_view> words, Request& request) {
    if (words.empty() || words.size() > 4)
        return false;
    const std::string_view first = words[0];
    const size_t number = LeadingNumberLength(first);
    if (number > 0 && number < first.size()) {
        std::string_view unit = first.substr(number);
        while (!unit.empty() && IsBlank(unit.front()))
            unit.remove_prefix(1);
        if (!unit.empty() && !ContinuesFormula(unit.front()) && words.size() <= 3) {
            std::array<std::string_view, 3> units;
            units[0] = unit;
            for (size_t i = 1; i < words.size(); ++i)
                units[i] = words[i];
            if (Pick(first.substr(0, number), std::span(units).first(words.size()), request))
                return true;
        }
    }
    return Pick(first, words.subspan(1), request);
}

} // namespace kvx
