// Feeds arbitrary bytes as the maker's rates file, as a server might send it,
// and checks what the reader takes: a file that does not end with a line end is
// refused as cut short, and every line taken is a code and a rate text of its
// own line, without a separator or a NUL in them.
#include "currencies/RatesFile.h"

#include <algorithm>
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
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = kvx::ReadRateLines(bytes);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const bool endsWithLineEnd = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
    Require(lines.has_value() == endsWithLineEnd);
    if (!lines)
        return 0;
    const auto lineEnds = static_cast<size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; }));
    Require(lines->size() <= lineEnds);
    for (const kvx::RateLine& line : *lines) {
        for (const std::u16string_view text :
             {std::u16string_view(line.code), std::u16string_view(line.rate)}) {
            Require(!text.empty() && text.size() <= kvx::kLongestRateLine);
            Require(text.find(u';') == std::u16string_view::npos);
            Require(text.find(u'\0') == std::u16string_view::npos);
            Require(text.find(u'\n') == std::u16string_view::npos);
            Require(text.find(u'\r') == std::u16string_view::npos);
        }
    }
    return 0;
}
