#include "currencies/ImfRates.h"

#include "currencies/RateValues.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kvx {

namespace {

constexpr std::string_view kFirstLine = "SDRs per Currency unit and Currency units per SDR (1)";
// The line that opens the second table, units per SDR, which follows the first
// after an empty line: a file that ends before it was cut short.
constexpr std::string_view kSecondTableStart = "Currency units per SDR";

// The names of the IMF's files, those of older files included ("Rial Omani"
// became "Omani rial" and "Nuevo Sol" "Peruvian sol" in 2018).
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"Chinese yuan", "CNY"},       {"Euro", "EUR"},
    {"Japanese yen", "JPY"},       {"U.K. pound", "GBP"},
    {"U.S. dollar", "USD"},        {"Algerian dinar", "DZD"},
    {"Australian dollar", "AUD"},  {"Botswana pula", "BWP"},
    {"Brazilian real", "BRL"},     {"Brunei dollar", "BND"},
    {"Canadian dollar", "CAD"},    {"Chilean peso", "CLP"},
    {"Colombian peso", "COP"},     {"Czech koruna", "CZK"},
    {"Danish krone", "DKK"},       {"Indian rupee", "INR"},
    {"Israeli New Shekel", "ILS"}, {"Israeli New Sheqel", "ILS"},
    {"Korean won", "KRW"},         {"Kuwaiti dinar", "KWD"},
    {"Malaysian ringgit", "MYR"},  {"Mauritian rupee", "MUR"},
    {"Mexican peso", "MXN"},       {"New Zealand dollar", "NZD"},
    {"Norwegian krone", "NOK"},    {"Omani rial", "OMR"},
    {"Rial Omani", "OMR"},         {"Peruvian sol", "PEN"},
    {"Nuevo Sol", "PEN"},          {"Philippine peso", "PHP"},
    {"Polish zloty", "PLN"},       {"Qatari riyal", "QAR"},
    {"Russian ruble", "RUB"},      {"Saudi Arabian riyal", "SAR"},
    {"Singapore dollar", "SGD"},   {"South African rand", "ZAR"},
    {"Swedish krona", "SEK"},      {"Swiss franc", "CHF"},
    {"Thai baht", "THB"},          {"Trinidadian dollar", "TTD"},
    {"U.A.E. dirham", "AED"},      {"Uruguayan peso", "UYU"},
};

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// "March 31, 2026" or "March 1, 2026" as "2026-03-31"; empty when unreadable.
std::string IsoDateOf(std::string_view text) {
    const size_t space = text.find(' ');
    const size_t comma = text.find(", ");
    if (space == std::string_view::npos || comma == std::string_view::npos || comma < space)
        return {};
    const std::string_view monthName = text.substr(0, space);
    const std::string_view dayText = text.substr(space + 1, comma - space - 1);
    const std::string_view yearText = text.substr(comma + 2);
    unsigned month = 0;
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (EqualsIgnoringAsciiCase(monthName, kMonths[i]))
            month = static_cast<unsigned>(i + 1);
    }
    unsigned day = 0;
    unsigned year = 0;
    const auto readAll = [](std::string_view digits, unsigned& value) {
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    if (month == 0 || dayText.size() > 2 || yearText.size() != 4 || !readAll(dayText, day) ||
        !readAll(yearText, year))
        return {};
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", year, month, day);
    return IsIsoDate(iso) ? std::string(iso) : std::string();
}

// A cell: nothing when empty or "NA", the value when a positive number, and
// false in `readable` when it is anything else.
std::optional<double> CellValue(std::string_view cell, bool& readable) {
    cell = Trimmed(cell);
    if (cell.empty() || cell == "NA")
        return std::nullopt;
    const auto value = ReadRateValue(cell);
    if (!value)
        readable = false;
    return value;
}

struct Row {
    std::string_view code;
    std::vector<std::optional<double>> cells;
};

} // namespace

std::string_view ImfCurrencyCode(std::string_view name) {
    name = Trimmed(name);
    for (const auto& [known, code] : kNames) {
        if (EqualsIgnoringAsciiCase(name, known))
            return code;
    }
    return {};
}

std::optional<std::vector<QuotedRate>> ReadImfRates(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = SplitAt(text, '\n');
    if (Trimmed(lines.front()) != kFirstLine)
        return std::nullopt;

    size_t at = 1;
    while (at < lines.size() && !lines[at].starts_with("Currency\t"))
        ++at;
    if (at == lines.size())
        return std::nullopt;
    std::vector<std::string> dates;
    const std::vector<std::string_view> header = SplitAt(lines[at], '\t');
    for (size_t column = 1; column < header.size(); ++column) {
        const std::string_view cell = Trimmed(header[column]);
        dates.push_back(cell.empty() ? std::string() : IsoDateOf(cell));
        if (!cell.empty() && dates.back().empty())
            return std::nullopt;
    }
    if (dates.empty())
        return std::nullopt;

    std::vector<Row> rows;
    const Row* euro = nullptr;
    bool readable = true;
    for (++at; at < lines.size() && !Trimmed(lines[at]).empty(); ++at) {
        const std::vector<std::string_view> fields = SplitAt(lines[at], '\t');
        if (fields.size() != dates.size() + 1)
            return std::nullopt;
        const std::string_view code = ImfCurrencyCode(fields[0]);
        if (code.empty())
            continue;
        Row row{code, {}};
        for (size_t column = 0; column < dates.size(); ++column)
            row.cells.push_back(dates[column].empty() ? std::nullopt
                                                      : CellValue(fields[column + 1], readable));
        if (!readable)
            return std::nullopt;
        rows.push_back(std::move(row));
    }
    // The first table ends with an empty line and the second one's title; a file
    // that stops earlier may have lost rows.
    while (at < lines.size() && Trimmed(lines[at]).empty())
        ++at;
    if (at == lines.size() || !Trimmed(lines[at]).starts_with(kSecondTableStart))
        return std::nullopt;

    for (const Row& row : rows) {
        if (row.code == "EUR" && !euro)
            euro = &row;
    }
    if (!euro)
        return std::nullopt;

    std::vector<QuotedRate> rates;
    for (const Row& row : rows) {
        const auto quoted = [&](const QuotedRate& rate) { return rate.code == row.code; };
        if (row.code == "EUR" || std::any_of(rates.begin(), rates.end(), quoted))
            continue;
        for (size_t column = 0; column < dates.size(); ++column) {
            if (!row.cells[column] || !euro->cells[column])
                continue;
            const double euros = *row.cells[column] / *euro->cells[column];
            if (euros >= kSmallestRate && euros <= kLargestRate)
                rates.push_back({std::string(row.code), euros, dates[column]});
            break;
        }
    }
    return rates;
}

} // namespace kvx
