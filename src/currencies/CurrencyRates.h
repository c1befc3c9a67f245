#pragma once

#include "settings/StoredNames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class SettingsStore;
struct Rubric;

// The stored rates: one string per currency code, the value of one unit of that
// currency in euros, exactly as it was downloaded or typed.
// A stored rate that begins with this mark was typed by the user; the online
// update leaves it alone and the mark is dropped before the rate is used.
inline constexpr char16_t kManualRateMark = u'-';

// The number a stored rate text begins with: leading white space skipped, an
// optional sign, digits with '.' as decimal point and an optional exponent,
// whatever the user's locale. `text` is the part of the rate that was read as
// the number (without the white space), `value` its value. Nothing when no
// number can be read or it is beyond the range of a double.
struct RateNumber {
    double value = 0;
    std::u16string_view text;
};
std::optional<RateNumber> ReadRateNumber(std::u16string_view rate);

// The rate text a currency unit's formulas are built from, or nothing when the
// stored text holds no usable rate (empty, unreadable, 0) and the unit keeps its
// formulas. Only the number itself is taken, so that whatever a damaged download
// left after it can never become part of a formula; a negative number (after the
// manual mark) is no rate either, since its sign would be an operator there.
std::optional<std::u16string> UsableRateText(std::u16string_view stored);

// Where the rate a currency is converted with comes from, and of which day.
struct RateOrigin {
    enum class Kind {
        Base,       // the euro itself: no rate
        BuiltIn,    // the units table's default
        Downloaded, // stored by an update
        Manual,     // typed by the user
    };
    Kind kind = Kind::BuiltIn;
    std::string date;   // "YYYY-MM-DD"; empty: unknown (a store of an older version)
    std::string source; // kRatesSourceBuiltIn, "ECB", "IMF", "UN", "peg", a server's host,
                        // kRatesSourceByHand
};
inline constexpr std::string_view kBuiltInRatesDate = "2026-10-01";
inline constexpr std::string_view kRatesSourceBuiltIn = "built-in";
inline constexpr std::string_view kRatesSourceByHand = "by hand";

// The origin of the rate of `code`: the base currency; a stored rate that
// UsableRateText takes, by hand (with the day it was typed) or downloaded (with
// its own day and source, or neither when the store lacks one of them); else
// the built-in rate.
RateOrigin RateOriginOf(const SettingsStore& settings, std::u16string_view code);

// The rate of the two currencies of a conversion that is the older one, which
// says how far the result can be trusted: an unknown day counts as the oldest.
// Nothing when both are the base currency.
struct RateBehind {
    std::u16string code;
    RateOrigin origin;
};
std::optional<RateBehind> OlderRateOf(const SettingsStore& settings, std::u16string_view fromCode,
                                      std::u16string_view toCode);

// A rate older than this many days is called old where results are shown: the
// daily sources' after a week, the UN's, which it publishes monthly, after 45 days.
inline constexpr int64_t kRateOldAfterDays = 7;
inline constexpr int64_t kMonthlyRateOldAfterDays = 45;
int64_t RateOldAfterDays(std::string_view source);

// Whole days from the day `date` ("YYYY-MM-DD") to the UTC day of `now`; nothing
// when the date is unknown or unreadable.
std::optional<int64_t> RateAgeInDays(std::string_view date, int64_t now);

// Rewrites the formulas of every unit of the currency rubric that has a usable
// stored rate under its currency code: "$/" + rate from the base currency and
// "$*" + rate into it. Units without one keep their formulas.
void ApplyCurrencyRates(Rubric& currencies, const SettingsStore& settings);

} // namespace kvx
