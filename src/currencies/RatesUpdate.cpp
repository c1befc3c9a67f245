#include "currencies/RatesUpdate.h"

#include "currencies/CurrencyRates.h"
#include "platform/Download.h"
#include "platform/Files.h"
#include "settings/SettingsStore.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kvx {

namespace {

// A line is read into a buffer of 512 bytes, the last one the terminator.
constexpr size_t kLinePieceBytes = 511;

// 0x80 to 0x9F; the other bytes are the same code points in Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsSeparator(char16_t c) {
    return c == u';' || c == u'\n' || c == u'\r';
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

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

std::string ServerAddress() {
    const char* configured = std::getenv("KVX_SERVER_URL");
    std::string server = configured && *configured ? configured : std::string(kDefaultServer);
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

std::string RatesFileUrl() {
    return ServerAddress() + std::string(kRatesFilePath);
}

int64_t CurrentUnixTime() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> ReadLastCurrencyUpdate(const SettingsStore& settings) {
    const auto bytes = settings.ReadBinary(stored::kSettings, stored::kLastCurrencyUpdate);
    if (!bytes || bytes->size() != 8)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>((*bytes)[i]) << (8 * i);
    return static_cast<int64_t>(value);
}

bool WriteLastCurrencyUpdate(SettingsStore& settings, int64_t seconds) {
    std::vector<uint8_t> bytes(8);
    const auto value = static_cast<uint64_t>(seconds);
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return settings.WriteBinary(stored::kSettings, stored::kLastCurrencyUpdate, bytes);
}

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

std::vector<RateLine> ReadRateLines(std::string_view fileBytes) {
    std::vector<RateLine> lines;
    while (!fileBytes.empty()) {
        size_t length = std::min(fileBytes.size(), kLinePieceBytes);
        const size_t lineFeed = fileBytes.substr(0, length).find('\n');
        if (lineFeed != std::string_view::npos)
            length = lineFeed + 1;
        std::string_view piece = fileBytes.substr(0, length);
        fileBytes.remove_prefix(length);
        // The piece is a C string to the code page conversion: a NUL ends it.
        piece = piece.substr(0, piece.find('\0'));
        if (auto line = SplitRateLine(DecodeWindows1252(piece)))
            lines.push_back(std::move(*line));
    }
    return lines;
}

void StoreRates(SettingsStore& settings, const std::vector<RateLine>& lines, int64_t now) {
    for (const RateLine& line : lines) {
        const std::u16string stored = settings.ReadString(stored::kCurrencies, line.code);
        if (!stored.empty() && stored.front() == kManualRateMark)
            continue;
        settings.WriteString(stored::kCurrencies, line.code, line.rate);
    }
    WriteLastCurrencyUpdate(settings, now);
}

bool UpdateCurrencyRates(SettingsStore& settings, const std::string& url, int64_t now) {
    std::filesystem::path cacheFile;
    if (!DownloadToCacheFile(url, cacheFile))
        return false;
    // The whole file is read before anything is stored, so that a copy that
    // cannot be read changes nothing.
    const auto bytes = ReadWholeFile(cacheFile);
    if (!bytes)
        return false;
    StoreRates(settings, ReadRateLines(*bytes), now);
    DeleteFile(cacheFile);
    return true;
}

} // namespace kvx
