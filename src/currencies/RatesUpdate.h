#pragma once

// The online update of the currency rates: the rates file is downloaded from the
// maker's web server, its rates are stored (never over a rate the user typed as
// manual), and the time of the update is recorded.

#include "settings/StoredNames.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class SettingsStore;

inline constexpr std::string_view kDefaultServer = "http://www.tervaluna.example";
inline constexpr std::string_view kRatesFilePath = "/cvf/CurrenciesUpdate.cvf";

// The maker's web server: KVX_SERVER_URL when it is set and not empty (e.g.
// "http://127.0.0.1:8080"), else the maker's own host. No trailing '/'.
std::string ServerAddress();
// The address of the rates file on that server.
std::string RatesFileUrl();

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t CurrentUnixTime();

// "LastCurrencyUpdate": eight bytes, a signed little-endian count of seconds.
// A value of another length is no record of an update and reads as nothing.
std::optional<int64_t> ReadLastCurrencyUpdate(const SettingsStore& settings);
bool WriteLastCurrencyUpdate(SettingsStore& settings, int64_t seconds);

// Bytes of the Windows-1252 code page as UTF-16; the five bytes the code page
// leaves undefined keep their value as a C1 control character.
std::u16string DecodeWindows1252(std::string_view bytes);

struct RateLine {
    std::u16string code;
    std::u16string rate;
};

// The rate lines of a rates file's bytes, in file order. The file is read in
// pieces of at most 511 bytes, each ending at a line feed or where the piece is
// full, as a line of its own. A piece is split at ';', CR and LF, runs of them
// counting as one; its first two tokens are the code and the rate text, further
// ones are ignored, and a piece with fewer than two is skipped.
std::vector<RateLine> ReadRateLines(std::string_view fileBytes);

// Stores the rates: every code's value of "Currencies" becomes its rate text
// unless it holds a manual rate (a text beginning with the manual mark). Then
// "LastCurrencyUpdate" becomes `now`.
void StoreRates(SettingsStore& settings, const std::vector<RateLine>& lines, int64_t now);

// Downloads the rates file from `url`, stores its rates, records `now` as the
// time of the update and deletes the downloaded copy. False, with no setting
// changed, when the download fails or its copy cannot be read. A file without
// one usable line still counts as an update.
bool UpdateCurrencyRates(SettingsStore& settings, const std::string& url, int64_t now);

} // namespace kvx
