#include "currencies/RatesUpdate.h"

#include "currencies/CurrencyRates.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace std::string_literals;

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::BoundSocket;
using test::OneShotServer;
using test::Response;

constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kEarlier = 1'600'000'000;

class RatesUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        fs::remove_all(UserCacheFolder());
    }
    void TearDown() override { ::unsetenv("KVX_SERVER_URL"); }

    // Serves `body` as the rates file and runs the update against that server.
    bool UpdateFrom(const std::string& body) {
        OneShotServer server(Response("200 OK", body));
        ::setenv("KVX_SERVER_URL", server.address().c_str(), 1);
        const bool updated = UpdateCurrencyRates(settings_, RatesFileUrl(), kNow);
        EXPECT_TRUE(server.request().starts_with("GET /cvf/CurrenciesUpdate.cvf HTTP/1.1\r\n"));
        return updated;
    }
    std::u16string Rate(std::u16string_view code) const {
        return settings_.ReadString(stored::kCurrencies, code);
    }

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
    const Case cases[] = {
        {"no stored value", std::nullopt, "USD;0.75\n", u"0.75"},
        {"manual rate kept", u"-0.80", "USD;0.75\n", u"-0.80"},
        {"old rate replaced", u"0.70", "USD;0.75\n", u"0.75"},
        {"empty value replaced", u"", "USD;0.75\n", u"0.75"},
        {"separators skipped", std::nullopt, ";USD;;0.75\n", u"0.75"},
        {"third token ignored", std::nullopt, "USD;0.75;x\r\n", u"0.75"},
        {"last line without end", u"0.70", "EUR;1\nUSD;0.75", u"0.75"},
        {"rate stored as text", std::nullopt, "USD;abc\n", u"abc"},
        {"later line wins", std::nullopt, "USD;0.75\nUSD;0.76\n", u"0.76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.DeleteValue(stored::kCurrencies, u"USD");
        if (c.stored)
            settings_.WriteString(stored::kCurrencies, u"USD", *c.stored);
        ASSERT_TRUE(UpdateFrom(c.file));
        EXPECT_EQ(Rate(u"USD"), c.expected);
        EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kNow);
        EXPECT_FALSE(fs::exists(UserCacheFolder() / "CurrenciesUpdate.cvf"));
    }
}

TEST_F(RatesUpdateTest, BaseCurrencyAndCodesWithoutUnitsAreStoredLikeAnyOther) {
    ASSERT_TRUE(UpdateFrom("EUR;1\nXYZW1234;2.5\n"));
    EXPECT_EQ(Rate(u"EUR"), u"1");
    EXPECT_EQ(Rate(u"XYZW1234"), u"2.5");
}

TEST_F(RatesUpdateTest, FileOfUnusableLinesStillCountsAsAnUpdate) {
    ASSERT_TRUE(UpdateFrom("USD\n\n;;\nUSD;\r\n;\n"));
    EXPECT_TRUE(settings_.ValueNames(stored::kCurrencies).empty());
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kNow);
}

TEST_F(RatesUpdateTest, FailedDownloadChangesNothing) {
    uint16_t port = 0;
    const int refusing = BoundSocket(port); // bound, never listening
    ASSERT_GE(refusing, 0);
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.70");
    WriteLastCurrencyUpdate(settings_, kEarlier);

    {
        OneShotServer server(Response("404 Not Found", "USD;0.75\n"));
        EXPECT_FALSE(UpdateCurrencyRates(settings_, server.address() + "/cvf/x.cvf", kNow));
    }
    EXPECT_FALSE(UpdateCurrencyRates(
        settings_, "http://127.0.0.1:" + std::to_string(port) + "/cvf/x.cvf", kNow));
    ::close(refusing);

    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"USD"});
    EXPECT_EQ(Rate(u"USD"), u"0.70");
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), kEarlier);
}

TEST(RateLinesTest, ReadsPiecesOfAtMost511BytesInTheWindows1252CodePage) {
    // A rate line after 600 bytes of one physical line: the rest of that line
    // from byte 511 on is a piece of its own.
    const std::string longLine = std::string(511, 'A') + "CHF;0.9\n";
    const std::string file = "GBP;\x80\xE9\x9F\r\n" + longLine + "JPY;0.006\0junk;1\n"s;
    const auto lines = ReadRateLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].code, u"GBP");
    EXPECT_EQ(lines[0].rate, u"\u20AC\u00E9\u0178");
    EXPECT_EQ(lines[1].code, u"CHF");
    EXPECT_EQ(lines[1].rate, u"0.9");
    EXPECT_EQ(lines[2].code, u"JPY");
    EXPECT_EQ(lines[2].rate, u"0.006");
}

TEST(RateLinesTest, UndefinedCodePageBytesKeepTheirValue) {
    EXPECT_EQ(DecodeWindows1252("\x81\x8D\x8F\x90\x9D\xFF"),
              u"\u0081\u008D\u008F\u0090\u009D\u00FF");
}

TEST_F(RatesUpdateTest, LastUpdateIsEightLittleEndianBytes) {
    WriteLastCurrencyUpdate(settings_, 0x0102030405060708);
    EXPECT_EQ(settings_.ReadBinary(stored::kSettings, stored::kLastCurrencyUpdate),
              (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    WriteLastCurrencyUpdate(settings_, -2);
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), -2);

    settings_.WriteBinary(stored::kSettings, stored::kLastCurrencyUpdate, {1, 2, 3, 4});
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), std::nullopt);
}

TEST_F(RatesUpdateTest, ServerAddressFollowsTheEnvironment) {
    ::unsetenv("KVX_SERVER_URL");
    EXPECT_EQ(RatesFileUrl(), "http://www.tervaluna.example/cvf/CurrenciesUpdate.cvf");
    ::setenv("KVX_SERVER_URL", "http://127.0.0.1:8080/", 1);
    EXPECT_EQ(RatesFileUrl(), "http://127.0.0.1:8080/cvf/CurrenciesUpdate.cvf");
}

} // namespace
} // namespace kvx
