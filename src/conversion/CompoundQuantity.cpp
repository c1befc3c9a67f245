#include "conversion/CompoundQuantity.h"

#include "catalogue/UnitCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace kvx {

namespace {

// How far a ratio of two units may stray from a whole number through the digits
// their formulas carry.
constexpr double kRatioTolerance = 1e-9;
// No two units that people combine are further apart (a day has 86,400 seconds);
// larger ratios would only overflow the counting in steps of a fraction.
constexpr double kLargestRatio = 1e6;
// Counted in steps of a fraction, a larger amount loses its last steps to the
// double's precision: it is written in decimals instead.
constexpr double kLargestStepCount = 9007199254740992.0; // 2^53

// Degrees, minutes and seconds of arc stand against their number.
bool StandsAgainstNumber(std::u16string_view symbol) {
    return symbol == u"°" || symbol == u"′" || symbol == u"″" || symbol == u"'" || symbol == u"\"";
}

std::u16string WholeText(double amount) {
    return FormatResult(amount, ResultNotation::Fixed, 0);
}

std::u16string FractionText(long long steps, int denominator) {
    const long long whole = steps / denominator;
    long long numerator = steps % denominator;
    if (numerator == 0)
        return WholeText(static_cast<double>(whole));
    const long long divisor = std::gcd(numerator, static_cast<long long>(denominator));
    numerator /= divisor;
    const std::u16string fraction = WholeText(static_cast<double>(numerator)) + u"/" +
                                    WholeText(static_cast<double>(denominator / divisor));
    return whole == 0 ? fraction : WholeText(static_cast<double>(whole)) + u" " + fraction;
}

// The size of each part in units of the last one, or nothing when a part is not a
// whole number of the next smaller one.
std::optional<std::vector<double>> PartSizes(std::span<const CompoundPart> parts) {
    std::vector<double> sizes;
    for (const CompoundPart& part : parts) {
        if (!part.unit)
            return std::nullopt;
        const auto size = ConvertEntry(u"1", *part.unit, *parts.back().unit);
        if (!size || !std::isfinite(*size) || *size <= 0)
            return std::nullopt;
        sizes.push_back(*size);
    }
    for (size_t i = 1; i < sizes.size(); ++i) {
        const double ratio = sizes[i - 1] / sizes[i];
        if (ratio < 1.5 || ratio > kLargestRatio ||
            std::fabs(ratio - std::round(ratio)) > kRatioTolerance * ratio)
            return std::nullopt;
    }
    return sizes;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::vector<CompoundPart>> CompoundPartsFor(const Rubric& rubric,
                                                          std::u16string_view target) {
    std::vector<CompoundPart> parts;
    while (true) {
        const size_t plus = target.find(u'+');
        const std::u16string_view symbol = Trimmed(target.substr(0, plus));
        const auto position = rubric.FindSymbol(symbol);
        if (!position)
            return std::nullopt;
        // The parts of a target are one quantity: a dose is never written in
        // grays and sieverts.
        if (!parts.empty() &&
            rubric.UnitAt(*position).SubRubricIndex() != parts.front().unit->SubRubricIndex())
            return std::nullopt;
        parts.push_back({&rubric.UnitAt(*position), std::u16string(symbol)});
        if (plus == std::u16string_view::npos)
            break;
        target.remove_prefix(plus + 1);
    }
    if (parts.size() < 2 || !PartSizes(parts))
        return std::nullopt;
    return parts;
}

std::u16string_view DefaultCompoundFor(const Rubric& rubric, int position) {
    struct Default {
        std::u16string_view rubric;
        std::u16string_view symbol;
        std::u16string_view target;
    };
    static constexpr Default kDefaults[] = {
        {u"LEN", u"ft", u"ft+in"},    {u"LEN", u"in", u"ft+in"}, {u"LEN", u"yd", u"ft+in"},
        {u"MAS", u"lb", u"st+lb"},    {u"MAS", u"st", u"st+lb"}, {u"TME", u"h", u"h+min+s"},
        {u"TME", u"min", u"h+min+s"}, {u"ANG", u"°", u"°+′+″"},
    };
    const auto symbols = rubric.SymbolsAt(position);
    for (const Default& candidate : kDefaults) {
        if (rubric.code == candidate.rubric &&
            std::find(symbols.begin(), symbols.end(), candidate.symbol) != symbols.end())
            return candidate.target;
    }
    return {};
}

std::optional<CompoundResult> SplitCompound(double valueInLastPart,
                                            std::span<const CompoundPart> parts,
                                            const CompoundFormat& format) {
    if (parts.empty() || !std::isfinite(valueInLastPart))
        return std::nullopt;
    const auto sizes = PartSizes(parts);
    if (!sizes)
        return std::nullopt;
    const size_t last = parts.size() - 1;
    const auto ratioTo = [&](size_t i) { return std::round((*sizes)[i - 1] / (*sizes)[i]); };

    CompoundResult result;
    result.amounts.assign(parts.size(), 0.0);
    double rest = std::fabs(valueInLastPart);
    for (size_t i = 0; i < last; ++i) {
        // A whole number of the part that the division misses by a rounding error
        // comes back below as a carry from the last part.
        const double amount = std::floor(rest / (*sizes)[i]);
        result.amounts[i] = amount;
        rest = std::max(0.0, rest - amount * (*sizes)[i]);
    }

    std::u16string lastText;
    if (format.denominator > 0 && rest * format.denominator < kLargestStepCount) {
        long long steps = std::llround(rest * format.denominator);
        if (last > 0 && steps >= std::llround(ratioTo(last)) * format.denominator) {
            steps = 0;
            result.amounts[last - 1] += 1;
        }
        result.amounts[last] = static_cast<double>(steps) / format.denominator;
        lastText = FractionText(steps, format.denominator);
    } else {
        lastText = FormatResult(rest, format.notation, format.precision);
        double shown = EvaluateExpression(lastText);
        if (last > 0 && shown >= ratioTo(last)) {
            result.amounts[last - 1] += 1;
            shown = 0;
            lastText = FormatResult(0, format.notation, format.precision);
        }
        result.amounts[last] = shown;
    }
    for (size_t i = last > 0 ? last - 1 : 0; i > 0; --i) {
        if (result.amounts[i] >= ratioTo(i)) {
            result.amounts[i] -= ratioTo(i);
            result.amounts[i - 1] += 1;
        }
    }

    size_t first = 0;
    while (first < last && result.amounts[first] == 0)
        ++first;
    result.negative =
        valueInLastPart < 0 && std::any_of(result.amounts.begin(), result.amounts.end(),
                                           [](double amount) { return amount != 0; });
    if (result.negative)
        result.text = u"-";
    for (size_t i = first; i <= last; ++i) {
        if (i > first)
            result.text += u" ";
        result.text += i == last ? lastText : WholeText(result.amounts[i]);
        if (!StandsAgainstNumber(parts[i].symbol))
            result.text += u" ";
        result.text += parts[i].symbol;
    }
    return result;
}

} // namespace kvx
