#include "currencies/RatesFile.h"

#include <array>

namespace kvx {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// 0x80 to 0x9F; the other bytes are the same code points in Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsSeparator(char16_t c) {
    return c == u';';
}

// The first two tokens of a line, or nothing.
std::optional<RateLine> SplitRateLine(std::u16string_view line) {
    std::u16string_view tokens[2];
    size_t found = 0;
    size_t at = 0;
    while (found < 2) {
        while (at < line.size() && IsSeparator(line[at]))
            ++at;
        if (at == line.size())
            break;
        const size_t start = at;
        while (at < line.size() && !IsSeparator(line[at]))
            ++at;
        tokens[found++] = line.substr(start, at - start);
    }
    if (found < 2)
        return std::nullopt;
    return RateLine{std::u16string(tokens[0]), std::u16string(tokens[1])};
}

} // namespace

std::u16string DecodeWindows1252(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80]
                                                    : static_cast<char16_t>(byte));
    }
    return text;
}

std::optional<std::vector<RateLine>> ReadRateLines(std::string_view fileBytes) {
    if (fileBytes.starts_with(kUtf8ByteOrderMark))
        fileBytes.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<RateLine> lines;
    while (!fileBytes.empty()) {
        const size_t end = fileBytes.find_first_of("\r\n");
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = fileBytes.substr(0, end);
        const bool crLf =
            fileBytes[end] == '\r' && end + 1 < fileBytes.size() && fileBytes[end + 1] == '\n';
        fileBytes.remove_prefix(end + (crLf ? 2 : 1));
        if (line.size() > kLongestRateLine)
            continue;
        // The line is a C string to the code page conversion: a NUL ends it.
        line = line.substr(0, line.find('\0'));
        if (auto rateLine = SplitRateLine(DecodeWindows1252(line)))
            lines.push_back(std::move(*rateLine));
    }
    return lines;
}

} // namespace kvx
