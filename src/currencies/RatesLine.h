#pragma once

// What the conversion screen of the currencies says beneath a result: the rates
// behind it, of which day and from where, and whether they are old enough that
// the user should update them.

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class SettingsStore;

// The language's pattern of a day ("d MMM yyyy"), which the update dialog shares.
inline constexpr uint16_t kRatesDayFormatText = 5025;

struct RatesLine {
    std::u16string text;
    // The older rate is more than a week old, or the rates were never updated.
    bool old = false;
};

// The language's words and day format for the older of the two rates of a
// conversion from `fromCode` into `toCode`, judged on the UTC day of `now`
// (seconds since 1970). Nothing between two units of the base currency.
std::optional<RatesLine> DescribeRatesBehind(const SettingsStore& settings,
                                             std::u16string_view fromCode,
                                             std::u16string_view toCode, int64_t now);

} // namespace kvx
