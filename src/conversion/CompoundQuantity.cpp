#include "conversion/CompoundQuantity.h"

#include "catalogue/UnitCatalogue.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kvx {

namespace {

// How far a ratio of two units may stray from a whole number through the digits
// their formulas carry.
constexpr double kRatioTolerance = 1e-9;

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
        if (ratio < 1.5 || std::fabs(ratio - std::round(ratio)) > kRatioTolerance * ratio)
            return std::nullopt;
    }
    return sizes;
}

} // namespace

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
    if (format.denominator > 0) {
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
