// Feeds arbitrary bytes as the UN's operational rates and checks that whatever is
// taken would be stored safely: one quote per code, positive normal numbers,
// valid days, and euros from them that are positive too.
#include "currencies/RateValues.h"
#include "currencies/UnRates.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto quotes = kvx::ReadUnRates(text);
    if (!quotes)
        return 0;
    std::set<std::string> codes;
    for (const kvx::UnQuote& quote : *quotes) {
        Require(codes.insert(quote.code).second);
        Require(std::isnormal(quote.perDollar) && quote.perDollar > 0);
        Require(kvx::IsIsoDate(quote.date));
    }
    for (const kvx::QuotedRate& rate : kvx::UnRatesInEuros(*quotes, 0.85))
        Require(std::isnormal(rate.euros) && rate.euros > 0);
    return 0;
}
