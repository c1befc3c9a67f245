/*
 * Finds units for a typed word and turns a typed line into a conversion request. FindUnits scans
 * every visible unit of every rubric, sorts each match by its kind through Match, and returns them
 * best kind first up to a limit. ParseRequest first tries the plain form through SplitRequest on
 * UTF-8 copies of the words, then the quantity form through ReadQuantityWords. It reports a
 * mismatch by filling the two "%s" of `mismatchText` with the unit words and their places.
 */
#include "session/UnitFinder.h"

#include "conversion/Arithmetic.h"
#include "platform/Text.h"
#include "session/NumberReader.h"
#include "session/Request.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kvx {

namespace {

bool IsSpace(char16_t ch) {
    return IsBlank(ch) || ch == u'\n' || ch == u'\r';
}

// This also trims line breaks, unlike the blank-only trimming in the quantity reader.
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
    // Only ASCII a to z, digits and any code unit above 0x7F count as word characters, so this
    // works on folded text. In "kilowatt-hour", "hour" starts a word after the '-'.
    if (at == 0)
        return true;
    const char16_t before = folded[at - 1];
    const bool letterOrDigit =
        (before >= u'a' && before <= u'z') || (before >= u'0' && before <= u'9') || before > 0x7F;
    return !letterOrDigit;
}

std::optional<MatchKind> Match(const Rubric& rubric, int position, std::u16string_view typed,
                               std::u16string_view foldedTyped) {
    // Symbols are compared with the text as typed, names with the folded text. The first test that
    // passes gives the kind, so a unit that matches in several ways is listed only once.
    const auto symbols = rubric.SymbolsAt(position);
    if (std::ranges::find(symbols, typed) != symbols.end())
        return MatchKind::ExactSymbol;
    const std::u16string name = FoldForMatching(rubric.DistinctName(position));
    if (name.starts_with(foldedTyped))
        return MatchKind::NameStart;
    if (std::ranges::any_of(
            symbols, [&](const std::u16string& symbol) { return symbol.starts_with(typed); }))
        return MatchKind::SymbolStart;
    // Each occurrence is tried in turn, because an earlier one may sit inside a word while a later
    // one starts a word.
    for (size_t at = name.find(foldedTyped); at != std::u16string::npos;
         at = name.find(foldedTyped, at + 1)) {
        if (StartsWord(name, at))
            return MatchKind::WordStart;
    }
    return std::nullopt;
}

std::u16string Described(const UnitNames& names, std::u16string_view word, UnitRef unit) {
    return std::u16string(word) + u" (" + names.PlaceOf(unit) + u")";
}

void ReplaceFirst(std::u16string& text, std::u16string_view by) {
    // Only the first "%s" is replaced, so the two calls in ParseRequest fill the first and the
    // second in order. A text with none stays as it is.
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, by);
}

// The conversion screen lists the visible units only: a request that names a
// hidden one by its whole name is a search.
RequestOutcome Visible(const UnitNames& names, ConversionRequest request) {
    const UnitCatalogue& catalogue = names.Catalogue();
    // Hidden units are likewise skipped in FindUnits, so neither path offers them.
    if (catalogue[request.from.rubric].UnitAt(request.from.unit).Hidden() != 0 ||
        catalogue[request.to.rubric].UnitAt(request.to.unit).Hidden() != 0)
        return NoRequest{};
    return request;
}

} // namespace

std::vector<UnitMatch> FindUnits(const UnitCatalogue& catalogue, std::u16string_view typed,
                                 size_t limit) {
    typed = Trimmed(typed);
    if (typed.empty() || limit == 0)
        return {};
    const std::u16string foldedTyped = FoldForMatching(typed);
    // There is one list per match kind, indexed by the kind's value, which must therefore lie
    // below 4. Within a kind, units keep rubric-then-position order.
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
            // The limit counts every kind together, so better kinds can fill the list and leave
            // weaker ones out.
            if (matches.size() == limit)
                return matches;
            matches.push_back(match);
        }
    }
    return matches;
}

RequestOutcome ParseRequest(const UnitNames& names, std::u16string_view text,
                            std::u16string_view mismatchText, char16_t decimalSign) {
    if (text.size() > kLongestRequest)
        return NoRequest{};
    const std::vector<std::u16string_view> words = SplitWords(text);
    // A request needs at least an entry and one more word.
    if (words.size() < 2)
        return NoRequest{};
    const auto mismatch = [&](std::u16string_view a, UnitRef aUnit, std::u16string_view b,
                              UnitRef bUnit) {
        std::u16string message(mismatchText);
        ReplaceFirst(message, Described(names, a, aUnit));
        ReplaceFirst(message, Described(names, b, bUnit));
        return RequestMismatch{std::move(message)};
    };

    // The plain form first, as kvx reads it: "12 ft in m", "12ft m".
    std::vector<std::string> utf8Words;
    for (const std::u16string_view word : words)
        utf8Words.push_back(ToUtf8(word));
    // These views point into `utf8Words`, which is not changed after this.
    const std::vector<std::string_view> utf8Views(utf8Words.begin(), utf8Words.end());
    Request plain;
    // A compound target never takes the plain form, which has only one word for the target.
    if (!IsCompoundTarget(words.back()) && SplitRequest(utf8Views, plain)) {
        const std::u16string entry = FromUtf8(plain.entry);
        const std::u16string fromWord = FromUtf8(plain.from);
        const std::u16string toWord = FromUtf8(plain.to);
        // An entry whose value is no number ("1/0") opens no screen.
        if (CheckEntry(entry).Usable() && std::isfinite(EvaluateExpression(entry))) {
            const std::array<std::u16string_view, 2> pair = {fromWord, toWord};
            const UnitsFound found = names.ResolveTogether(pair);
            if (found.Found())
                return Visible(names, ConversionRequest{entry, found.units[0], found.units[1]});
            // Other failures, such as an unknown word ("1 fl oz mL" splits as "fl" to "oz mL"),
            // fall through to the quantity form, which reads units of several words.
            if (found.failure == UnitsFound::Failure::Mismatch)
                return mismatch(fromWord, found.firstUnit, toWord, found.unit);
        }
    }

    // A quantity of several parts, a unit of several words, or a target of several
    // parts: the screen opens with the quantity summed in its first part's unit,
    // and the target's largest part.
    QuantityRequest quantity;
    std::u16string numberProblem;
    const auto read = ReadQuantityWords(names, words, quantity, numberProblem);
    // The number problem is not reported here; a line that is no quantity is simply no request.
    if (!read)
        return NoRequest{};
    const QuantityOutcome& outcome = *read;
    if (const auto* problem = std::get_if<QuantityProblem>(&outcome)) {
        const UnitsFound& found = problem->units;
        // Only a lookup mismatch is reported, and it leaves `units` empty. ReadQuantityRequest's
        // own mismatches carry the found units and give no request, as do unknown and ambiguous
        // units.
        if (found.failure != UnitsFound::Failure::Mismatch || found.units.size() > 0)
            return NoRequest{};
        const std::vector<QuantityPart>& parts = quantity.quantity.parts;
        // The lookup's word indexes run over the parts and then the target, so an index past the
        // parts means the target's whole text.
        const auto wordAt = [&](size_t i) -> std::u16string_view {
            return i < parts.size() ? std::u16string_view(parts[i].unit) : quantity.to;
        };
        return mismatch(wordAt(found.firstWord), found.firstUnit, wordAt(found.word), found.unit);
    }
    const auto& found = std::get<QuantityConversion>(outcome);
    // The summed value becomes the entry text, written with the caller's decimal sign. `to` is the
    // target, or a compound target's largest part.
    return Visible(names,
                   ConversionRequest{EntryText(found.value, decimalSign), found.from, found.to});
}

} // namespace kvx
