// Feeds arbitrary bytes as the IMF's five-day table and checks that whatever is
// taken would be stored safely: known codes, positive normal rates, valid days.
#include "currencies/ImfRates.h"
#include "currencies/RateValues.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rates = kvx::ReadImfRates(text);
    if (!rates)
        return 0;
    for (const kvx::QuotedRate& rate : *rates) {
        Require(rate.code.size() == 3 && rate.code != "EUR");
        Require(std::isnormal(rate.euros) && rate.euros > 0);
        Require(kvx::IsIsoDate(rate.date));
    }
    return 0;
}
