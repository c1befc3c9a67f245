#include "currencies/RatesUpdate.h"

#include "currencies/CurrencyRates.h"
#include "currencies/ExpatLibrary.h"
#include "currencies/ImfRates.h"
#include "currencies/KnownCurrencyCodes.h"
#include "currencies/OfficialRates.h"
#include "currencies/UnRates.h"
#include "platform/Cancellation.h"
#include "platform/Download.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/ServerAddress.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>

namespace kvx {

namespace {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Each euro is worth `perEuro` units, exactly by law, given as a fraction so
// that a rate like 8.38 / 1000 comes out of one correctly rounded division.
struct Peg {
    std::u16string_view code;
    double numerator;   // units ...
    double denominator; // ... per this many euros
};
constexpr Peg kPegs[] = {
    {u"XOF", 655.957, 1},   // West African CFA franc
    {u"XAF", 655.957, 1},   // Central African CFA franc
    {u"XPF", 1000, 8.38},   // CFP franc: 1000 francs are 8.38 euros
    {u"BGN", 1.95583, 1},   // Bulgarian lev, its conversion rate to the euro
    {u"BAM", 1.95583, 1},   // convertible mark, at the Deutsche Mark's rate
    {u"CVE", 110.265, 1},   // Cape Verdean escudo
    {u"KMF", 491.96775, 1}, // Comorian franc
    {u"STN", 24.5, 1},      // dobra
};

// Each US dollar is worth `numerator` units per `denominator` dollars: these
// currencies follow the dollar, so their rates move with its quote.
constexpr Peg kDollarPegs[] = {
    {u"AED", 3.6725, 1}, {u"SAR", 3.75, 1},    {u"QAR", 3.64, 1},
    {u"OMR", 1, 2.6008}, // one rial is 2.6008 dollars
    {u"BHD", 0.376, 1},  {u"JOD", 0.709, 1},   {u"BSD", 1, 1},
    {u"BMD", 1, 1},      {u"PAB", 1, 1},       {u"BZD", 2, 1},
    {u"BBD", 2, 1},      {u"XCD", 2.7, 1},     {u"AWG", 1.79, 1},
    {u"XCG", 1.79, 1},   {u"DJF", 177.721, 1}, {u"KYD", 1, 1.2}, // one Cayman dollar is 1.2 dollars
    {u"ERN", 15, 1},
};

// The code as the catalogue spells it, when the catalogue has a unit for it.
std::optional<std::u16string_view> KnownCurrencyCode(std::u16string_view code) {
    for (const std::u16string_view known : kKnownCurrencyCodes) {
        if (EqualsIgnoringAsciiCase(code, known))
            return known;
    }
    return std::nullopt;
}

// A code of a currency whose rate an update may store: one the catalogue has a
// unit for, other than the base currency, which is worth one euro by definition;
// a rate for it would redefine every other currency.
std::optional<std::u16string_view> StorableCurrencyCode(std::u16string_view code) {
    const auto known = KnownCurrencyCode(code);
    if (!known || *known == kBaseCurrencyCode)
        return std::nullopt;
    return known;
}

// The central bank writes its codes in capitals.
bool IsFeedCurrencyCode(std::string_view code) {
    return std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           StorableCurrencyCode(std::u16string(code.begin(), code.end()));
}

// Collects the quotes of the Cube elements while expat reads the document; the
// namespace prefix of an element, if any, is ignored.
struct FeedReader {
    std::map<std::string, double> quotes; // by code: a later quote replaces an earlier one
    std::vector<std::string> order;
    std::string date; // the day of the quotes, when the feed gives a valid one

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        const char* local = std::strrchr(name, ':');
        if (std::strcmp(local ? local + 1 : name, "Cube") != 0)
            return;
        const char* currency = nullptr;
        const char* rate = nullptr;
        for (size_t i = 0; attributes[i]; i += 2) {
            if (std::strcmp(attributes[i], "currency") == 0)
                currency = attributes[i + 1];
            else if (std::strcmp(attributes[i], "rate") == 0)
                rate = attributes[i + 1];
            else if (std::strcmp(attributes[i], "time") == 0 && IsIsoDate(attributes[i + 1]))
                static_cast<FeedReader*>(data)->date = attributes[i + 1];
        }
        if (currency && rate)
            static_cast<FeedReader*>(data)->Add(currency, rate);
    }

    void Add(std::string_view code, std::string_view quoteText) {
        // A quote that is not a plain positive number, or whose inverse is no
        // usable rate, is passed over.
        const auto quote = ReadRateValue(quoteText);
        if (!quote || !IsFeedCurrencyCode(code) || !std::isnormal(1.0 / *quote))
            return;
        const auto [at, added] = quotes.insert_or_assign(std::string(code), *quote);
        if (added)
            order.push_back(at->first);
    }
};

} // namespace

std::u16string RateText(double rate) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return std::u16string(buffer, result.ptr);
}

bool IsStorableCurrencyCode(std::u16string_view code) {
    const auto storable = StorableCurrencyCode(code);
    return storable && *storable == code;
}

std::vector<RateLine> UsableRateLines(const std::vector<RateLine>& lines) {
    std::vector<RateLine> usable;
    for (const RateLine& line : lines) {
        const auto code = StorableCurrencyCode(line.code);
        if (!code)
            continue;
        std::string ascii;
        for (const char16_t c : line.rate) {
            if (c > 0x7F)
                break;
            ascii.push_back(static_cast<char>(c));
        }
        if (ascii.size() != line.rate.size() || !ReadRateValue(ascii))
            continue;
        usable.push_back({std::u16string(*code), line.rate});
    }
    return usable;
}

RatesSource RatesSourceInForce(const SettingsStore& settings) {
    if (const auto server = ServerAddressInForce(settings))
        return {RatesSource::Kind::MakersRatesFile, *server + std::string(kRatesFilePath)};
    return {RatesSource::Kind::EcbDailyFeed, std::string(kEcbDailyRatesUrl),
            std::string(kImfRatesUrl), std::string(kUnRatesUrl)};
}

int64_t CurrentUnixTime() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::string Day(const std::tm& day) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1,
                  day.tm_mday);
    return text;
}

} // namespace

std::string UtcDay(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm day{};
    return gmtime_r(&time, &day) ? Day(day) : std::string();
}

std::string LocalDay(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm day{};
    return localtime_r(&time, &day) ? Day(day) : std::string();
}

std::string HostOfUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const size_t user = host.rfind('@'); user != std::string_view::npos)
        host.remove_prefix(user + 1);
    const size_t port = host.rfind(':');
    if (port != std::string_view::npos &&
        (host.empty() || host.front() != '[' || host.rfind(']') < port))
        host = host.substr(0, port);
    return std::string(host);
}

std::optional<int64_t> ReadLastCurrencyUpdate(const SettingsStore& settings) {
    const auto bytes = settings.Read(stored::LastCurrencyUpdate());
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
    return settings.Write(stored::LastCurrencyUpdate(), bytes);
}

std::vector<RateLine> PeggedRateLines() {
    std::vector<RateLine> lines;
    for (const Peg& peg : kPegs)
        lines.push_back({std::u16string(peg.code), RateText(peg.denominator / peg.numerator)});
    return lines;
}

std::vector<RateLine> DollarPeggedRateLines(double usdRate) {
    std::vector<RateLine> lines;
    for (const Peg& peg : kDollarPegs)
        lines.push_back(
            {std::u16string(peg.code), RateText(usdRate * peg.denominator / peg.numerator)});
    return lines;
}

namespace {

std::optional<FeedReader> ReadFeed(std::string_view document) {
    const ExpatLibrary* expat = LoadExpat();
    if (!expat || document.size() > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    FeedReader reader;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        expat->parserCreate(nullptr), expat->parserFree);
    if (!parser)
        return std::nullopt;
    expat->setUserData(parser.get(), &reader);
    expat->setStartElementHandler(parser.get(), &FeedReader::OnStart);
    // Parsed in one piece, as final: an unfinished document is an error, so a
    // feed cut short stores nothing.
    if (expat->parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE) !=
            XML_STATUS_OK ||
        reader.order.empty())
        return std::nullopt;
    return reader;
}

} // namespace

std::optional<std::vector<QuotedRate>> ReadEcbQuotes(std::string_view document) {
    const auto reader = ReadFeed(document);
    if (!reader)
        return std::nullopt;
    std::vector<QuotedRate> rates;
    for (const std::string& code : reader->order)
        rates.push_back({code, 1.0 / reader->quotes.at(code), reader->date});
    return rates;
}

std::optional<std::vector<RateLine>> ReadEcbFeed(std::string_view document, std::string* date) {
    auto feed = ReadFeed(document);
    if (!feed)
        return std::nullopt;
    FeedReader& reader = *feed;
    if (date && !reader.date.empty())
        *date = reader.date;
    std::vector<RateLine> lines;
    for (const std::string& code : reader.order)
        lines.push_back(
            {std::u16string(code.begin(), code.end()), RateText(1.0 / reader.quotes[code])});
    // The fixed rates come last and so win over a quote of the same currency.
    for (RateLine& peg : PeggedRateLines())
        lines.push_back(std::move(peg));
    // The dollar's currencies follow its new rate in the same update; without a
    // dollar quote they keep the rates they have.
    if (const auto usd = reader.quotes.find("USD"); usd != reader.quotes.end()) {
        for (RateLine& peg : DollarPeggedRateLines(1.0 / usd->second))
            lines.push_back(std::move(peg));
    }
    return lines;
}

Registry::WriteResult StoreRates(SettingsStore& settings, const std::vector<RateLine>& lines,
                                 int64_t now, const RatesStamp& stamp) {
    std::vector<RateToStore> rates;
    rates.reserve(lines.size());
    for (const RateLine& line : lines)
        rates.push_back({line.code, line.rate, stamp.date, stamp.source});
    return StoreRates(settings, rates, now, stamp);
}

Registry::WriteResult StoreRates(SettingsStore& settings, const std::vector<RateToStore>& rates,
                                 int64_t now, const RatesStamp& stamp) {
    // One transaction: an update is stored whole or not at all, and a large file
    // costs one commit instead of one per line.
    return settings.WriteInOneTransaction([&] {
        // Older versions stored a downloaded rate of the euro itself.
        if (!settings.Delete(stored::CurrencyRate(kBaseCurrencyCode)))
            return false;
        for (const RateToStore& rate : rates) {
            if (EqualsIgnoringAsciiCase(rate.code, kBaseCurrencyCode))
                continue;
            const std::u16string stored = settings.Read(stored::CurrencyRate(rate.code));
            if (!stored.empty() && stored.front() == kManualRateMark)
                continue;
            if (!settings.Write(stored::CurrencyRate(rate.code), rate.rate) ||
                !settings.Write(stored::RateDate(rate.code), FromUtf8(rate.date)) ||
                !settings.Write(stored::RateSource(rate.code), FromUtf8(rate.source)))
                return false;
        }
        return settings.Write(stored::RatesDate(), FromUtf8(stamp.date)) &&
               settings.Write(stored::RatesSource(), FromUtf8(stamp.source)) &&
               WriteLastCurrencyUpdate(settings, now);
    });
}

Expected<std::filesystem::path, DownloadFailure> DownloadHere(const std::string& url) {
    return DownloadToCacheFile(url);
}

RatesUpdateMessage DescribeRatesUpdateFailure(RatesUpdateFailure failure) {
    switch (failure) {
    case RatesUpdateFailure::StoreInUse:
        return {5051, u"The currency rates could not be stored: another program is using the "
                      u"settings. Please close it and try again."};
    case RatesUpdateFailure::StoreNotWritable:
        return {5052, u"The currency rates could not be stored because the settings cannot be "
                      u"written to. Please check that the disk is not full and that the settings "
                      u"file may be changed."};
    case RatesUpdateFailure::NoConnection:
        return {5006, u"The currency rates could not be updated. Please check your Internet "
                      u"connection and try again."};
    case RatesUpdateFailure::UnusableAnswer:
        return {5053, u"The rates server's answer contains no usable currency rates. Please try "
                      u"again later."};
    case RatesUpdateFailure::Cancelled:
    case RatesUpdateFailure::Other:
        break;
    }
    return {5054, u"The currency rates could not be updated. Please try again."};
}

RatesUpdateFailure CauseOfDownloadFailure(DownloadFailure failure) {
    if (CancellationRequested())
        return RatesUpdateFailure::Cancelled;
    switch (failure) {
    case DownloadFailure::NoConnection:
        return RatesUpdateFailure::NoConnection;
    case DownloadFailure::BadAnswer:
        return RatesUpdateFailure::UnusableAnswer;
    case DownloadFailure::Cancelled:
        return RatesUpdateFailure::Cancelled;
    case DownloadFailure::NotStored:
        break;
    }
    return RatesUpdateFailure::Other;
}

RatesUpdateFailure CauseOfStoreFailure(Registry::WriteFailure failure) {
    switch (failure) {
    case Registry::WriteFailure::InUse:
        return RatesUpdateFailure::StoreInUse;
    case Registry::WriteFailure::NotWritable:
        return RatesUpdateFailure::StoreNotWritable;
    case Registry::WriteFailure::Cancelled:
        return RatesUpdateFailure::Cancelled;
    case Registry::WriteFailure::Other:
        break;
    }
    return CancellationRequested() ? RatesUpdateFailure::Cancelled : RatesUpdateFailure::Other;
}

namespace {

// The rate lines of the maker's file that an update may store (`fromFile` of
// them), then the currencies tied to the dollar following the file's dollar
// rate, as they follow the central bank's. Nothing when the file was cut short.
std::optional<std::vector<RateLine>> ReadMakersRatesFile(std::string_view bytes, size_t& fromFile) {
    auto read = ReadRateLines(bytes);
    if (!read)
        return std::nullopt;
    std::vector<RateLine> lines = UsableRateLines(*read);
    fromFile = lines.size();
    // The later line wins, so the dollar's rate is the last one given.
    const auto usd = std::find_if(lines.rbegin(), lines.rend(),
                                  [](const RateLine& line) { return line.code == u"USD"; });
    if (usd != lines.rend()) {
        const auto rate = ReadRateValue(ToUtf8(usd->rate));
        for (RateLine& peg : DollarPeggedRateLines(*rate))
            lines.push_back(std::move(peg));
    }
    return lines;
}

// The maker's rates file, the one source of its update, named after its host.
RatesUpdateResult UpdateFromMakersFile(SettingsStore& settings, const RatesSource& source,
                                       const std::function<int64_t()>& clock,
                                       const DownloadFunction& download) {
    SourceOutcome outcome{HostOfUrl(source.url), std::nullopt, 0, {}};
    const auto fail = [&outcome](RatesUpdateFailure cause) {
        RatesUpdateResult result = Failed(cause);
        outcome.failure = cause;
        result.sources.push_back(std::move(outcome));
        return result;
    };
    if (!download)
        return fail(RatesUpdateFailure::Other);
    const auto cacheFile = download(source.url);
    if (!cacheFile)
        return fail(CauseOfDownloadFailure(cacheFile.GetCause()));
    // The whole file is read before anything is stored, so that a copy that
    // cannot be read changes nothing; the copy goes whatever happens.
    const auto bytes = ReadWholeFile(*cacheFile);
    DeleteFile(*cacheFile);
    if (!bytes)
        return fail(RatesUpdateFailure::Other);
    size_t fromFile = 0;
    const std::optional<std::vector<RateLine>> lines = ReadMakersRatesFile(*bytes, fromFile);
    // A page of a captive portal, an empty, cut or compressed body: no update at
    // all, so that the time of the last real one stays.
    if (!lines || lines->empty())
        return fail(RatesUpdateFailure::UnusableAnswer);
    // Given up while the answer was read: the store is not even waited for.
    if (CancellationRequested())
        return fail(RatesUpdateFailure::Cancelled);
    // The time of the update is when its rates are stored, not when the download
    // began; the maker's file carries no date, so its rates are of that day.
    const int64_t now = clock();
    const RatesStamp stamp{UtcDay(now), outcome.source};
    const Registry::WriteResult stored = StoreRates(settings, *lines, now, stamp);
    if (!stored)
        return fail(CauseOfStoreFailure(stored.GetCause()));
    outcome.rates = fromFile;
    outcome.date = stamp.date;
    RatesUpdateResult result = Succeeded();
    result.sources.push_back(std::move(outcome));
    return result;
}

RatesUpdateResult Update(SettingsStore& settings, const RatesSource& source,
                         const std::function<int64_t()>& clock, const DownloadFunction& download) {
    if (source.kind == RatesSource::Kind::EcbDailyFeed)
        return UpdateOfficialRates(settings, source, clock, download);
    return UpdateFromMakersFile(settings, source, clock, download);
}

} // namespace

RatesUpdateResult UpdateCurrencyRates(SettingsStore& settings, const RatesSource& source,
                                      int64_t now, const DownloadFunction& download) {
    return Update(
        settings, source, [now] { return now; }, download);
}

RatesUpdateResult UpdateCurrencyRates(SettingsStore& settings, const DownloadFunction& download) {
    return Update(settings, RatesSourceInForce(settings), CurrentUnixTime, download);
}

} // namespace kvx
