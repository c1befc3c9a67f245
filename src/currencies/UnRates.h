#pragma once

// The United Nations operational rates of exchange (xsql2XML.php): an XML
// document with one UN_OPERATIONAL_RATES element per country or area, each
// giving its currency's code (f_curr_code), the day the rate applies from
// (eff_date, "01 Oct 2026") and the units one US dollar buys (rate).

#include "currencies/QuotedRate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

inline constexpr std::string_view kUnRatesUrl =
    "https://treasury.un.org/operationalrates/xsql2XML.php";

// One code's quote: the units per US dollar of its newest day.
struct UnQuote {
    std::string code;
    double perDollar = 0;
    std::string date; // "YYYY-MM-DD"
};

// One quote per code, in the order of the codes' first rows: the row of the
// newest eff_date, the first of them on a tie (a code repeats once per country
// that uses it). Character data outside the records is ignored. Nothing when the
// document is not well-formed (cut short, a page instead of the data), declares
// a document type, has another root, or holds a record whose code, day or rate
// cannot be read: the answer is taken whole or not at all.
std::optional<std::vector<UnQuote>> ReadUnRates(std::string_view document);

// The quotes as rates in euros through `dollarEuros`, the value of one US dollar
// in euros: a currency's value is dollarEuros / units per dollar, so that it
// converts to dollars at exactly the UN's rate. Quotes whose result is not a
// normal positive number are left out.
std::vector<QuotedRate> UnRatesInEuros(const std::vector<UnQuote>& quotes, double dollarEuros);

} // namespace kvx
