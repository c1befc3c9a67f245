#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class UnitDef;

// The notation of a result, stored per rubric as an integer.
enum class ResultNotation : int32_t {
    General = 0,
    Exponent = 1,
    Fixed = 2,
};

// Evaluates an entry or a formula strictly from left to right: no precedence, no
// parentheses, each operator combining everything so far with the number after it.
// Blanks are skipped ("1 234"), ',' is a decimal point and U+2212 a minus; any
// other character makes the value not-a-number. A text without digits gives 0.
double EvaluateExpression(std::u16string_view text);

// The formula with every "$" replaced by the value text.
std::u16string SubstituteValue(std::u16string_view formula, std::u16string_view valueText);

// The text in which a value is carried from one step of a conversion to the next:
// 15 significant digits as "%.15g" writes them, '.' whatever the locale. An
// infinity is carried as "1e+999" (or "-1e+999"), which the evaluator reads back
// as the same infinity, so that a division by zero stays visible in the result.
std::u16string FormatCarriedValue(double value);

// The entry evaluated, carried through the source unit's toBase formula into the
// rubric's base unit and through the target unit's fromBase formula out of it.
// The last value is returned as computed, not cut to 15 digits. A not-a-number
// value stops the chain and is the result (it shows as "nan"). Nothing when a
// negative value would go right after an operator of a formula (the reciprocal
// "1/$" of fuel consumption): read there, its sign would be an operator with a
// zero operand and give a finite number that is no conversion at all.
std::optional<double> ConvertEntry(std::u16string_view entry, const UnitDef& source,
                                   const UnitDef& target);

// The result text as printf writes "%.<precision>g", "%.<precision>e" or
// "%.<precision>f" in the "C" locale; Fixed drops trailing zeros after a '.' and
// then a '.' left at the end. The precision is brought into 0 to 10.
std::u16string FormatResult(double value, ResultNotation notation, int precision);

} // namespace kvx
