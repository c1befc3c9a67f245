/*
 * Answers a typed request for the desktop search and the find field. It reads the request with
 * ParseRequest, converts the entry, and writes the result and two display lines. AnswerRequest
 * runs the steps in order: ReadWholeRequest, then an optional compound target, ConvertEntry and
 * the rubric's format. It ends with a length check built from DescribeRequest and AnswerLine.
 */
#include "session/RequestAnswer.h"

#include "catalogue/ShownUnitName.h"
#include "conversion/Arithmetic.h"
#include "conversion/CompoundQuantity.h"
#include "session/Request.h"
#include "session/UnitFinder.h"

#include <cmath>
#include <variant>

namespace kvx {

namespace {

constexpr std::u16string_view kArrow = u" \u2192 ";
constexpr std::u16string_view kDash = u" \u2014 ";

} // namespace

std::optional<ReadRequest> ReadWholeRequest(const UnitNames& names, std::u16string_view text) {
    // An empty mismatch text is passed, because a mismatch gives no answer here; only a
    // ConversionRequest becomes a ReadRequest.
    const RequestOutcome outcome = ParseRequest(names, text, {});
    const auto* whole = std::get_if<ConversionRequest>(&outcome);
    if (!whole)
        return std::nullopt;
    return ReadRequest{whole->entry, whole->from, whole->to};
}

std::optional<RequestAnswer> AnswerRequest(const UnitNames& names, const RubricFormat& format,
                                           std::u16string_view text) {
    if (text.size() > kLongestSearchRequest)
        return std::nullopt;
    const UnitCatalogue& catalogue = names.Catalogue();
    const auto request = ReadWholeRequest(names, text);
    if (!request)
        return std::nullopt;
    const Rubric& rubric = catalogue[request->from.rubric];
    // A target of several parts ("ft+in") is answered in its parts, converted to
    // the smallest one.
    const std::vector<std::u16string_view> words = SplitWords(text);
    std::optional<std::vector<CompoundPart>> parts;
    UnitRef to = request->to;
    // The words are split again because ReadRequest keeps only the target's largest part. The last
    // word decides whether the answer is given in parts.
    if (!words.empty() && IsCompoundTarget(words.back())) {
        parts = CompoundPartsFor(rubric, words.back());
        if (!parts)
            return std::nullopt;
        // The value converts to the smallest part (inches for "ft+in"), and SplitCompound then
        // divides it into the parts.
        to.unit = static_cast<int>(parts->back().unit - rubric.units.data());
    }
    const std::optional<double> value =
        ConvertEntry(request->entry, rubric.UnitAt(request->from.unit), rubric.UnitAt(to.unit));
    // An overflow or a division by zero is no answer that anyone could use.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const ResultFormat written = format(rubric);
    RequestAnswer answer{request->entry, request->from, to,
                         FormatResult(*value, written.notation, written.precision)};
    if (parts) {
        const auto split =
            SplitCompound(*value, *parts, CompoundFormat{written.notation, written.precision, 0});
        if (!split)
            return std::nullopt;
        answer.value = split->text;
        // Trailing blanks at the end of the split text are cut off, so the value ends with its
        // last symbol.
        while (!answer.value.empty() && answer.value.back() == u' ')
            answer.value.pop_back();
        answer.inParts = true;
    }
    // Both lines are built here only to measure them against kLongestAnswer.
    if (DescribeRequest(catalogue, answer).size() > kLongestAnswer ||
        AnswerLine(catalogue, answer).size() > kLongestAnswer)
        return std::nullopt;
    return answer;
}

// The first symbol is the main one. A unit with no symbols falls back to its distinct name.
std::u16string SymbolOrName(const UnitCatalogue& catalogue, UnitRef unit) {
    const Rubric& rubric = catalogue[unit.rubric];
    const auto symbols = rubric.SymbolsAt(unit.unit);
    if (!symbols.empty())
        return symbols.front();
    return rubric.DistinctName(unit.unit);
}

std::u16string ValueWithSymbol(const UnitCatalogue& catalogue, const RequestAnswer& answer) {
    if (answer.inParts)
        return answer.value;
    return answer.value + u" " + SymbolOrName(catalogue, answer.to);
}

std::u16string DescribeRequest(const UnitCatalogue& catalogue, const RequestAnswer& answer) {
    const Rubric& rubric = catalogue[answer.from.rubric];
    return answer.entry + u" " + ShownUnitName(rubric, answer.from.unit) + std::u16string(kArrow) +
           ShownUnitName(rubric, answer.to.unit) + std::u16string(kDash) + rubric.name;
}

std::u16string AnswerLine(const UnitCatalogue& catalogue, const RequestAnswer& answer) {
    return answer.entry + u" " + SymbolOrName(catalogue, answer.from) + std::u16string(kArrow) +
           ValueWithSymbol(catalogue, answer) + std::u16string(kDash) +
           catalogue[answer.from.rubric].name;
}

} // namespace kvx
