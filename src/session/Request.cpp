#include "session/Request.h"

#include "conversion/Arithmetic.h"
#include "platform/Text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kvx {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsConnectingWord(std::string_view word) {
    return EqualsIgnoringAsciiCase(word, "to") || EqualsIgnoringAsciiCase(word, "in") ||
           EqualsIgnoringAsciiCase(word, "as");
}

bool IsSpace(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\u00A0';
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

bool IsConnectingWord(std::u16string_view word) {
    return EqualsIgnoringAsciiCase(word, u"to") || EqualsIgnoringAsciiCase(word, u"in") ||
           EqualsIgnoringAsciiCase(word, u"as");
}

std::vector<std::u16string_view> SplitWords(std::u16string_view text) {
    std::vector<std::u16string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !IsSpace(text[at]))
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

bool IsCompoundTarget(std::u16string_view to) {
    return to.size() > 1 && to.find(u'+') != std::u16string_view::npos;
}

std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words) {
    if (words.size() < 2)
        return std::nullopt;
    const auto read = [&](size_t count) -> std::optional<QuantityRequest> {
        QuantityRequest request;
        for (size_t i = 0; i < count; ++i)
            request.text += (i > 0 ? u" " : u"") + std::u16string(words[i]);
        auto quantity = ReadTypedQuantity(request.text);
        if (!quantity)
            return std::nullopt;
        request.quantity = std::move(*quantity);
        request.to = words.back();
        return request;
    };
    if (auto request = read(words.size() - 1))
        return request;
    if (words.size() >= 3 && IsConnectingWord(words[words.size() - 2]))
        return read(words.size() - 2);
    return std::nullopt;
}

std::u16string EntryText(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return FromUtf8(std::string_view(digits, static_cast<size_t>(end - digits)));
}

namespace {

// "cups" is the cup, "inches" the inch: the symbols and names are singular.
std::vector<UnitRef> LookUp(const UnitLookup& lookup, std::u16string_view word) {
    std::vector<UnitRef> units = lookup(word);
    for (const std::u16string_view plural : {u"s", u"es"}) {
        if (!units.empty() || word.size() <= plural.size() + 1 || !word.ends_with(plural))
            continue;
        units = lookup(word.substr(0, word.size() - plural.size()));
    }
    return units;
}

} // namespace

QuantityOutcome ReadQuantityRequest(const UnitCatalogue& catalogue, const QuantityRequest& request,
                                    const UnitLookup& lookup) {
    const std::vector<QuantityPart>& parts = request.quantity.parts;
    const std::u16string& firstWord = parts.front().unit;
    const std::vector<UnitRef> firsts = LookUp(lookup, firstWord);
    if (firsts.empty())
        return QuantityProblem{firstWord, std::nullopt, {}, {}};

    QuantityConversion found;
    const bool compound = IsCompoundTarget(request.to);
    std::vector<UnitRef> targets;
    if (!compound) {
        targets = LookUp(lookup, request.to);
        if (targets.empty())
            return QuantityProblem{std::u16string(request.to), std::nullopt, {}, {}};
    }
    bool paired = false;
    for (const UnitRef& first : firsts) {
        if (compound) {
            auto targetParts = CompoundPartsFor(catalogue[first.rubric], request.to);
            if (!targetParts)
                continue;
            const Rubric& rubric = catalogue[first.rubric];
            found.to = {first.rubric,
                        static_cast<int>(targetParts->front().unit - rubric.units.data())};
            found.targetParts = std::move(*targetParts);
        } else {
            const auto target = std::find_if(targets.begin(), targets.end(), [&](UnitRef unit) {
                return unit.rubric == first.rubric;
            });
            if (target == targets.end())
                continue;
            found.to = *target;
        }
        found.from = first;
        paired = true;
        break;
    }
    if (!paired) {
        // A compound target names units by symbol in one rubric: its first part
        // stands for it in the message.
        const std::u16string_view toWord =
            compound ? request.to.substr(0, request.to.find(u'+')) : request.to;
        const std::vector<UnitRef> others = LookUp(lookup, toWord);
        return QuantityProblem{std::u16string(request.to),
                               others.empty() ? std::nullopt : std::optional(others.front()),
                               firstWord, firsts.front()};
    }

    const Rubric& rubric = catalogue[found.from.rubric];
    const UnitDef& firstUnit = rubric.UnitAt(found.from.unit);
    double sum = 0;
    for (const QuantityPart& part : parts) {
        UnitRef unit = found.from;
        if (&part != &parts.front()) {
            const std::vector<UnitRef> units = LookUp(lookup, part.unit);
            const auto same = std::find_if(units.begin(), units.end(), [&](UnitRef candidate) {
                return candidate.rubric == found.from.rubric;
            });
            if (same == units.end())
                return QuantityProblem{part.unit,
                                       units.empty() ? std::nullopt : std::optional(units.front()),
                                       firstWord, found.from};
            unit = *same;
        }
        const auto value =
            ConvertEntry(EntryText(part.amount), rubric.UnitAt(unit.unit), firstUnit);
        if (!value || !std::isfinite(*value))
            return QuantityProblem{part.unit, unit, firstWord, found.from};
        sum += *value;
    }
    found.value = request.quantity.negative ? -sum : sum;
    return found;
}

} // namespace kvx
