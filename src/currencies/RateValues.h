#pragma once

// The checks every downloaded number and day passes before it is stored.

#include <optional>
#include <string_view>

namespace kvx {

// The range of a downloaded rate, in units of the base currency: nothing beyond
// it is the price of a currency, and a rate of 1e300 would turn every result of
// that currency into nonsense rather than an error. The numbers the sources quote
// (units per euro, per dollar or per SDR) are held to the same range.
inline constexpr double kSmallestRate = 1e-9;
inline constexpr double kLargestRate = 1e9;

// The value of a rate text when it is a decimal number from kSmallestRate to
// kLargestRate written with '.' and nothing else (no sign, exponent, "inf",
// "nan", comma or other character). The one check of a downloaded number, for
// the maker's rates file and the official sources' quotes alike.
std::optional<double> ReadRateValue(std::string_view text);

// Whether `text` is a day of the calendar written "YYYY-MM-DD".
bool IsIsoDate(std::string_view text);

} // namespace kvx
