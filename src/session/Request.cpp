/*
 * Turns the words of a typed request into an entry and two unit words, or into a quantity of
 * several amounts with units and a target. SplitRequest works on UTF-8 views and cuts only the
 * first word, at the end of its leading number. The quantity path runs from SplitWords through
 * ReadTypedQuantity, which uses UnitEnd and ReadClockTime, and SplitQuantityRequest to
 * ReadQuantityRequest. ReadQuantityRequest looks up every unit word at once and sums the parts in
 * the first part's unit. ReadQuantityWords drives this path for targets of one to three words and
 * keeps the single split that converts.
 */
#include "session/Request.h"

#include "catalogue/UnitCatalogue.h"
#include "conversion/Arithmetic.h"
#include "platform/Text.h"
#include "session/NumberReader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvx {

namespace {

// Only space and tab count here, because these views are UTF-8 bytes; the wider blanks that
// IsBlank knows span several bytes.
bool IsAsciiBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsConnectingWord(std::string_view word) {
    return EqualsIgnoringAsciiCase(word, "to") || EqualsIgnoringAsciiCase(word, "in") ||
           EqualsIgnoringAsciiCase(word, "as");
}

// Unlike IsBlank, this also takes CR and LF, so line breaks separate words just as blanks do.
bool IsSpace(char16_t ch) {
    return IsBlank(ch) || ch == u'\n' || ch == u'\r';
}

// Two unit words are FROM and TO. Three are FROM, a middle word and TO, and the middle word must
// be to, in or as. Any other count, or three words with some other middle word ("fl oz mL"),
// leaves `request` untouched and returns false.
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

// Whether a word that starts with a number is a whole entry ("3*4", "1e5", "-2")
// rather than a number glued to a unit. Only ASCII can make a formula.
bool IsWholeEntry(std::string_view word) {
    // A byte outside ASCII means the word is no formula, so "20°C" still splits into 20 and "°C".
    if (!std::all_of(word.begin(), word.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return false;
    // Each byte widens to one code unit. That is exact here, because the test above leaves only
    // ASCII.
    std::u16string text(word.begin(), word.end());
    return CheckEntry(text).Usable();
}

} // namespace

bool SplitRequest(std::span<const std::string_view> words, Request& request) {
    if (words.empty() || words.size() > 4)
        return false;
    const std::string_view first = words[0];
    const NumberReading number = ReadLeadingNumber(first);
    // The first word is split only when a usable number starts it, something follows that number,
    // and the whole word is not itself a formula: "12ft" splits, while "12" and "3*4" do not.
    if (number.Read() && number.length < first.size() && !IsWholeEntry(first)) {
        std::string_view unit = first.substr(number.length);
        // Blanks after the number are dropped, so a single argument "12 ft" yields the unit "ft".
        while (!unit.empty() && IsAsciiBlank(unit.front()))
            unit.remove_prefix(1);
        // "1 1/2 cup", "1/0 in": more of the number follows, not a unit.
        const bool moreNumber =
            !unit.empty() &&
            std::string_view("0123456789./*+-,:").find(unit.front()) != std::string_view::npos;
        // The array holds at most three unit words. With four words in all, the glued unit would
        // make a fourth, so only the unglued reading below is tried.
        if (!unit.empty() && !moreNumber && words.size() <= 3) {
            std::array<std::string_view, 3> units;
            units[0] = unit;
            for (size_t i = 1; i < words.size(); ++i)
                units[i] = words[i];
            // The entry is the number's text alone. "12ft to m" gives entry "12" and the units ft,
            // to, m, which Pick reads as ft to m. If Pick refuses, the whole first word is tried
            // as the entry below.
            if (Pick(first.substr(0, number.length), std::span(units).first(words.size()), request))
                return true;
        }
    }
    // The first word, whole, is the entry and the other words are the units. A single word leaves
    // an empty span, which Pick refuses.
    return Pick(first, words.subspan(1), request);
}

bool IsConnectingWord(std::u16string_view word) {
    return EqualsIgnoringAsciiCase(word, u"to") || EqualsIgnoringAsciiCase(word, u"in") ||
           EqualsIgnoringAsciiCase(word, u"as");
}

// Each word is a view into `text`, so `text` must outlive the result. Runs of blanks and line
// breaks never produce an empty word.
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

// A lone "+" is not compound; any longer word holding a '+' is, whatever surrounds it.
bool IsCompoundTarget(std::u16string_view to) {
    return to.size() > 1 && to.find(u'+') != std::u16string_view::npos;
}

namespace {

bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

std::u16string_view TrimmedText(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where a unit typed after an amount ends: at the next amount, which follows a
// blank. A unit glued to its amount ("5ft3in", "12d30m15s") also ends at digits
// glued to it that more letters follow; digits that end such a unit or follow '/'
// or '^' belong to it ("1m2", "L/100 km"). Apart from its amount, a unit keeps its
// digits: "0.75 mmH2O" is one unit.
size_t UnitEnd(std::u16string_view text, size_t at) {
    const size_t start = at;
    // This is decided once, from the character right after the amount, and holds for the whole
    // scan.
    const bool glued = at < text.size() && !IsBlank(text[at]);
    while (at < text.size()) {
        const bool startsAmount = IsDigit(text[at]) || (text[at] == u'.' && at + 1 < text.size() &&
                                                        IsDigit(text[at + 1]));
        // A digit, or a point before a digit, at the start of the scan or after a blank opens the
        // next amount. In "5 3 ft" the unit after 5 ends at the 3 and is empty.
        if (startsAmount && (at == start || IsBlank(text[at - 1])))
            return at;
        if (!IsDigit(text[at])) {
            ++at;
            continue;
        }
        // `at` is above `start` here, because a digit at `start` already returned above, so
        // `text[at - 1]` is in range.
        const char16_t before = text[at - 1];
        size_t end = at;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        // Digits stay in the unit when the unit is set off by a blank, follow '/' or '^', end the
        // text, or have a blank or '/' after them. Traced: in "5ft3in" the scan reaches '3' after
        // 't' with 'i' next, so the unit "ft" ends there. In "1m2" the unit keeps "m2", because
        // its digits end the text.
        if (!glued || before == u'/' || before == u'^' || end == text.size() ||
            IsBlank(text[end]) || text[end] == u'/') {
            at = end;
            continue;
        }
        return at;
    }
    return at;
}

// "1:30" or "1:30:00": hours and minutes, and seconds.
std::optional<TypedQuantity> ReadClockTime(std::u16string_view text, std::u16string& problem) {
    // The fields map to these units in order. A fourth field is refused at the top of the next
    // turn.
    static constexpr std::u16string_view kUnits[] = {u"h", u"min", u"s"};
    TypedQuantity quantity;
    size_t at = 0;
    for (size_t i = 0;; ++i) {
        if (i == std::size(kUnits)) {
            problem = u"a time is written h:min or h:min:s";
            return std::nullopt;
        }
        const NumberReading amount = ReadLeadingNumber(text.substr(at));
        // Each field must be a number that is not negative; the caller has already removed the
        // sign of the whole quantity. A field with no digits leaves `problem` empty, so the text
        // counts as no quantity at all.
        if (!amount.Read() || amount.value < 0) {
            if (amount.problem != NumberProblem::NoDigits)
                problem = NumberProblemText(amount.problem);
            return std::nullopt;
        }
        quantity.parts.push_back({amount.value, std::u16string(kUnits[i])});
        // The reader's length moves past the field, so "1.5:30" gives 1.5 h and 30 min.
        at += amount.length;
        if (at == text.size())
            break;
        // Anything other than ':' after a field makes no clock time, and no problem text is set.
        if (text[at] != u':')
            return std::nullopt;
        ++at;
    }
    // This guards against a single field. This reader is only reached from text that holds a ':'.
    if (quantity.parts.size() < 2)
        return std::nullopt;
    return quantity;
}

} // namespace

std::optional<TypedQuantity> ReadTypedQuantity(std::u16string_view text, std::u16string& problem) {
    problem.clear();
    text = TrimmedText(text);
    bool negative = false;
    // One leading minus covers the whole quantity. The amounts after it may not carry their own
    // sign; see the signbit test below.
    if (!text.empty() && IsMinusSign(text.front())) {
        negative = true;
        text.remove_prefix(1);
    }
    std::optional<TypedQuantity> quantity;
    // The clock form needs a ':', a leading digit and no blank anywhere. So "1:30" is read as
    // h:min, while text with blanks takes the amount-and-unit path.
    if (text.find(u':') != std::u16string_view::npos && !text.empty() && IsDigit(text.front()) &&
        std::none_of(text.begin(), text.end(), IsBlank)) {
        quantity = ReadClockTime(text, problem);
        if (!quantity)
            return std::nullopt;
    } else {
        quantity.emplace();
        size_t at = 0;
        // Each turn skips blanks, then reads one amount and the unit after it. The loop ends when
        // only blanks remain.
        while (
            (at = std::find_if_not(text.begin() + static_cast<ptrdiff_t>(at), text.end(), IsBlank) -
                  text.begin()) < text.size()) {
            const NumberReading amount = ReadAmount(text.substr(at));
            // signbit refuses negative amounts and -0 as well. So "5 ft -3 in" makes no quantity,
            // and neither does a doubled leading minus.
            if (!amount.Read() || std::signbit(amount.value)) {
                if (amount.problem != NumberProblem::NoDigits)
                    problem = NumberProblemText(amount.problem);
                return std::nullopt;
            }
            at += amount.length;
            const size_t end = UnitEnd(text, at);
            const std::u16string_view unit = TrimmedText(text.substr(at, end - at));
            // An amount with no unit after it, like the 5 in "5 3 ft", makes the whole text no
            // quantity.
            if (unit.empty())
                return std::nullopt;
            quantity->parts.push_back({amount.value, std::u16string(unit)});
            at = end;
        }
        // Empty or all-blank text leaves no parts.
        if (quantity->parts.empty())
            return std::nullopt;
        // "12d30m15s": day, metre and second would make no quantity together.
        const auto& parts = quantity->parts;
        // Units are compared after trimming, so "12 d 30 m" turns into arc degrees and minutes
        // just as "12d30m" does. A third part must be exactly "s".
        if (parts.size() >= 2 && parts.size() <= 3 && parts[0].unit == u"d" &&
            parts[1].unit == u"m" && (parts.size() == 2 || parts[2].unit == u"s")) {
            static constexpr std::u16string_view kArc[] = {u"°", u"′", u"″"};
            for (size_t i = 0; i < parts.size(); ++i)
                quantity->parts[i].unit = std::u16string(kArc[i]);
        }
    }
    quantity->negative = negative;
    return quantity;
}

std::optional<TypedQuantity> ReadTypedQuantity(std::u16string_view text) {
    std::u16string problem;
    return ReadTypedQuantity(text, problem);
}

std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words,
                                                    std::u16string& problem, size_t targetWords) {
    problem.clear();
    // At least one word must be left for the quantity once the target's words are taken.
    if (targetWords == 0 || words.size() < targetWords + 1)
        return std::nullopt;
    const size_t quantityWords = words.size() - targetWords;
    const auto read = [&](size_t count) -> std::optional<QuantityRequest> {
        QuantityRequest request;
        // The quantity's words are joined by single blanks. `to` always takes the last
        // `targetWords` words, so when `count` is one less, the connecting word just before the
        // target lands in neither.
        for (size_t i = 0; i < count; ++i)
            request.text += (i > 0 ? u" " : u"") + std::u16string(words[i]);
        auto quantity = ReadTypedQuantity(request.text, problem);
        if (!quantity)
            return std::nullopt;
        request.quantity = std::move(*quantity);
        for (size_t i = quantityWords; i < words.size(); ++i)
            request.to += (i > quantityWords ? u" " : u"") + std::u16string(words[i]);
        return request;
    };
    // A unit may be several words, so "5 ft 3 in in" would read as a unit "in in":
    // the connecting word goes first where the quantity reads without it.
    if (quantityWords >= 2 && IsConnectingWord(words[quantityWords - 1])) {
        // "5 ft 3 in in cm" drops the second "in" and reads "5 ft 3 in" to cm. In "5 in cm" the
        // quantity "5" then has no unit, so the read below keeps "in" as the unit.
        if (auto request = read(quantityWords - 1))
            return request;
        // A bad amount would also fail the longer reading, so its message is returned at once.
        if (!problem.empty())
            return std::nullopt;
    }
    return read(quantityWords);
}

std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words) {
    std::u16string problem;
    return SplitQuantityRequest(words, problem);
}

QuantityOutcome ReadQuantityRequest(const UnitNames& names, const QuantityRequest& request,
                                    bool explain) {
    const UnitCatalogue& catalogue = names.Catalogue();
    const std::vector<QuantityPart>& parts = request.quantity.parts;
    const bool compound = IsCompoundTarget(request.to);
    // A compound target's largest part stands for it in the lookup; the rubric
    // found then settles its other parts.
    std::u16string_view target = request.to;
    // Only the text before the first '+' is looked up, trimmed of blanks: "ft+in" looks up "ft".
    if (compound)
        target = TrimmedText(target.substr(0, target.find(u'+')));
    std::vector<std::u16string_view> words;
    words.reserve(parts.size() + 1);
    for (const QuantityPart& part : parts)
        words.push_back(part.unit);
    words.push_back(target);
    UnitsFound found = names.ResolveTogether(words, explain);
    if (!found.Found()) {
        // The words go part units first, then the target, so `found.word == parts.size()` means
        // the target was the unknown word. The message then names the whole target as typed,
        // "ft+in", rather than "ft".
        if (explain && found.failure == UnitsFound::Failure::UnknownUnit && compound &&
            found.word == parts.size())
            found.error = names.UnknownUnitMessage(request.to);
        std::u16string message = found.error;
        return QuantityProblem{std::move(found), std::move(message)};
    }

    QuantityConversion conversion;
    conversion.from = found.units.front();
    conversion.to = found.units.back();
    const Rubric& rubric = catalogue[conversion.from.rubric];
    if (compound) {
        auto targetParts = CompoundPartsFor(rubric, request.to);
        if (!targetParts) {
            found.failure = UnitsFound::Failure::Mismatch;
            return QuantityProblem{std::move(found),
                                   u"no target of several parts " + QuotedForMessage(request.to) +
                                       u" in " + names.PlaceOf(conversion.to) +
                                       u": its parts are symbols of the rubric, from the largest "
                                       u"to the smallest, each a whole number of the next and "
                                       u"all of one quantity (ft+in, h+min+s, °+′+″, st+lb)"};
        }
        // The parts point into `rubric.units`, so the pointer difference gives the position of the
        // largest part in the rubric.
        conversion.to = {conversion.from.rubric,
                         static_cast<int>(targetParts->front().unit - rubric.units.data())};
        conversion.targetParts = std::move(*targetParts);
    }
    const UnitDef& firstUnit = rubric.UnitAt(conversion.from.unit);
    double sum = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Each amount goes through EntryText and ConvertEntry into the first part's unit. For
        // example, "1 h 30 min" gives 1 + 0.5 = 1.5 hours.
        const auto value =
            ConvertEntry(EntryText(parts[i].amount), rubric.UnitAt(found.units[i].unit), firstUnit);
        if (!value || !std::isfinite(*value)) {
            // This is marked as a mismatch although the lookup succeeded. `found.units` stays
            // filled, and ParseRequest uses that to tell this case from a lookup mismatch.
            found.failure = UnitsFound::Failure::Mismatch;
            return QuantityProblem{std::move(found), u"the result is not a finite number"};
        }
        sum += *value;
    }
    conversion.value = request.quantity.negative ? -sum : sum;
    return conversion;
}

std::optional<QuantityOutcome> ReadQuantityWords(const UnitNames& names,
                                                 std::span<const std::u16string_view> words,
                                                 QuantityRequest& request,
                                                 std::u16string& problem) {
    constexpr size_t kLongestTarget = 3;
    std::optional<QuantityRequest> first;
    std::optional<QuantityOutcome> found;
    size_t readings = 0;
    // Targets of one, two and three words are tried in turn, always taken from the end. "1 m2 sq
    // ft" offers "ft", "sq ft" and "m2 sq ft".
    for (size_t targetWords = 1; targetWords <= kLongestTarget; ++targetWords) {
        // A target starts with no amount and no connecting word ("3 inches cm").
        if (targetWords > 1 && targetWords < words.size()) {
            // For "5 ft 3 in cm", a two-word target would start at "in" and a three-word one at
            // "3", so both are skipped and only "cm" is tried. When the target would take every
            // word, no check is made here and SplitQuantityRequest refuses it.
            const std::u16string_view start = words[words.size() - targetWords];
            if (IsDigit(start.front()) || IsConnectingWord(start))
                continue;
        }
        std::u16string itsProblem;
        auto split = SplitQuantityRequest(words, itsProblem, targetWords);
        // Only the one-word split's number problem is passed out to the caller.
        if (targetWords == 1)
            problem = itsProblem;
        if (!split)
            continue;
        QuantityOutcome outcome = ReadQuantityRequest(names, *split, false);
        // `first` keeps the first split that read as a quantity, whether it converts or not, for
        // the explanation at the end.
        if (!first)
            first = *split;
        const auto* conversion = std::get_if<QuantityConversion>(&outcome);
        if (!conversion)
            continue;
        if (found) {
            const auto& known = std::get<QuantityConversion>(*found);
            // A second split with the same units and value gives the same answer and is not
            // counted. A different one makes the request ambiguous at once, naming the kept split
            // (in `request`) and this one.
            if (known.from == conversion->from && known.to == conversion->to &&
                known.value == conversion->value)
                continue;
            QuantityProblem ambiguous;
            ambiguous.units.failure = UnitsFound::Failure::Ambiguous;
            ambiguous.message = u"ambiguous request: the words split into a quantity and a "
                                u"target in more than one way (" +
                                QuotedForMessage(request.text) + u" to " +
                                QuotedForMessage(request.to) + u", " +
                                QuotedForMessage(split->text) + u" to " +
                                QuotedForMessage(split->to) + u"); quote the units";
            return ambiguous;
        }
        ++readings;
        request = std::move(*split);
        found = std::move(outcome);
    }
    // A differing second reading returns above, so `readings` is 0 or 1 here.
    if (readings == 1)
        return found;
    // No split read as a quantity at all, which means no request. `problem` is as the one-word
    // split left it.
    if (!first)
        return std::nullopt;
    // No split converts: the plainest one, the target one word, says why.
    request = std::move(*first);
    // This reads again with explanations on, which the trial reads above left off, so the problem
    // carries its message.
    return ReadQuantityRequest(names, request);
}

} // namespace kvx
