#pragma once

// The checks every downloaded number and day passes before it is stored.

#include <optional>
#include <string_view>

namespace kvx {

// The value of a rate text when it is a finite positive decimal number written
// with '.' and nothing else (no sign, exponent, "inf", "nan", comma or other
// character), and no subnormal double. The one check of a downloaded rate, for
// the maker's rates file and the central bank's quotes alike.
std::optional<double> ReadRateValue(std::string_view text);

// Whether `text` is a day of the calendar written "YYYY-MM-DD".
bool IsIsoDate(std::string_view text);

} // namespace kvx
