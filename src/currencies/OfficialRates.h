#pragma once

// The update from the official sources: the central bank's feed, the IMF's
// representative rates and the UN's operational rates, fetched one after the
// other and stored in one transaction. Each source is taken whole or not at all
// and independently of the others; where several quote a currency, the first of
// the order of precedence wins: a rate typed by hand, a legal peg, the ECB, the
// IMF, the UN.

#include "currencies/QuotedRate.h"
#include "currencies/RatesUpdate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

class SettingsStore;

inline constexpr std::string_view kImfSource = "IMF";
inline constexpr std::string_view kUnSource = "UN";
inline constexpr std::string_view kPegSource = "peg";

// One source's answer in an update: its rates, or nothing when it failed.
struct SourceAnswer {
    std::string source;
    std::optional<std::vector<QuotedRate>> rates;
};

// One rate per code from `answers`, given in order of precedence: the first
// answer that quotes a code gives its rate, unless an earlier source failed this
// time and the code's stored rate (`storedSources`: code -> source) is that
// source's; that rate then stays as it is and nothing is taken for the code. A
// rate that the user typed is not protected here but where rates are stored.
std::vector<RateToStore> MergeByPrecedence(const std::vector<SourceAnswer>& answers,
                                           const std::map<std::string, std::string>& storedSources);

// The currencies tied by law to the euro (of `day`) and, when the dollar's value
// in euros is known, those tied to the dollar (of `dollarDay`), as rates.
std::vector<QuotedRate> PegRates(const std::string& day, std::optional<double> dollarEuros,
                                 const std::string& dollarDay);

// Downloads, reads and stores the sources of `source` (a central bank's feed
// with the addresses of the IMF's and the UN's tables; an empty address leaves
// that source out). The UN's rates are crossed through the dollar's value in
// euros that the catalogue will have after the update: a dollar rate typed by
// hand, else the ECB's of this update, else the one stored, else the IMF's.
// `clock` gives the time of the update once the answers are read, as they are
// stored. The result holds one outcome per source; it is a success when every
// source succeeded and their rates were stored, else the store's failure, or the
// first failing source's cause (the sources that succeeded are stored all the
// same).
RatesUpdateResult UpdateOfficialRates(SettingsStore& settings, const RatesSource& source,
                                      const std::function<int64_t()>& clock,
                                      const DownloadFunction& download);

} // namespace kvx
