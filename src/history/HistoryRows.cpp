/*
 * Turns pairs and conversions into tab-separated rows and back. Parsing splits a row into fields,
 * reads the first four as a pair and, for a conversion, checks the entry, result and day. A row
 * yields a value only when the field count, the format tag and every field check pass. Formatting
 * a conversion runs the same field checks first, so what is written reads back.
 */
#include "history/HistoryRows.h"

#include "catalogue/UnitCatalogue.h"
#include "history/UnitKeys.h"

#include <vector>

namespace kvx {

namespace {

constexpr std::u16string_view kFormat = u"1";
constexpr char16_t kSeparator = u'\t';
constexpr size_t kPairFields = 4;
constexpr size_t kConversionFields = 7;

std::vector<std::u16string_view> SplitFields(std::u16string_view row) {
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    // At most eight fields are taken: a row with more tabs stops there and fails both counts, four
    // and seven, without being split further.
    while (fields.size() <= kConversionFields) {
        const size_t tab = row.find(kSeparator, start);
        // When no tab is left, tab is npos and substr takes the rest of the row, so "1\tL\ta\tb"
        // splits into "1", "L", "a" and "b".
        fields.push_back(row.substr(start, tab - start));
        if (tab == std::u16string_view::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// No tab, line break or other control character, which would split a row or
// reach a screen as garbage; no lone surrogate, which no text holds.
bool IsCleanField(std::u16string_view field) {
    if (field.size() > kLongestRowField)
        return false;
    for (size_t i = 0; i < field.size(); ++i) {
        const char16_t ch = field[i];
        // Below 0x20 are the C0 controls, tab and line breaks among them; 0x7F to 0x9F are DEL and
        // the C1 controls.
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
            return false;
        // A high surrogate must be followed by a low one, and the pair is stepped over as one
        // character.
        if (ch >= 0xD800 && ch < 0xDC00) {
            if (i + 1 >= field.size() || field[i + 1] < 0xDC00 || field[i + 1] >= 0xE000)
                return false;
            ++i;
        } else if (ch >= 0xDC00 && ch < 0xE000) {
            return false;
        }
    }
    return true;
}

bool IsDay(std::u16string_view day) {
    // Only the shape is checked (four digits, a dash, two digits, a dash, two digits), not the
    // range of a month or day.
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-')
        return false;
    for (const size_t digit : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[digit] < u'0' || day[digit] > u'9')
            return false;
    return true;
}

std::optional<ConversionPair> ReadPair(const std::vector<std::u16string_view>& fields) {
    // The rubric must be one that FindRubricIndex finds, and each key must be clean and have a
    // key's form; whether a unit still answers to the key is not checked here.
    if (fields[0] != kFormat || !FindRubricIndex(fields[1]) || !IsCleanField(fields[2]) ||
        !IsCleanField(fields[3]) || !IsUnitKey(fields[2]) || !IsUnitKey(fields[3]))
        return std::nullopt;
    return ConversionPair{std::u16string(fields[1]), std::u16string(fields[2]),
                          std::u16string(fields[3])};
}

std::u16string JoinPair(const ConversionPair& pair) {
    return std::u16string(kFormat) + kSeparator + pair.rubric + kSeparator + pair.from +
           kSeparator + pair.to;
}

} // namespace

std::u16string FormatPairRow(const ConversionPair& pair) {
    return JoinPair(pair);
}

std::optional<ConversionPair> ParsePairRow(std::u16string_view row) {
    const auto fields = SplitFields(row);
    if (fields.size() != kPairFields)
        return std::nullopt;
    return ReadPair(fields);
}

std::optional<std::u16string> FormatConversionRow(const RecentConversion& conversion) {
    if (conversion.entry.empty() || !IsCleanField(conversion.entry) ||
        !IsCleanField(conversion.result) || !IsDay(conversion.day) ||
        !IsCleanField(conversion.pair.from) || !IsCleanField(conversion.pair.to))
        return std::nullopt;
    return JoinPair(conversion.pair) + kSeparator + conversion.entry + kSeparator +
           conversion.result + kSeparator + conversion.day;
}

std::optional<RecentConversion> ParseConversionRow(std::u16string_view row) {
    const auto fields = SplitFields(row);
    if (fields.size() != kConversionFields)
        return std::nullopt;
    auto pair = ReadPair(fields);
    if (!pair || fields[4].empty() || !IsCleanField(fields[4]) || !IsCleanField(fields[5]) ||
        !IsDay(fields[6]))
        return std::nullopt;
    return RecentConversion{std::move(*pair), std::u16string(fields[4]), std::u16string(fields[5]),
                            std::u16string(fields[6])};
}

} // namespace kvx
