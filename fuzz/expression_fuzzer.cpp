// Feeds arbitrary UTF-16 text to the evaluator, the conversion chain and the
// result formatter, and checks the properties the conversion screen relies on.
#include "catalogue/UnitCatalogue.h"
#include "conversion/Arithmetic.h"
#include "conversion/CompoundQuantity.h"
#include "session/Request.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::u16string Utf16Of(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const auto notation = static_cast<kvx::ResultNotation>(data[0] % 4);
    const int precision = static_cast<int8_t>(data[1]);
    const std::u16string text = Utf16Of(data + 2, size - 2);

    const double value = kvx::EvaluateExpression(text);

    // A carried value reads back as itself: formatting it again gives the same
    // text. Not for 0 (a leading '-' is an operator, so "-0" reads as 0), nor for
    // the values that 15 digits round past the largest double (they read as
    // infinity, as any decimal text beyond the range does).
    const std::u16string carried = kvx::FormatCarriedValue(value);
    Require(carried.size() <= 24);
    const double reread = kvx::EvaluateExpression(carried);
    if (!std::isnan(value) && value != 0 &&
        !(std::fabs(value) > 1.79769313486231e308 && std::isfinite(value)))
        Require(kvx::FormatCarriedValue(reread) == carried);

    const std::u16string result = kvx::FormatResult(value, notation, precision);
    Require(!result.empty() && result.size() <= 330);
    Require(result.find(u',') == std::u16string::npos);
    if (notation == kvx::ResultNotation::Fixed && result.find(u'.') != std::u16string::npos)
        Require(result.back() != u'0' && result.back() != u'.');

    // The text split in three: an entry and the two formulas of a unit pair.
    const size_t third = text.size() / 3;
    kvx::UnitDef source;
    kvx::UnitDef target;
    source.SetToBase(std::u16string_view(text).substr(third, third));
    target.SetFromBase(std::u16string_view(text).substr(2 * third));
    const std::optional<double> converted =
        kvx::ConvertEntry(std::u16string_view(text).substr(0, third), source, target);
    const std::u16string substituted = kvx::SubstituteValue(target.FromBase(), carried);
    (void)kvx::EvaluateExpression(substituted);
    if (converted)
        (void)kvx::FormatResult(*converted, notation, precision);

    // The text as a typed quantity, and the value split over the pair as two parts.
    if (const auto typed = kvx::ReadTypedQuantity(text))
        Require(!typed->parts.empty());
    const kvx::CompoundPart parts[] = {{&source, u"a"}, {&target, u"b"}};
    const kvx::CompoundFormat format{notation, precision, data[1] % 33};
    if (const auto split = kvx::SplitCompound(value, parts, format))
        Require(!split->text.empty() && split->amounts.size() == 2);
    return 0;
}
