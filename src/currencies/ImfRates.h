#pragma once

// The IMF's representative rates of the last five days (rms_five.aspx with
// tsvflag=Y): tab-separated text whose first table gives the SDRs that one unit
// of each currency is worth, one column per day, newest first, with the
// currencies named in English rather than by code.

#include "currencies/QuotedRate.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kvx {

inline constexpr std::string_view kImfRatesUrl =
    "https://www.imf.org/external/np/fin/data/rms_five.aspx?tsvflag=Y";

// The ISO code of a currency as the IMF names it ("U.K. pound", "Peruvian sol",
// names of older files too), whatever the letter case; empty when unknown.
std::string_view ImfCurrencyCode(std::string_view name);

// The rates of the first table in euros: for each currency named, its newest day
// on which both it and the euro have a value, and (SDRs per unit) / (SDRs per
// euro) of that day. Rows of unknown names and empty rows are passed over; the
// euro itself is not among the rates. Nothing when the text is not such a file
// (a page that refuses the request, another format), is cut short before the
// end of the first table, holds a cell that is neither empty, "NA" nor a
// positive decimal number, or quotes no euro.
std::optional<std::vector<QuotedRate>> ReadImfRates(std::string_view text);

} // namespace kvx
