#include "session/UnitFinder.h"

#include "platform/Text.h"
#include "session/Request.h"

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
    const std::vector<std::u16string_view> words = SplitWords(text);
    const auto mismatch = [&](std::u16string_view a, UnitRef aUnit, std::u16string_view b,
                              UnitRef bUnit) {
        std::u16string message(mismatchText);
        ReplaceFirst(message, Described(catalogue, a, aUnit));
        ReplaceFirst(message, Described(catalogue, b, bUnit));
        return RequestMismatch{std::move(message)};
    };

    // The plain form first, as kvx reads it: "12 ft in m", "12ft m".
    std::vector<std::string> utf8Words;
    for (const std::u16string_view word : words)
        utf8Words.push_back(ToUtf8(word));
    const std::vector<std::string_view> utf8Views(utf8Words.begin(), utf8Words.end());
    Request plain;
    if (words.size() >= 2 && !IsCompoundTarget(words.back()) && SplitRequest(utf8Views, plain) &&
        IsNumber(FromUtf8(plain.entry))) {
        const std::u16string fromWord = FromUtf8(plain.from);
        const std::u16string toWord = FromUtf8(plain.to);
        const std::vector<UnitRef> from = Candidates(catalogue, fromWord);
        const std::vector<UnitRef> to = Candidates(catalogue, toWord);
        if (!from.empty() && !to.empty()) {
            for (const UnitRef& source : from) {
                for (const UnitRef& target : to) {
                    if (source.rubric == target.rubric)
                        return ConversionRequest{FromUtf8(plain.entry), source, target};
                }
            }
            return mismatch(fromWord, from.front(), toWord, to.front());
        }
    }

    // A quantity of several parts, or a target of several: the screen opens with
    // the quantity summed in its first part's unit, and the target's largest part.
    const auto quantity = SplitQuantityRequest(words);
    if (!quantity)
        return NoRequest{};
    const auto outcome = ReadQuantityRequest(catalogue, *quantity, [&](std::u16string_view word) {
        return Candidates(catalogue, word);
    });
    if (const auto* problem = std::get_if<QuantityProblem>(&outcome)) {
        if (!problem->unit)
            return NoRequest{};
        return mismatch(problem->firstWord, problem->first, problem->word, *problem->unit);
    }
    const auto& found = std::get<QuantityConversion>(outcome);
    return ConversionRequest{EntryText(found.value), found.from, found.to};
}

} // namespace kvx
