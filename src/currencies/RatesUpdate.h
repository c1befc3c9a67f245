#pragma once

// The online update of the currency rates: the rates file is downloaded from the
// maker's web server, its rates are stored (never over a rate the user typed as
// manual), and the time of the update is recorded.

#include "currencies/QuotedRate.h"
#include "currencies/RateValues.h"
#include "settings/StoredNames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvx {

class SettingsStore;

inline constexpr std::string_view kRatesFilePath = "/cvf/CurrenciesUpdate.cvf";
// The European Central Bank's daily euro reference rates: public, without a key,
// about thirty currencies quoted as units per euro.
inline constexpr std::string_view kEcbDailyRatesUrl =
    "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";

// Where the rates come from: the maker's rates file when a server address is in
// force (ServerAddressInForce), else the official sources: the central bank's
// daily feed, the IMF's representative rates and the UN's operational rates.
struct RatesSource {
    enum class Kind { MakersRatesFile, EcbDailyFeed };
    RatesSource() = default;
    RatesSource(Kind sourceKind, std::string address, std::string imfAddress = {},
                std::string unAddress = {})
        : kind(sourceKind), url(std::move(address)), imfUrl(std::move(imfAddress)),
          unUrl(std::move(unAddress)) {}

    Kind kind = Kind::EcbDailyFeed;
    std::string url;
    // Beside the central bank's feed; an empty address leaves that source out.
    std::string imfUrl;
    std::string unUrl;
};
RatesSource RatesSourceInForce(const SettingsStore& settings);

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t CurrentUnixTime();

// The calendar day of a time as "YYYY-MM-DD": in UTC, or in the local time zone.
std::string UtcDay(int64_t seconds);
std::string LocalDay(int64_t seconds);
// The host of an address "scheme://[user@]host[:port][/path]", without its port
// (an IPv6 host keeps its brackets); empty when there is none.
std::string HostOfUrl(std::string_view url);

// Which rates an update stored: the day they were set, "YYYY-MM-DD", and their
// source, kEcbSource or the host of the maker's server.
struct RatesStamp {
    std::string date;
    std::string source;
};
inline constexpr std::string_view kEcbSource = "ECB";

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

// The rates of the central bank's feed (an XML document whose Cube elements
// carry the attributes currency and rate, a quote in units per euro; quotes that
// ReadRateValue refuses and currencies that UsableRateLines would drop are
// passed over), each as
// the rate line CODE;r with r = 1 / quote written as the shortest text that
// reads back to the same number, followed by the currencies tied to the euro at
// a fixed rate. Nothing when the document is not well-formed XML or carries no
// usable quote: a captive portal's page, an empty body, a feed cut short.
// When the feed quotes the dollar, DollarPeggedRateLines of its rate come last.
// `date`, when given, receives the day of the quotes (the time attribute of the
// Cube that holds them) when it is a valid "YYYY-MM-DD", else is left as it is.
std::optional<std::vector<RateLine>> ReadEcbFeed(std::string_view document,
                                                 std::string* date = nullptr);

// The feed's quotes alone, each as the value of one unit in euros (1 / quote) of
// the feed's day (empty when the feed gives none), in feed order; nothing where
// ReadEcbFeed gives nothing.
std::optional<std::vector<QuotedRate>> ReadEcbQuotes(std::string_view document);

// The shortest text that reads back to the same double, with '.' whatever the
// locale: how a computed rate is stored.
std::u16string RateText(double rate);

// Whether an update may store a rate of `code`: the catalogue has a unit for it,
// written exactly so, and it is not the base currency.
bool IsStorableCurrencyCode(std::u16string_view code);

// The rate lines of the currencies tied to the euro by law, whose rates no
// market quote can improve: the CFA francs, the CFP franc and the Bulgarian lev.
std::vector<RateLine> PeggedRateLines();

// The rate lines of the currencies tied to the US dollar, each rate `usdRate`
// (the dollar's value in euros) over the units one dollar buys: the Gulf
// currencies, the Caribbean dollars and guilders, the balboa, the Djiboutian
// franc and the nakfa. A manual rate still wins when they are stored.
std::vector<RateLine> DollarPeggedRateLines(double usdRate);

// The base currency: one unit of every other currency is worth its rate in it.
inline constexpr std::u16string_view kBaseCurrencyCode = u"EUR";

// The lines an update may store, in order: those whose code is one the catalogue
// has a currency unit for (written as the catalogue writes it), other than the
// base currency, and whose rate text ReadRateValue accepts.
std::vector<RateLine> UsableRateLines(const std::vector<RateLine>& lines);

// Stores the rates, their stamp ("RatesDate", "RatesSource") and then
// "LastCurrencyUpdate" = `now`, all in one transaction of the store: every code's
// value of "Currencies" becomes its rate text unless it holds a manual rate (a
// text beginning with the manual mark). The base currency is never written, and
// a value of it that older versions stored is removed. False, with nothing
// stored, when the store refused a write.
bool StoreRates(SettingsStore& settings, const std::vector<RateLine>& lines, int64_t now,
                const RatesStamp& stamp);

// A rate to store with its own day and source.
struct RateToStore {
    std::u16string code;
    std::u16string rate;
    std::string date;
    std::string source;
};
// The same for rates of several sources: each keeps its own day and source, and
// `stamp` names the update as a whole.
bool StoreRates(SettingsStore& settings, const std::vector<RateToStore>& rates, int64_t now,
                const RatesStamp& stamp);

// Downloads `url` into a cache file and sets cacheFile; false on failure.
using DownloadFunction =
    std::function<bool(const std::string& url, std::filesystem::path& cacheFile)>;
// The download of the platform layer, on the calling thread.
bool DownloadHere(const std::string& url, std::filesystem::path& cacheFile);

// Why the calling thread's last UpdateCurrencyRates failed, as errno tells of a
// system call: the window's update passes only its success through the
// application, and reads the cause here on the thread that ran it, to name it.
enum class RatesUpdateFailure {
    None,
    StoreInUse,       // another program held the settings store too long
    StoreNotWritable, // read-only, full or unopenable store
    NoConnection,     // the server could not be reached
    UnusableAnswer,   // an error status, or an answer without a usable rate
    Cancelled,        // the user gave the update up (CancellationScope)
    Other,
};
RatesUpdateFailure LastRatesUpdateFailure();

// What each source of the calling thread's last UpdateCurrencyRates came to, in
// order of precedence: its name ("ECB", "IMF", "UN", a server's host), its
// failure (None when it succeeded), how many rates were taken from it and the
// newest day among them.
struct SourceOutcome {
    std::string source;
    RatesUpdateFailure failure = RatesUpdateFailure::None;
    size_t rates = 0;
    std::string date;
};
const std::vector<SourceOutcome>& LastRatesUpdateOutcomes();

// The cause of the calling thread's last failed download, and of the store's
// last refused write.
RatesUpdateFailure CauseOfDownloadFailure();
RatesUpdateFailure CauseOfStoreFailure(const SettingsStore& settings);

// Downloads the rates from `source`, stores them, records `now` as the time of
// the update and deletes the downloaded copy, whatever the outcome. False, with
// no setting changed, when the download fails, its copy cannot be read, or the
// answer carries no usable rate (UsableRateLines): an HTML page, an empty body or
// compressed data is no update, and the time of the last one stays. Inside a
// CancellationScope whose work is given up, nothing is stored from then on.
bool UpdateCurrencyRates(SettingsStore& settings, const RatesSource& source, int64_t now,
                         const DownloadFunction& download = DownloadHere);
// The same from the source in force, at the current time: what the update dialog,
// the automatic update and the command line run.
bool UpdateCurrencyRates(SettingsStore& settings, const DownloadFunction& download = DownloadHere);

} // namespace kvx
