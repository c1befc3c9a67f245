/*
 * Tests the currency-rate update end to end: a one-shot local HTTP server answers with a maker's
 * rates file or a central-bank XML feed, the update parses and checks each rate, and the results
 * land in a settings store held in a temp folder. The fixture gives each test its own store and an
 * empty user cache folder. UpdateFrom routes the maker's-file path through the server-address
 * environment variable. Tests check that a failed update leaves rates, last-update time and cache
 * untouched, that manual (negative) rates survive, and that pegged currencies are derived. A
 * forked, killed child shows the store is never left half-written.
 */
#include "currencies/RatesUpdate.h"

#include "currencies/CurrencyRates.h"
#include "platform/Download.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/ServerAddress.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::BoundSocket;
using test::OneShotServer;
using test::Response;

// Two fixed times in Unix seconds, passed as "now": a test that finds kNow stored knows the update
// ran, and one that finds kEarlier knows nothing was written.
constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kEarlier = 1'600'000'000;

// Builds a source of a given kind and URL directly, so a test can aim at any server path without
// going through RatesSourceInForce.
RatesSource MakersFile(std::string url) {
    return {RatesSource::Kind::MakersRatesFile, std::move(url)};
}
RatesSource EcbFeed(std::string url) {
    return {RatesSource::Kind::EcbDailyFeed, std::move(url)};
}

// Reads a fixture's raw bytes from the currencies folder under the test data directory.
std::string ReadFixture(const char* name) {
    return test::ReadBytes(fs::path(KVX_TEST_DATA_DIR) / "currencies" / name);
}

// The shortest text that reads back to 1 / quote.
std::u16string Inverse(double quote) {
    // std::to_chars without a precision writes the shortest text that parses back to the same
    // double, and 32 chars hold any double. The output is ASCII, so widening each char gives the
    // u16string. For example, Inverse(0.95) yields the shortest text of about 1.0526.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, 1 / quote).ptr;
    return std::u16string(buffer, end);
}

// Each test gets a fresh temp folder with its own store file, so rates written by one test never
// reach another.
class RatesUpdateTest : public testing::Test {
protected:
    // no_proxy keeps requests to the loopback server off any proxy named in the environment.
    // Clearing the cache folder lets the later is_empty checks see only what an update left
    // behind.
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        fs::remove_all(UserCacheFolder());
    }
    // Unset so a later test sees the stored or built-in address, not a server that no longer
    // exists.
    void TearDown() override { ::unsetenv("KVX_SERVER_URL"); }

    // Serves `body` as the rates file and runs the update against that server.
    RatesUpdateResult UpdateFrom(const std::string& body) {
        // The environment address overrides the store, as the address test below shows, so
        // RatesSourceInForce must pick the maker's file. The request line then shows which path
        // was fetched.
        OneShotServer server(Response("200 OK", body));
        ::setenv("KVX_SERVER_URL", server.Address().c_str(), 1);
        const RatesSource source = RatesSourceInForce(settings_);
        EXPECT_EQ(source.kind, RatesSource::Kind::MakersRatesFile);
        RatesUpdateResult updated = UpdateCurrencyRates(settings_, source, kNow);
        EXPECT_TRUE(server.Request().starts_with("GET /cvf/CurrenciesUpdate.cvf HTTP/1.1\r\n"));
        return updated;
    }
    // An absent value reads as empty text, which is why tests expect u"" for a currency that was
    // never stored or was removed.
    std::u16string Rate(std::u16string_view code) const {
        return settings_.ReadString(stored::kCurrencies, code);
    }

    // Members are initialised in declaration order: the store file lives in folder_, and settings_
    // wraps hive_. Reordering them would use an object before it exists.
    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
};

TEST_F(RatesUpdateTest, StoresEachRateUnlessTheStoredOneIsManual) {
    struct Case {
        const char* name;
        std::optional<std::u16string> stored;
        std::string file;
        std::u16string expected;
    };
    // A stored value starting with '-' is manual and kept, while an empty one is replaced. Empty
    // tokens between semicolons are skipped, so ";USD;;0.75" reads as USD and 0.75. A lower-case
    // code still reaches USD, and a repeated code takes its last line's rate.
    const Case cases[] = {
        {"no stored value", std::nullopt, "USD;0.75\n", u"0.75"},
        {"manual rate kept", u"-0.80", "USD;0.75\n", u"-0.80"},
        {"old rate replaced", u"0.70", "USD;0.75\n", u"0.75"},
        {"empty value replaced", u"", "USD;0.75\n", u"0.75"},
        {"separators skipped", std::nullopt, ";USD;;0.75\n", u"0.75"},
        {"third token ignored", std::nullopt, "USD;0.75;x\r\n", u"0.75"},
        {"code in lower case", std::nullopt, "usd;0.75\n", u"0.75"},
        {"later line wins", std::nullopt, "USD;0.75\nUSD;0.76\n", u"0.76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset the stored value on every pass so one case's result cannot leak into the next.
        settings_.DeleteValue(stored::kCurrencies, u"USD");
        if (c.stored)
            settings_.WriteString(stored::kCurrencies, u"USD", *c.stored);
        ASSERT_TRUE(UpdateFrom(c.file));
        EXPECT_EQ(Rate(u"USD"), c.expected);
        EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kNow);
        // A successful update removes its downloaded file from the cache.
        EXPECT_FALSE(fs::exists(UserCacheFolder() / "CurrenciesUpdate.cvf"));
    }
}

TEST_F(RatesUpdateTest, TheBaseCurrencyAndCodesWithoutUnitsAreNeverStored) {
    settings_.WriteString(stored::kCurrencies, u"EUR", u"1.2"); // left by an older version
    // EUR is the base and is dropped, even as a leftover value. An eight-character code and AAA or
    // XAU are rejected as codes without units, which leaves only GBP.
    ASSERT_TRUE(UpdateFrom("EUR;0.5\nXYZW1234;2.5\nAAA;3\nXAU;1800\nGBP;1.15\n"));
    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"GBP"});

    // A manual value of the euro is no rate either; the central bank's feed is
    // held to the same rule.
    settings_.WriteString(stored::kCurrencies, u"eur", u"-2");
    OneShotServer server(Response("200 OK", "<Cube><Cube currency='EUR' rate='2'/>"
                                            "<Cube currency='ABC' rate='2'/>"
                                            "<Cube currency='CHF' rate='0.95'/></Cube>"));
    // The feed quotes units per euro, and the stored rate is 1 / quote. EUR and ABC are refused
    // here just as in the maker's file.
    ASSERT_TRUE(UpdateCurrencyRates(settings_, EcbFeed(server.Url("/eurofxref-daily.xml")), kNow));
    EXPECT_EQ(Rate(u"EUR"), u"");
    EXPECT_EQ(Rate(u"ABC"), u"");
    EXPECT_EQ(Rate(u"CHF"), Inverse(0.95));
}

TEST_F(RatesUpdateTest, BadRateLinesAreSkippedAndKeepTheLastGoodRate) {
    // Each would have replaced the stored rate: as a number that breaks every
    // conversion, as a misread one ("1,5" as 1), or as a manual rate that no
    // later update may touch ("-5", "-").
    const std::string badRates[] = {"0",
                                    "0.0",
                                    "NaN",
                                    "nan",
                                    "inf",
                                    "-inf",
                                    "1e400",
                                    "1e-3",
                                    "abc",
                                    "1,5",
                                    "-5",
                                    "-",
                                    "+1",
                                    "0x1p3",
                                    "1.5x",
                                    " 1.5",
                                    "1.5 ",
                                    "\xB9",
                                    "0." + std::string(320, '0') + "1"};
    // USD keeps its old 0.70 while the same file's GBP line is stored, so a single bad line skips
    // that line rather than failing the file. Exponents such as "1e-3" are refused even when in
    // range, and 320 zeros after the point underflow a double.
    for (const std::string& bad : badRates) {
        SCOPED_TRACE(bad);
        settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
        ASSERT_TRUE(UpdateFrom("USD;" + bad + "\nGBP;1.15\n"));
        EXPECT_EQ(Rate(u"USD"), u"0.70");
        EXPECT_EQ(Rate(u"GBP"), u"1.15");
    }
}

TEST_F(RatesUpdateTest, AFileWithoutAUsableRateIsAFailedUpdate) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
    WriteLastCurrencyUpdate(settings_, kEarlier);
    // Bytes of a gzip stream: a body compressed but not declared so must be refused like any other
    // unreadable answer.
    const std::string gzip = "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x0B\x76\x75\xB1"
                             "\x36\xD0\x33\x37\xE5\x02\x00\xA5\x2B\x3B\x5A\x0A\x00\x00\x00"s;
    // No usable rate in any of these: an HTML page, nothing at all, compressed bytes, lines
    // without a rate, only bad rates, and only the base or unknown codes.
    const std::string cases[] = {
        "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n<body>Welcome</body></html>\n",
        "",
        gzip,
        "USD\n\n;;\nUSD;\r\n;\n",
        "USD;abc\nGBP;0\n",
        "EUR;1\nXYZ;0.5\n",
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(UpdateFrom(body));
        // Besides returning false, the store keeps USD alone at its old value and the old
        // last-update time. Each failed attempt must also remove its download, because the cache
        // is cleared only once in SetUp.
        EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"USD"});
        EXPECT_EQ(Rate(u"USD"), u"0.70");
        EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kEarlier);
        EXPECT_TRUE(fs::is_empty(UserCacheFolder()));
    }
}

// Answers of a hostile or broken server: each either stores what the file
// says, whole, or stores nothing and names why.
TEST_F(RatesUpdateTest, AnOddOrCutRatesFileStoresItsRatesWholeOrNothing) {
    // Headers without Content-Length: the body ends where the server closes, so a cut-off body
    // cannot be told apart from a complete one by length.
    const std::string closing = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    using Rates = std::map<std::u16string, std::u16string>; // "" for no stored rate
    struct Case {
        const char* name;
        std::string response;
        std::optional<RatesUpdateFailure> cause; // nothing: updated
        Rates rates;
    };
    // A last line without a line end makes the whole file unusable, so GBP is not stored either. A
    // declared length that is never reached is a connection failure. A byte-order mark is dropped,
    // and a bare CR ends a line. The over-long line holds "USD;123" inside it and is skipped
    // whole, so USD keeps 0.70.
    const Case cases[] = {
        {"cut off mid-line",
         closing + "GBP;1.17\nUSD;0.9",
         RatesUpdateFailure::UnusableAnswer,
         {{u"USD", u"0.70"}, {u"GBP", u""}}},
        {"shorter than its length",
         "HTTP/1.1 200 OK\r\nContent-Length: 200\r\nConnection: close\r\n\r\nGBP;1.17\nUSD;0.9\n",
         RatesUpdateFailure::NoConnection,
         {{u"USD", u"0.70"}, {u"GBP", u""}}},
        {"byte-order mark",
         Response("200 OK", "\xEF\xBB\xBFUSD;0.96\nGBP;1.21\n"),
         std::nullopt,
         {{u"USD", u"0.96"}, {u"GBP", u"1.21"}}},
        {"bare CR in an LF file",
         Response("200 OK", "JPY;0.0061\rSEK;0.087\n"),
         std::nullopt,
         {{u"JPY", u"0.0061"}, {u"SEK", u"0.087"}}},
        {"CR LF and a last CR",
         Response("200 OK", "JPY;0.0061\r\nSEK;0.087\r"),
         std::nullopt,
         {{u"JPY", u"0.0061"}, {u"SEK", u"0.087"}}},
        {"1e300",
         Response("200 OK", "USD;1" + std::string(300, '0') + "\n"),
         RatesUpdateFailure::UnusableAnswer,
         {{u"USD", u"0.70"}}},
        {"1e-301",
         Response("200 OK", "USD;0." + std::string(300, '0') + "1\n"),
         RatesUpdateFailure::UnusableAnswer,
         {{u"USD", u"0.70"}}},
        {"beyond the range beside a good rate",
         Response("200 OK", "USD;2000000000\nGBP;0.0000000001\nSEK;0.087\n"),
         std::nullopt,
         {{u"USD", u"0.70"}, {u"GBP", u""}, {u"SEK", u"0.087"}}},
        {"over-long line",
         Response("200 OK", "CHF;1.01;" + std::string(502, 'A') + "USD;123\n"),
         RatesUpdateFailure::UnusableAnswer,
         {{u"USD", u"0.70"}, {u"CHF", u""}}},
        {"over-long line before a good one",
         Response("200 OK", "CHF;1.01;" + std::string(502, 'A') + "USD;123\nGBP;1.2\n"),
         std::nullopt,
         {{u"USD", u"0.70"}, {u"CHF", u""}, {u"GBP", u"1.2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear every code a case may store, then restore USD and the earlier time, so each case
        // starts from the same store.
        for (const std::u16string_view code : {u"GBP", u"JPY", u"SEK", u"CHF"})
            settings_.DeleteValue(stored::kCurrencies, code);
        settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
        WriteLastCurrencyUpdate(settings_, kEarlier);
        OneShotServer server(c.response);
        const RatesUpdateResult updated = UpdateCurrencyRates(
            settings_, MakersFile(server.Url(std::string(kRatesFilePath))), kNow);
        // Only the rows with a cause check GetCause; a success must also move the last-update time
        // to kNow.
        if (c.cause) {
            ASSERT_FALSE(updated);
            EXPECT_EQ(updated.GetCause(), *c.cause);
            EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kEarlier);
        } else {
            EXPECT_TRUE(updated);
            EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kNow);
        }
        for (const auto& [code, rate] : c.rates)
            EXPECT_EQ(Rate(code), rate) << ToUtf8(code);
        // Whether the update succeeded or failed, the cache folder must end up empty.
        EXPECT_TRUE(fs::is_empty(UserCacheFolder()));
    }
}

// The currencies tied to the dollar follow it whichever source moved it.
TEST_F(RatesUpdateTest, TheDollarsCurrenciesFollowTheDollarOfTheMakersFile) {
    // BSD is stored as the dollar's own rate, shortest form "0.8". KYD is 0.80 × 1.2 = 0.96. AED
    // is 0.80 / 3.6725, checked within rounding because its text is long. SAR keeps the value
    // typed by hand.
    settings_.WriteString(stored::kCurrencies, u"SAR", u"-0.25"); // typed by the user
    ASSERT_TRUE(UpdateFrom("USD;0.80\n"));
    EXPECT_EQ(Rate(u"USD"), u"0.80");
    EXPECT_EQ(Rate(u"BSD"), u"0.8");
    EXPECT_EQ(Rate(u"KYD"), u"0.96");
    EXPECT_EQ(Rate(u"SAR"), u"-0.25");
    const std::string aed = ToUtf8(Rate(u"AED"));
    double rate = 0;
    std::from_chars(aed.data(), aed.data() + aed.size(), rate);
    EXPECT_NEAR(rate * 3.6725, 0.8, 1e-15) << aed;
    // Without a dollar in the file they keep their rates.
    ASSERT_TRUE(UpdateFrom("GBP;1.2\n"));
    EXPECT_EQ(Rate(u"BSD"), u"0.8");
}

TEST(RateValueTest, TakesPlainPositiveDecimalsOnly) {
    // Only plain positive decimals pass: no sign, exponent, comma, second point, hex form, inf,
    // nan, zero or empty text.
    EXPECT_EQ(ReadRateValue("0.75"), 0.75);
    EXPECT_EQ(ReadRateValue("12"), 12.0);
    EXPECT_EQ(ReadRateValue("0.00000000123"), 1.23e-9);
    for (const char* bad : {"", "0", "-1", "1e2", "inf", "nan", "1,5", "1.5.", "0x10"})
        EXPECT_EQ(ReadRateValue(bad), std::nullopt) << bad;
}

TEST_F(RatesUpdateTest, FailedDownloadChangesNothing) {
    // BoundSocket fills in the port; a socket that is bound but not listening refuses connections,
    // so the second update fails at connect.
    uint16_t port = 0;
    const int refusing = BoundSocket(port); // bound, never listening
    ASSERT_GE(refusing, 0);
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
    WriteLastCurrencyUpdate(settings_, kEarlier);

    {
        // A 404 fails even though its body is a valid rates file. The block destroys the server
        // before the next attempt.
        OneShotServer server(Response("404 Not Found", "USD;0.75\n"));
        EXPECT_FALSE(
            UpdateCurrencyRates(settings_, MakersFile(server.Address() + "/cvf/x.cvf"), kNow));
    }
    EXPECT_FALSE(UpdateCurrencyRates(
        settings_, MakersFile("http://127.0.0.1:" + std::to_string(port) + "/cvf/x.cvf"), kNow));
    ::close(refusing);

    // Neither failure added, changed or timestamped anything.
    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"USD"});
    EXPECT_EQ(Rate(u"USD"), u"0.70");
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kEarlier);
}

TEST(RateLinesTest, ReadsLinesOfTheWindows1252CodePageAndSkipsOverLongOnesWhole) {
    // A line one byte too long is skipped with what its end looks like; one of
    // the longest length is read.
    const std::string tooLong = std::string(kLongestRateLine - 6, 'A') + "CHF;0.9\r\n";
    const std::string longest = "SEK;0.08;" + std::string(kLongestRateLine - 9, 'B') + "\r";
    // The ""s literal keeps the embedded NUL in the std::string. The JPY line is read only up to
    // that NUL, so "junk;1" yields no fourth line.
    const std::string file = "GBP;\x80\xE9\x9F\r\n" + tooLong + longest + "JPY;0.006\0junk;1\n"s;
    const auto lines = ReadRateLines(file);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    // ReadRateLines does not check values: the first line's bytes come back decoded through
    // Windows-1252 as the expected text, not rejected.
    EXPECT_EQ((*lines)[0].code, u"GBP");
    EXPECT_EQ((*lines)[0].rate, u"\u20AC\u00E9\u0178");
    EXPECT_EQ((*lines)[1].code, u"SEK");
    EXPECT_EQ((*lines)[1].rate, u"0.08");
    EXPECT_EQ((*lines)[2].code, u"JPY");
    EXPECT_EQ((*lines)[2].rate, u"0.006");
    // A file whose last line has no line end counts as cut short and gives no lines at all. A bare
    // byte-order mark gives an empty list, not a failure.
    EXPECT_EQ(ReadRateLines("USD;0.9\nGBP;1.1"), std::nullopt) << "cut short";
    EXPECT_TRUE(ReadRateLines("\xEF\xBB\xBF").value().empty());
}

TEST(RateLinesTest, UndefinedCodePageBytesKeepTheirValue) {
    // The five bytes the code page leaves undefined, and 0xFF, map to the code point of the same
    // value.
    EXPECT_EQ(DecodeWindows1252("\x81\x8D\x8F\x90\x9D\xFF"),
              u"\u0081\u008D\u008F\u0090\u009D\u00FF");
}

TEST_F(RatesUpdateTest, LastUpdateIsEightLittleEndianBytes) {
    // The time is stored as eight bytes, lowest byte first, and read back as signed, so -2
    // round-trips.
    WriteLastCurrencyUpdate(settings_, 0x0102030405060708);
    EXPECT_EQ(settings_.ReadBinary(stored::kSettings, stored::kLastCurrencyUpdate),
              (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    WriteLastCurrencyUpdate(settings_, -2);
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), -2);

    // A value of any length other than eight bytes reads as no last update.
    settings_.WriteBinary(stored::kSettings, stored::kLastCurrencyUpdate, {1, 2, 3, 4});
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), std::nullopt);
}

TEST_F(RatesUpdateTest, TheServerAddressComesFromTheEnvironmentThenTheStoreThenTheBuild) {
    // The defaults below hold only when the build sets no server address.
    ASSERT_EQ(BuildServerAddress(), "") << "tests expect a build without a server";
    ::unsetenv("KVX_SERVER_URL");
    EXPECT_EQ(ServerAddressInForce(settings_), std::nullopt);
    RatesSource source = RatesSourceInForce(settings_);
    // With no address anywhere, the source falls back to the central bank's daily feed.
    EXPECT_EQ(source.kind, RatesSource::Kind::EcbDailyFeed);
    EXPECT_EQ(source.url, "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml");

    // The stored address is trimmed of spaces and trailing slashes, and the file path is appended
    // to what is left.
    settings_.WriteString(stored::kSettings, stored::kServerAddress, u" https://rates.example/ ");
    EXPECT_EQ(ServerAddressInForce(settings_), "https://rates.example");
    source = RatesSourceInForce(settings_);
    EXPECT_EQ(source.kind, RatesSource::Kind::MakersRatesFile);
    EXPECT_EQ(source.url, "https://rates.example/cvf/CurrenciesUpdate.cvf");

    ::setenv("KVX_SERVER_URL", "http://127.0.0.1:8080//", 1);
    EXPECT_EQ(RatesSourceInForce(settings_).url, "http://127.0.0.1:8080/cvf/CurrenciesUpdate.cvf");
    // An empty variable or value counts as not set.
    ::setenv("KVX_SERVER_URL", "", 1);
    EXPECT_EQ(ServerAddressInForce(settings_), "https://rates.example");
    // "/" trims to nothing, which counts as no address.
    settings_.WriteString(stored::kSettings, stored::kServerAddress, u"/");
    EXPECT_EQ(ServerAddressInForce(settings_), std::nullopt);
}

TEST_F(RatesUpdateTest, TheCentralBanksFeedStoresInverseQuotesAndTheFixedRates) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-1.25"); // typed by the user
    OneShotServer server(Response("200 OK", ReadFixture("eurofxref-daily.xml")));
    // The fixture feed replaces USD's old 0.70 with 1 / quote and leaves the manual GBP alone.
    ASSERT_TRUE(UpdateCurrencyRates(settings_, EcbFeed(server.Url("/eurofxref-daily.xml")), kNow));

    EXPECT_EQ(Rate(u"USD"), Inverse(1.0842));
    EXPECT_EQ(Rate(u"JPY"), Inverse(162.87));
    EXPECT_EQ(Rate(u"GBP"), u"-1.25");
    // Parsing each stored text gives back exactly 1 / quote, which is the shortest round-trip
    // form. No comma appears, so the stored text does not depend on the locale's decimal mark.
    for (const auto& [code, rate] : std::vector<std::pair<std::u16string, double>>{
             {u"USD", 1 / 1.0842}, {u"IDR", 1 / 17845.22}, {u"KRW", 1 / 1512.78}}) {
        const std::string text = ToUtf8(Rate(code));
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, rate) << text;
        EXPECT_EQ(text.find(','), std::string::npos);
    }
    // Tied to the euro by law: the lev at its conversion rate, not at the feed's
    // rounded quote.
    EXPECT_EQ(Rate(u"XOF"), Inverse(655.957));
    EXPECT_EQ(Rate(u"XAF"), Inverse(655.957));
    // XPF is stored as this literal text rather than as an inverse.
    EXPECT_EQ(Rate(u"XPF"), u"0.00838");
    EXPECT_EQ(Rate(u"BGN"), Inverse(1.95583));
    // The feed's 30 currencies (the lev among them), seven more tied to the euro
    // and 17 tied to the dollar.
    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies).size(), 54u);
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kNow);
    EXPECT_TRUE(fs::is_empty(UserCacheFolder()));
}

// Each rate tells its day and source: the feed's day of the quotes, the day of
// the download for the maker's file, the day it was typed for a manual rate.
TEST_F(RatesUpdateTest, EachRateKnowsItsDateAndSource) {
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-1.25");
    settings_.WriteString(stored::kCurrencyDates, u"GBP", u"2026-12-03");
    // The feed's quote day becomes each downloaded rate's date, and pegged currencies share that
    // day with source "peg". A manual rate keeps the day written with it, EUR has neither date nor
    // source, and an unknown code falls back to built-in.
    OneShotServer server(Response("200 OK", ReadFixture("eurofxref-daily.xml")));
    ASSERT_TRUE(UpdateCurrencyRates(settings_, EcbFeed(server.Url("/eurofxref-daily.xml")), kNow));
    struct Case {
        std::u16string_view code;
        RateOrigin::Kind kind;
        std::string date;
        std::string source;
    };
    // Compares kind, date and source for each listed code, naming the code on any failure.
    const auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const RateOrigin origin = RateOriginOf(settings_, c.code);
            EXPECT_EQ(origin.kind, c.kind) << ToUtf8(c.code);
            EXPECT_EQ(origin.date, c.date) << ToUtf8(c.code);
            EXPECT_EQ(origin.source, c.source) << ToUtf8(c.code);
        }
    };
    check({{u"USD", RateOrigin::Kind::Downloaded, "2026-12-11", "ECB"},
           {u"SAR", RateOrigin::Kind::Downloaded, "2026-12-11", "peg"},
           {u"GBP", RateOrigin::Kind::Manual, "2026-12-03", "by hand"},
           {u"JOD", RateOrigin::Kind::Downloaded, "2026-12-11", "peg"},
           {u"EUR", RateOrigin::Kind::Base, "", ""},
           {u"ZZZ", RateOrigin::Kind::BuiltIn, "2026-10-01", "built-in"}});

    // The maker's file has no date: its rates are of the day of the download. The
    // currencies it leaves out keep the rates, and so the day and source, they had.
    ASSERT_TRUE(UpdateFrom("USD;0.9\n"));
    // The maker's file has no day, so its rates take the UTC day of kNow and the server's host as
    // source. JPY, absent from the file, keeps the feed's day and source.
    check({{u"USD", RateOrigin::Kind::Downloaded, UtcDay(kNow), "127.0.0.1"},
           {u"JPY", RateOrigin::Kind::Downloaded, "2026-12-11", "ECB"},
           {u"GBP", RateOrigin::Kind::Manual, "2026-12-03", "by hand"}});

    // A feed without a readable day of its quotes gives the day of the download.
    OneShotServer undated(Response(
        "200 OK", "<Cube><Cube time='2026-02-30'><Cube currency='USD' rate='1.1'/></Cube></Cube>"));
    // Every downloaded rate takes a day: the feed's impossible date falls back to the UTC day of
    // kNow, while the source stays the feed.
    ASSERT_TRUE(UpdateCurrencyRates(settings_, EcbFeed(undated.Url("/feed.xml")), kNow));
    check({{u"USD", RateOrigin::Kind::Downloaded, UtcDay(kNow), "ECB"}});
}

// A store of an older version has rates but neither their day nor their source:
// they read as of an unknown day and source, not as the last update's, which
// need not have brought them; and nothing else changes.
TEST_F(RatesUpdateTest, RatesOfAnOlderStoreHaveAnUnknownDateAndSource) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.9");
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-1.2");
    settings_.WriteString(stored::kCurrencies, u"JPY", u"abc"); // no usable rate
    WriteLastCurrencyUpdate(settings_, kEarlier);
    // Store-wide day and source values exist, yet per-rate origins must not borrow them.
    settings_.Write(stored::RatesDate(), u"2026-12-11");
    settings_.Write(stored::RatesSource(), u"ECB");
    const RateOrigin usd = RateOriginOf(settings_, u"USD");
    EXPECT_EQ(usd.kind, RateOrigin::Kind::Downloaded);
    EXPECT_EQ(usd.date, "");
    EXPECT_EQ(usd.source, "");
    const RateOrigin gbp = RateOriginOf(settings_, u"GBP");
    EXPECT_EQ(gbp.kind, RateOrigin::Kind::Manual);
    EXPECT_EQ(gbp.date, "");
    // A stored text that is no usable rate reads as built-in.
    EXPECT_EQ(RateOriginOf(settings_, u"JPY").kind, RateOrigin::Kind::BuiltIn);
    // An empty date has no age.
    EXPECT_EQ(RateAgeInDays(usd.date, kNow), std::nullopt);
    // Reading origins wrote nothing: the settings section still holds only these three names.
    EXPECT_EQ(settings_.ValueNames(stored::kSettings),
              (std::vector<std::u16string>{u"LastCurrencyUpdate", u"RatesDate", u"RatesSource"}));
}

TEST(RateDatesTest, DaysHostsAndAges) {
    // Dates must be YYYY-MM-DD with a real day: leap years count, so the 29 February test dates
    // pass in 2024 and fail in 2023. A leading sign, a trailing space and other separators are
    // refused.
    for (const char* good : {"2026-12-11", "2024-02-29", "0001-01-01"})
        EXPECT_TRUE(IsIsoDate(good)) << good;
    for (const char* bad : {"2026-12-1", "2026-13-01", "2023-02-29", "2026/12/11", "+026-12-11",
                            "2026-12-11 ", "", "20261211"})
        EXPECT_FALSE(IsIsoDate(bad)) << bad;
    EXPECT_EQ(UtcDay(0), "1970-01-01");
    EXPECT_EQ(UtcDay(1'781'339'520), "2026-06-13");
    // HostOfUrl drops the scheme, user part, port and path, and keeps an IPv6 host in its
    // brackets. Text without a scheme has no host.
    const std::pair<const char*, const char*> hosts[] = {
        {"https://rates.example.com/cvf/CurrenciesUpdate.cvf", "rates.example.com"},
        {"http://127.0.0.1:8080/cvf/x", "127.0.0.1"},
        {"https://user@host.example:443", "host.example"},
        {"http://[::1]:8080/x", "[::1]"},
        {"http://[::1]/x", "[::1]"},
        {"no scheme", ""},
    };
    for (const auto& [url, host] : hosts)
        EXPECT_EQ(HostOfUrl(url), host) << url;
    // The age is whole days from the date's UTC midnight to now.
    EXPECT_EQ(RateAgeInDays("2026-12-11", 1'797'120'000), 2); // 2026-12-13 00:00 UTC
    // 86'399 seconds after midnight is still the same day, so the age is 0.
    EXPECT_EQ(RateAgeInDays("2026-12-13", 1'797'120'000 + 86'399), 0);
    EXPECT_EQ(RateAgeInDays("2026-12-32", 1'797'120'000), std::nullopt);
}

TEST_F(RatesUpdateTest, TheDollarsCurrenciesFollowItsNewRateAndTheEurosStayFixed) {
    settings_.WriteString(stored::kCurrencies, u"SAR", u"0.2");
    settings_.WriteString(stored::kCurrencies, u"AED", u"-0.25"); // typed by the user
    settings_.WriteString(stored::kCurrencies, u"CVE", u"0.5");
    // Two different dollar quotes show the pegs follow whichever quote arrives, while the euro
    // pegs stay put.
    for (const double quote : {1.0842, 1.25}) {
        SCOPED_TRACE(quote);
        OneShotServer server(Response(
            "200 OK", "<Envelope><Cube><Cube time='2026-12-11'><Cube currency='USD' rate='" +
                          std::to_string(quote) + "'/></Cube></Cube></Envelope>"));
        ASSERT_TRUE(UpdateCurrencyRates(settings_, EcbFeed(server.Url("/feed.xml")), kNow));
        // The stored dollar rate is in euros per dollar, so rate × units per dollar / usd is 1 for
        // every dollar-tied currency.
        const double usd = 1 / quote;
        struct Case {
            std::u16string_view code;
            double unitsPerDollar;
        };
        for (const Case& c : {Case{u"SAR", 3.75}, Case{u"OMR", 1 / 2.6008}, Case{u"KYD", 1 / 1.2},
                              Case{u"BSD", 1}, Case{u"XCD", 2.7}, Case{u"DJF", 177.721}}) {
            const std::string text = ToUtf8(Rate(c.code));
            double rate = 0;
            std::from_chars(text.data(), text.data() + text.size(), rate);
            EXPECT_NEAR(rate * c.unitsPerDollar / usd, 1, 1e-12) << ToUtf8(c.code) << " " << text;
        }
        EXPECT_EQ(Rate(u"AED"), u"-0.25");
        // CVE and STN come from their fixed euro rates, whatever the dollar does, and CVE's old
        // 0.5 is replaced.
        EXPECT_EQ(Rate(u"CVE"), Inverse(110.265));
        EXPECT_EQ(Rate(u"STN"), Inverse(24.5));
    }
    // The maker's file sets a tied currency as it says.
    ASSERT_TRUE(UpdateFrom("SAR;0.3\r\nKMF;0.002\r\n"));
    EXPECT_EQ(Rate(u"SAR"), u"0.3");
    EXPECT_EQ(Rate(u"KMF"), u"0.002");
    EXPECT_EQ(Rate(u"AED"), u"-0.25");
}

TEST_F(RatesUpdateTest, AnswersThatAreNoRatesStoreNothing) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
    WriteLastCurrencyUpdate(settings_, kEarlier);
    const std::string feed = ReadFixture("eurofxref-daily.xml");
    std::string huge = feed;
    // Inserts a 5 MiB comment (5 << 20 bytes) before the closing tag, so the feed stays
    // well-formed and only its size is at fault.
    huge.insert(huge.find("</gesmes:Envelope>"), "<!--" + std::string(5 << 20, 'x') + "-->");
    struct Case {
        const char* name;
        std::string response;
        RatesUpdateFailure cause = RatesUpdateFailure::UnusableAnswer;
        std::chrono::milliseconds answerAfter{};
    };
    // Each of these fails: a page or empty body, no quotes or none usable, a cut feed, an
    // oversized body with or without a length, an error status, a redirect to a local file, a
    // short body, and silence. Only a short body and silence count as no connection.
    const Case cases[] = {
        {"captive portal", Response("200 OK", "<html><head><title>Sign in</title></head>"
                                              "<body><p>Welcome<br></p></body></html>")},
        {"well-formed page", Response("200 OK", "<html><body><p>Welcome</p></body></html>")},
        {"empty body", Response("200 OK", "")},
        {"no rates", Response("200 OK", "<Envelope><Cube><Cube time='2026-12-11'/></Cube>"
                                        "</Envelope>")},
        {"unusable quotes", Response("200 OK", "<Cube><Cube currency='USD' rate='abc'/>"
                                               "<Cube currency='usd' rate='1.1'/>"
                                               "<Cube currency='USD' rate='0'/>"
                                               "<Cube currency='USD' rate='-1'/>"
                                               "<Cube currency='USD' rate='1e-400'/>"
                                               "<Cube currency='USD' rate='2000000000'/></Cube>")},
        {"feed cut short", Response("200 OK", feed.substr(0, feed.size() / 2))},
        {"5 MB body", Response("200 OK", huge)},
        {"5 MB body, length not declared", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + huge},
        {"not found", Response("404 Not Found", feed)},
        {"server error", Response("500 Internal Server Error", feed)},
        {"redirect to a file",
         "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"},
        {"body shorter than its length",
         "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + feed,
         RatesUpdateFailure::NoConnection},
        {"never answers", "", RatesUpdateFailure::NoConnection, OneShotServer::kNever},
    };
    // Keeps the default byte limit and sets the other two limits low, so the case that never
    // answers ends quickly.
    const DownloadLimits patience{1, 2, DownloadLimits{}.maxBytes};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotServer server(c.response, true, c.answerAfter);
        // The fourth argument replaces the download step, so these limits apply instead of the
        // defaults.
        const RatesUpdateResult updated = UpdateCurrencyRates(
            settings_, EcbFeed(server.Url("/eurofxref-daily.xml")), kNow,
            [&](const std::string& url) { return DownloadToCacheFile(url, patience); });
        ASSERT_FALSE(updated);
        EXPECT_EQ(updated.GetCause(), c.cause);
        // After any failure, the store, last-update time and cache are exactly as before.
        EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"USD"});
        EXPECT_EQ(Rate(u"USD"), u"0.70");
        EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kEarlier);
        EXPECT_TRUE(fs::is_empty(UserCacheFolder()));
    }
}

TEST(EcbFeedTest, ReadsCubesWhateverTheirPrefixAndSkipsUnusableQuotes) {
    // Cubes are matched whatever their namespace prefix. The four-letter code, the comma rate and
    // the cube without a currency are dropped, while an extra attribute is ignored.
    const auto lines = ReadEcbFeed(
        "<e:Envelope xmlns:e='urn:e' xmlns:x='urn:x'><x:Cube><x:Cube currency='CHF' rate='0.94'/>"
        "<Cube currency='EURO' rate='1'/><Cube currency='SEK' rate='11,03'/>"
        "<Cube rate='2'/><Cube currency='NOK' rate='11.6445' extra='1'/>"
        "<Cube currency='CHF' rate='0.95'/></x:Cube></e:Envelope>");
    ASSERT_TRUE(lines);
    std::vector<std::u16string> codes;
    for (const RateLine& line : *lines)
        codes.push_back(line.code);
    // Without a dollar quote the dollar's currencies are left as they are.
    EXPECT_EQ(codes, (std::vector<std::u16string>{u"CHF", u"NOK", u"XOF", u"XAF", u"XPF", u"BGN",
                                                  u"BAM", u"CVE", u"KMF", u"STN"}));
    // CHF keeps the first position, but its rate is that of the later quote.
    EXPECT_EQ(lines->front().rate, Inverse(0.95)) << "a later quote of a code wins";
}

// What a store holds of an update: every currency's text, the rates' day and
// source, and the time of the update.
std::map<std::u16string, std::u16string> StoredUpdate(const fs::path& file) {
    // Opens its own store on the file, so the result shows what was written to disk, not what is
    // held in memory.
    Registry hive(file);
    SettingsStore settings(hive);
    std::map<std::u16string, std::u16string> values;
    for (const std::u16string& code : settings.ValueNames(stored::kCurrencies))
        values[code] = settings.ReadString(stored::kCurrencies, code);
    // The parenthesised keys cannot clash with currency codes, so two snapshots compare as a
    // single map.
    values[u"(date)"] = settings.Read(stored::RatesDate());
    values[u"(source)"] = settings.Read(stored::RatesSource());
    const auto last = ReadLastCurrencyUpdate(settings);
    values[u"(last)"] = last ? FromUtf8(std::to_string(*last)) : u"none";
    return values;
}

std::string QuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // sqlite3_finalize and sqlite3_close both accept null, so these run whether or not the
        // open or prepare step worked.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

// An update killed at any moment (kill -9, a power cut of the process) leaves
// the store with the rates of the update before it or of itself, whole, and
// sound: a child process updates from two answers in turn until it is killed,
// twenty times for each source.
TEST(KilledRatesUpdateTest, LeavesTheOldRatesOrTheNewOnesWhole) {
    test::TempFolder folder;
    struct Source {
        const char* what;
        RatesSource::Kind kind;
        std::string answers[2];
    };
    // Builds a feed with one day and three quotes, so the two answers differ in every rate and in
    // their day.
    const auto feed = [](const char* day, const char* usd, const char* gbp, const char* jpy) {
        return "<Envelope><Cube><Cube time='"s + day + "'><Cube currency='USD' rate='" + usd +
               "'/><Cube currency='GBP' rate='" + gbp + "'/><Cube currency='JPY' rate='" + jpy +
               "'/></Cube></Cube></Envelope>";
    };
    const Source sources[] = {
        {"the central bank's feed",
         RatesSource::Kind::EcbDailyFeed,
         {feed("2026-12-10", "1.05", "0.83", "160.5"), feed("2026-12-11", "1.07", "0.85", "158")}},
        {"the maker's rates file",
         RatesSource::Kind::MakersRatesFile,
         {"USD;0.95\nGBP;1.2\nJPY;0.0062\nCHF;1.05\n", "USD;0.93\nGBP;1.18\nJPY;0.0064\n"}},
    };
    // Each answer is paired with its own update time, so the last-update value shows which answer
    // was applied last.
    constexpr int64_t kTimes[] = {kEarlier, kNow};
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayMs(1, 40);
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        const RatesSource from{source.kind, "http://rates.invalid/cvf/CurrenciesUpdate.cvf"};
        // The download is the answer's bytes in a file: the store is what is at stake.
        const auto answer = [&](int which) {
            // Captures by reference with which by value. The file name carries the process id, so
            // the parent and child never write the same file.
            return [&, which](const std::string&) -> Expected<fs::path, DownloadFailure> {
                fs::path cacheFile = folder / ("answer-" + std::to_string(::getpid()));
                std::ofstream(cacheFile, std::ios::binary) << source.answers[which];
                return cacheFile;
            };
        };
        // The states the store may be in: after the first answer, and after the
        // second over it (a code only the first names keeps its rate).
        std::map<std::u16string, std::u16string> expected[2];
        // A separate store receives the first answer and then the second on top of it, giving the
        // only two states the killed store may show.
        const fs::path reference = folder / "reference.db";
        fs::remove(reference);
        for (int which : {0, 1}) {
            {
                Registry hive(reference);
                SettingsStore settings(hive);
                ASSERT_TRUE(UpdateCurrencyRates(settings, from, kTimes[which], answer(which)));
            }
            expected[which] = StoredUpdate(reference);
        }
        // If the two states were equal, the check below could not tell a torn update from a whole
        // one.
        ASSERT_NE(expected[0], expected[1]);

        const fs::path file = folder / "user.db";
        fs::remove(file);
        {
            Registry hive(file);
            SettingsStore settings(hive);
            // The store under test starts in the first answer's state, the one the child leaves
            // after each even-numbered update.
            ASSERT_TRUE(UpdateCurrencyRates(settings, from, kTimes[0], answer(0)));
        }
        for (int round = 0; round < 20; ++round) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Registry hive(file);
                SettingsStore settings(hive);
                // The child alternates the answers forever and never returns; only the SIGKILL
                // below ends it.
                for (int update = 1;; ++update)
                    (void)UpdateCurrencyRates(settings, from, kTimes[update % 2],
                                              answer(update % 2));
            }
            // A random delay of 1 to 40 ms makes the kill land at different points of an update.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            ASSERT_EQ(kill(child, SIGKILL), 0);
            int status = 0;
            // Reap the child before reading the file, so the file is no longer being written.
            ASSERT_EQ(waitpid(child, &status, 0), child);

            // quick_check must find the file sound, and its contents must equal one of the two
            // reference states exactly.
            EXPECT_EQ(QuickCheck(file), "ok") << "round " << round;
            const auto found = StoredUpdate(file);
            EXPECT_TRUE(found == expected[0] || found == expected[1])
                << "round " << round << ": " << found.size() << " values, last "
                << ToUtf8(found.at(u"(last)"));
        }
    }
}

} // namespace
} // namespace kvx
