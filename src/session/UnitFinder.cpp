#include "session/UnitFinder.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kvx {

namespace {

bool IsSpace(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\u00A0';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::u16string_view> Words(std::u16string_view text) {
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

// A word of a name starts after anything that is not a letter or a digit, so that
// "fl oz" and "(US)" and "kilowatt-hour" each offer their parts.
bool StartsWord(std::u16string_view folded, size_t at) {
    if (at == 0)
        return true;
    const char16_t before = folded[at - 1];
    const bool letterOrDigit =
        (before >= u'a' && before <= u'z') || (before >= u'0' && before <= u'9') || before > 0x7F;
    return !letterOrDigit;
}

std::optional<MatchKind> Match(const Rubric& rubric, int position, std::u16string_view typed,
                               std::u16string_view foldedTyped) {
    const auto symbols = rubric.SymbolsAt(position);
    if (std::ranges::find(symbols, typed) != symbols.end())
        return MatchKind::ExactSymbol;
    const std::u16string name = FoldForMatching(rubric.UnitAt(position).Name());
    if (name.starts_with(foldedTyped))
        return MatchKind::NameStart;
    if (std::ranges::any_of(
            symbols, [&](const std::u16string& symbol) { return symbol.starts_with(typed); }))
        return MatchKind::SymbolStart;
    for (size_t at = name.find(foldedTyped); at != std::u16string::npos;
         at = name.find(foldedTyped, at + 1)) {
        if (StartsWord(name, at))
            return MatchKind::WordStart;
    }
    return std::nullopt;
}

bool IsNumber(std::u16string_view word) {
    bool digit = false;
    for (const char16_t ch : word) {
        if (ch >= u'0' && ch <= u'9')
            digit = true;
        else if (ch != u'.' && ch != u',' && ch != u'-' && ch != u'+' && ch != u'e' && ch != u'E' &&
                 ch != u'\'' && ch != u'\u2212')
            return false;
    }
    return digit && !(word.front() == u'e' || word.front() == u'E');
}

bool IsConnector(std::u16string_view word) {
    const std::u16string folded = FoldUnicodeCase(word);
    return folded == u"to" || folded == u"in" || folded == u"as";
}

// Every unit the word may stand for, best first: the exact symbols of all rubrics,
// else the names equal to it, else the best match of the search.
std::vector<UnitRef> Candidates(const UnitCatalogue& catalogue, std::u16string_view word) {
    std::vector<UnitRef> units;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& unitsOf = catalogue[rubric];
        for (int position = 0; position < unitsOf.UnitCount(); ++position) {
            const auto symbols = unitsOf.SymbolsAt(position);
            if (unitsOf.UnitAt(position).Hidden() == 0 &&
                std::ranges::find(symbols, word) != symbols.end())
                units.push_back({rubric, position});
        }
    }
    if (!units.empty())
        return units;
    const std::u16string folded = FoldForMatching(word);
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& unitsOf = catalogue[rubric];
        for (int position = 0; position < unitsOf.UnitCount(); ++position) {
            const UnitDef& unit = unitsOf.UnitAt(position);
            if (unit.Hidden() == 0 && FoldForMatching(unit.Name()) == folded)
                units.push_back({rubric, position});
        }
    }
    if (!units.empty())
        return units;
    for (const UnitMatch& match : FindUnits(catalogue, word, 1))
        units.push_back(match.unit);
    return units;
}

std::u16string Described(const UnitCatalogue& catalogue, std::u16string_view word, UnitRef unit) {
    return std::u16string(word) + u" (" + catalogue[unit.rubric].name + u")";
}

void ReplaceFirst(std::u16string& text, std::u16string_view by) {
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, by);
}

} // namespace

std::vector<UnitMatch> FindUnits(const UnitCatalogue& catalogue, std::u16string_view typed,
                                 size_t limit) {
    typed = Trimmed(typed);
    if (typed.empty() || limit == 0)
        return {};
    const std::u16string foldedTyped = FoldForMatching(typed);
    std::array<std::vector<UnitMatch>, 4> byKind;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& units = catalogue[rubric];
        for (int position = 0; position < units.UnitCount(); ++position) {
            if (units.UnitAt(position).Hidden() != 0)
                continue;
            if (const auto kind = Match(units, position, typed, foldedTyped))
                byKind[static_cast<size_t>(*kind)].push_back({{rubric, position}, *kind});
        }
    }
    std::vector<UnitMatch> matches;
    for (const auto& kind : byKind) {
        for (const UnitMatch& match : kind) {
            if (matches.size() == limit)
                return matches;
            matches.push_back(match);
        }
    }
    return matches;
}

RequestOutcome ParseRequest(const UnitCatalogue& catalogue, std::u16string_view text,
                            std::u16string_view mismatchText) {
    const std::vector<std::u16string_view> words = Words(text);
    if (words.size() != 3 && words.size() != 4)
        return NoRequest{};
    if (!IsNumber(words[0]))
        return NoRequest{};
    if (words.size() == 4 && !IsConnector(words[2]))
        return NoRequest{};
    const std::u16string_view fromWord = words[1];
    const std::u16string_view toWord = words.back();
    const std::vector<UnitRef> from = Candidates(catalogue, fromWord);
    const std::vector<UnitRef> to = Candidates(catalogue, toWord);
    if (from.empty() || to.empty())
        return NoRequest{};
    for (const UnitRef& source : from) {
        for (const UnitRef& target : to) {
            if (source.rubric == target.rubric)
                return ConversionRequest{std::u16string(words[0]), source, target};
        }
    }
    std::u16string message(mismatchText);
    ReplaceFirst(message, Described(catalogue, fromWord, from.front()));
    ReplaceFirst(message, Described(catalogue, toWord, to.front()));
    return RequestMismatch{std::move(message)};
}

} // namespace kvx
