#pragma once

// The rows of the recent conversions and of the favourite pairs as the settings
// store keeps them: one line of fields separated by tabs, its first field the
// row's format. Units are named by their keys (UnitKeys.h), never by the names
// shown, so that a row reads the same in every language. A row that another
// program or a damaged store wrote reads as nothing, never as a half row.
//
//   1<TAB>rubric<TAB>from key<TAB>to key                                a pair
//   1<TAB>rubric<TAB>from key<TAB>to key<TAB>entry<TAB>result<TAB>day    a conversion

#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// Two units of one rubric: the rubric's code and each unit's key.
struct ConversionPair {
    std::u16string rubric;
    std::u16string from;
    std::u16string to;
    bool operator==(const ConversionPair& other) const = default;
};

// A conversion as it was shown when it was made: the entry typed, the result
// (in the rubric's notation and precision of that day) and the day, "YYYY-MM-DD".
struct RecentConversion {
    ConversionPair pair;
    std::u16string entry;
    std::u16string result;
    std::u16string day;
    bool operator==(const RecentConversion& other) const = default;
};

// The longest entry or result a row keeps; a longer one is no conversion a
// person typed.
inline constexpr size_t kLongestRowField = 256;

std::u16string FormatPairRow(const ConversionPair& pair);
std::optional<ConversionPair> ParsePairRow(std::u16string_view row);

// Nothing for a conversion that no row can hold: an empty entry or a field with
// a tab or another control character, or longer than kLongestRowField.
std::optional<std::u16string> FormatConversionRow(const RecentConversion& conversion);
std::optional<RecentConversion> ParseConversionRow(std::u16string_view row);

} // namespace kvx
