#include "currencies/RateValues.h"

#include <charconv>
#include <chrono>
#include <system_error>
#include <tuple>

namespace kvx {

std::optional<double> ReadRateValue(std::string_view text) {
    double value = 0;
    const char* const last = text.data() + text.size();
    // The fixed format takes no exponent, hexadecimal digits, "inf" or "nan"; the
    // whole text must be the number, so "1,5" is no rate rather than 1.
    const auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != last || !(value >= kSmallestRate) ||
        !(value <= kLargestRate))
        return std::nullopt;
    return value;
}

bool IsIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {};
    for (const auto& [at, length, part] :
         {std::tuple{0, 4, 0}, std::tuple{5, 2, 1}, std::tuple{8, 2, 2}}) {
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, parts[part]);
        if (error != std::errc() || end != first + length || *first == '+' || *first == '-')
            return false;
    }
    using namespace std::chrono;
    return year_month_day(year(parts[0]), month(static_cast<unsigned>(parts[1])),
                          day(static_cast<unsigned>(parts[2])))
        .ok();
}

} // namespace kvx
