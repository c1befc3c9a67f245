/*
 * Tests the reading of official exchange rates and their storage. The IMF's tab-separated five-day
 * table and the UN's XML of operational rates are each parsed into quotes per code. UN dollar
 * quotes are crossed into euros through a given dollar rate, and MergeByPrecedence keeps one
 * source per code. The fixture class then runs UpdateCurrencyRates end to end with a settings
 * store on a registry file in a temporary folder. Its download function writes fixture bodies into
 * that folder, and the test checks each stored rate's source, day and value.
 */
#include "currencies/OfficialRates.h"

#include "currencies/CurrencyRates.h"
#include "currencies/ImfRates.h"
#include "currencies/RatesUpdate.h"
#include "currencies/UnRates.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <charconv>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace kvx {
namespace {

namespace fs = std::filesystem;

// Reads a whole fixture file as bytes from the currencies folder under the test data directory set
// at build time.
std::string Fixture(const char* name) {
    return test::ReadBytes(fs::path(KVX_TEST_DATA_DIR) / "currencies" / name);
}

// Linear search that returns the first quote with a matching code, or nullptr when there is none;
// the tests use nullptr to prove that a code was left out.
const QuotedRate* Find(const std::vector<QuotedRate>& rates, std::string_view code) {
    for (const QuotedRate& rate : rates) {
        if (rate.code == code)
            return &rate;
    }
    return nullptr;
}

// Parses stored rate text to its number; value() on the result makes text that does not parse fail
// the test instead of giving a default.
double Value(std::u16string_view text) {
    return ReadRateNumber(text).value().value;
}

// --- The IMF's five days

TEST(ImfRatesTest, EachCurrencyTakesItsNewestDayWithTheEurosOfThatColumn) {
    // The newest column is not posted yet, the yuan's row is empty, the
    // Australian dollar and the Omani rial (its name in capitals) start a day later.
    const auto rates = ReadImfRates(Fixture("imf-rms-five.tsv"));
    // ASSERT rather than EXPECT, because the loop below dereferences the result.
    ASSERT_TRUE(rates);
    struct Case {
        std::string_view code;
        double sdrs;
        double euroSdrs;
        std::string_view date;
    };
    // Each euro value is the currency's SDRs divided by the euro's SDRs from the same day's
    // column: KWD on 2023-10-05 gives 2.4702 / 0.803441, while AUD and OMR, whose newest value is
    // of 2023-10-04, divide by that day's 0.80173.
    const Case cases[] = {
        {"KWD", 2.4702, 0.803441, "2023-10-05"},  {"USD", 0.763292, 0.803441, "2023-10-05"},
        {"AUD", 0.48637, 0.80173, "2023-10-04"},  {"OMR", 1.9864, 0.80173, "2023-10-04"},
        {"JPY", 0.00513, 0.803441, "2023-10-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code));
        const QuotedRate* rate = Find(*rates, c.code);
        ASSERT_NE(rate, nullptr);
        // Exact equality holds only if the reader does the same single division, sdrs / euroSdrs,
        // with no other rounding step.
        EXPECT_EQ(rate->euros, c.sdrs / c.euroSdrs);
        EXPECT_EQ(rate->date, c.date);
    }
    // No rate for the empty row, the unknown name or the euro itself.
    EXPECT_EQ(Find(*rates, "CNY"), nullptr);
    EXPECT_EQ(Find(*rates, "EUR"), nullptr);
    // Seven rates in all: the five checked above and two more from the fixture.
    EXPECT_EQ(rates->size(), 7u);
}

TEST(ImfRatesTest, AnswersThatAreNotTheWholeFirstTableGiveNothing) {
    const std::string file = Fixture("imf-rms-five.tsv");
    // Offsets into the good fixture let each case cut or damage it at a known place: before the
    // second table's heading, at the start of the Kuwaiti row, or 20 bytes into it.
    const size_t secondTable = file.find("Currency units per SDR(3)");
    const size_t kuwait = file.find("Kuwaiti dinar");
    std::string badCell = file;
    // 12 is the length of the number replaced, so the decimal comma takes its place without
    // shifting the rest of the row.
    badCell.replace(file.find("0.0051300000"), 12, "0,0051300000");
    std::string noEuro = file;
    // Four characters turn the Euro label into Eura, so the table has no euro row to divide by.
    noEuro.replace(file.find("Euro\t"), 4, "Eura");
    const std::pair<const char*, std::string> cases[] = {
        {"request rejected page", Fixture("imf-request-rejected.html")},
        {"empty body", ""},
        {"cut inside a row", file.substr(0, kuwait + 20)},
        {"cut at a line end", file.substr(0, kuwait)},
        {"cut before the second table", file.substr(0, secondTable)},
        {"a cell that is no number", badCell},
        {"no euro", noEuro},
        {"second table only", file.substr(secondTable)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Each damaged answer must give no result at all, not a partial list of rates.
        EXPECT_FALSE(ReadImfRates(text));
    }
}

TEST(ImfRatesTest, AcceptsUnpaddedDaysAndBareLineFeeds) {
    // The days have no leading zero, lines end in a bare line feed and the dollar's name is in
    // mixed case; its newest column holds NA, so its only rate is of the day before.
    const std::string text = "SDRs per Currency unit and Currency units per SDR (1)\n"
                             "last five days\nSDRs per Currency unit (2)\n\n"
                             "Currency\tMarch 3, 2026\tMarch 2, 2026\n"
                             "Euro\t0.8476910000\t0.8470000000\n"
                             "u.s. DOLLAR\tNA\t0.7300000000\n"
                             "\nCurrency units per SDR(3)";
    const auto rates = ReadImfRates(text);
    ASSERT_TRUE(rates);
    ASSERT_EQ(rates->size(), 1u);
    // March 2 comes out as the zero-padded ISO day.
    EXPECT_EQ(rates->front().date, "2026-03-02");
    // 0.73 / 0.847 takes the euro from the same March 2 column as the dollar, not from the newer
    // 0.847691.
    EXPECT_EQ(rates->front().euros, 0.73 / 0.847);
}

// --- The UN's operational rates

TEST(UnRatesTest, OneQuotePerCodeOfItsNewestDay) {
    const auto quotes = ReadUnRates(Fixture("un-operational-rates.xml"));
    ASSERT_TRUE(quotes);
    // emplace fails on a second quote for the same code, so the EXPECT in the loop catches any
    // duplicate.
    std::map<std::string, std::pair<double, std::string>> byCode;
    for (const UnQuote& quote : *quotes)
        EXPECT_TRUE(byCode.emplace(quote.code, std::pair{quote.perDollar, quote.date}).second)
            << quote.code;
    // ARS was revised in mid-month; PKR's later row is of an older day.
    EXPECT_EQ(byCode.at("ARS"), (std::pair{1560.0, std::string("2026-10-15")}));
    EXPECT_EQ(byCode.at("PKR"), (std::pair{277.0, std::string("2026-10-01")}));
    EXPECT_EQ(byCode.at("BDT"), (std::pair{122.465, std::string("2026-10-01")}));
    EXPECT_EQ(byCode.at("XOF").first, 578.394);
    // Nine distinct codes, each counted once.
    EXPECT_EQ(byCode.size(), 9u);
}

TEST(UnRatesTest, AnswersThatCannotBeReadWholeGiveNothing) {
    const std::string file = Fixture("un-operational-rates.xml");
    std::string badRate = file;
    // 16 is the length of the whole rate element, so it is swapped for one with a decimal comma.
    badRate.replace(badRate.find("<rate>277</rate>"), 16, "<rate>2,77</rate>");
    std::string badDay = file;
    // 11 characters replace the day in its text form with an ISO day, which the reader must
    // refuse.
    badDay.replace(badDay.find("01 Oct 2026"), 11, "2026-10-01");
    std::string zero = file;
    // A rate of zero must also refuse the whole answer, not drop only that row.
    zero.replace(zero.find("<rate>277</rate>"), 16, "<rate>0.0</rate>");
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", file.substr(0, file.size() / 2)},
        {"html page", Fixture("imf-request-rejected.html")},
        {"empty", ""},
        {"another root", "<Envelope><UN_OPERATIONAL_RATES><f_curr_code>BDT</f_curr_code>"
                         "<eff_date>01 Oct 2026</eff_date><rate>1</rate>"
                         "</UN_OPERATIONAL_RATES></Envelope>"},
        {"document type", "<!DOCTYPE UN_OPERATIONAL_RATES_DATASET [<!ENTITY a 'x'>]>"
                          "<UN_OPERATIONAL_RATES_DATASET/>"},
        {"no records", "<UN_OPERATIONAL_RATES_DATASET></UN_OPERATIONAL_RATES_DATASET>"},
        {"unreadable rate", badRate},
        {"unreadable day", badDay},
        {"rate of zero", zero},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadUnRates(text));
    }
}

TEST(UnRatesTest, CrossedThroughTheDollarAUnitConvertsToDollarsAtTheUnRate) {
    const double dollarEuros = 1 / 1.1708; // an ECB quote of the dollar
    const auto rates =
        UnRatesInEuros({{"BDT", 122.465, "2026-10-01"}, {"VND", 25969, "2026-10-01"}}, dollarEuros);
    ASSERT_EQ(rates.size(), 2u);
    // As the catalogue converts: into euros with the unit's rate, out of them with the dollar's.
    EXPECT_DOUBLE_EQ(rates[0].euros / dollarEuros, 1 / 122.465);
    EXPECT_DOUBLE_EQ(rates[1].euros / dollarEuros, 1 / 25969.0);
    EXPECT_EQ(rates[0].date, "2026-10-01");
    // A quote and a dollar each in range may cross to a rate out of it, above
    // or below: that rate is left out.
    for (const auto& [dollar, outOfRange] : {std::pair{10.0, 2e-9}, std::pair{1e-3, 9e8}}) {
        const auto crossed = UnRatesInEuros(
            {{"BDT", outOfRange, "2026-10-01"}, {"VND", 25969, "2026-10-01"}}, dollar);
        ASSERT_EQ(crossed.size(), 1u);
        EXPECT_EQ(crossed[0].code, "VND");
    }
}

// --- Precedence

TEST(MergeByPrecedenceTest, TheFirstSourceThatQuotesACodeWinsUnlessAFailedOneHeldIt) {
    // The order of the list is the precedence: peg, then ECB, then IMF, then UN.
    const std::vector<SourceAnswer> answers = {
        {"peg", std::vector<QuotedRate>{{"XOF", 0.0015, "2026-12-13"}}},
        {"ECB", std::nullopt}, // failed this time
        {"IMF", std::vector<QuotedRate>{{"JPY", 0.0055, "2026-12-10"},
                                        {"KWD", 2.8, "2026-12-10"},
                                        {"XOF", 0.002, "2026-12-10"}}},
        {"UN", std::vector<QuotedRate>{{"KWD", 2.7, "2026-10-01"},
                                       {"BDT", 0.007, "2026-10-01"},
                                       {"GBP", 1.1, "2026-10-01"}}},
    };
    // JPY and GBP were the ECB's; KWD was the UN's last time.
    const std::map<std::string, std::string> stored = {
        {"JPY", "ECB"}, {"GBP", "ECB"}, {"KWD", "UN"}};
    std::map<std::u16string, std::string> sourceOf;
    for (const RateToStore& rate : MergeByPrecedence(answers, stored))
        sourceOf[rate.code] = rate.source;
    // XOF goes to the peg over the IMF. JPY and GBP are absent because the failed ECB held them.
    // KWD goes to the IMF although the UN held it, since the UN answered and the IMF comes first.
    // BDT, quoted only by the UN, is the UN's.
    const std::map<std::u16string, std::string> expected = {
        {u"XOF", "peg"}, {u"KWD", "IMF"}, {u"BDT", "UN"}};
    EXPECT_EQ(sourceOf, expected);
}

// --- The whole update, from fixtures instead of servers

class OfficialUpdateTest : public testing::Test {
protected:
    static constexpr int64_t kNow = 1'797'120'000; // 2026-12-13

    // Serves each address from `bodies`; an address without a body fails.
    DownloadFunction Serving(std::map<std::string, std::string> bodies) {
        // Captures this and a copy of bodies; each served body goes to a new numbered file in the
        // temporary folder, so downloads never overwrite one another.
        return [this, bodies](const std::string& url) -> Expected<fs::path, DownloadFailure> {
            const auto body = bodies.find(url);
            if (body == bodies.end())
                return Failed(DownloadFailure::NoConnection);
            fs::path cacheFile = folder_ / ("download-" + std::to_string(downloads_++));
            std::ofstream(cacheFile, std::ios::binary) << body->second;
            return cacheFile;
        };
    }
    // The feed kind, then the ECB, IMF and UN addresses that match the keys given to Serving.
    static RatesSource Sources() { return {RatesSource::Kind::EcbDailyFeed, "ecb", "imf", "un"}; }
    std::u16string Read(const stored::Value<std::u16string>& value) const {
        return settings_.Read(value);
    }

    test::TempFolder folder_;
    // Members are built in declaration order, so the registry file and the store on it are created
    // inside folder_.
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    // Counter that gives each download file its own name.
    int downloads_ = 0;
    const std::string ecb_ = Fixture("eurofxref-daily.xml");
    const std::string imf_ = Fixture("imf-rms-five.tsv");
    const std::string un_ = Fixture("un-operational-rates.xml");
};

TEST_F(OfficialUpdateTest, StoresEachRateWithItsOwnSourceAndDay) {
    const RatesUpdateResult updated = UpdateCurrencyRates(
        settings_, Sources(), kNow, Serving({{"ecb", ecb_}, {"imf", imf_}, {"un", un_}}));
    ASSERT_TRUE(updated);
    struct Case {
        std::u16string_view code;
        std::string_view source;
    };
    for (const auto& [code, source] :
         {Case{u"USD", "ECB"}, Case{u"KWD", "IMF"}, Case{u"BDT", "UN"}, Case{u"XOF", "peg"},
          Case{u"SAR", "peg"}, Case{u"ARS", "UN"}}) {
        SCOPED_TRACE(ToUtf8(code));
        EXPECT_EQ(ToUtf8(Read(stored::RateSource(code))), source);
    }
    EXPECT_EQ(ToUtf8(Read(stored::RateDate(u"ARS"))), "2026-10-15");
    // KWD keeps the IMF's own day, not the day of the update.
    EXPECT_EQ(ToUtf8(Read(stored::RateDate(u"KWD"))), "2023-10-05");
    // 1 BDT is the UN's fraction of the ECB's dollar.
    EXPECT_DOUBLE_EQ(Value(Read(stored::CurrencyRate(u"BDT"))) /
                         Value(Read(stored::CurrencyRate(u"USD"))),
                     1 / 122.465);
    const std::vector<SourceOutcome>& outcomes = updated.sources;
    ASSERT_EQ(outcomes.size(), 3u);
    // One outcome per source, in the order ECB, IMF, UN.
    EXPECT_EQ(outcomes[2].source, "UN");
    // AFN, ARS, BDT, CDF and PKR: the UN's euro is the base, its dollar the
    // ECB's, its KWD the IMF's and its XOF the peg's.
    EXPECT_EQ(outcomes[2].rates, 5u);
    // The UN outcome's day matches ARS's revised day of 2026-10-15.
    EXPECT_EQ(outcomes[2].date, "2026-10-15");
}

TEST_F(OfficialUpdateTest, AFailingSourceKeepsItsRatesAndTheOthersAreStored) {
    // A full first update gives every source rates to keep when it later fails.
    ASSERT_TRUE(UpdateCurrencyRates(settings_, Sources(), kNow,
                                    Serving({{"ecb", ecb_}, {"imf", imf_}, {"un", un_}})));
    const std::u16string jpy = Read(stored::CurrencyRate(u"JPY"));
    const std::u16string bdt = Read(stored::CurrencyRate(u"BDT"));
    // The ECB answers with a portal's page, the IMF cannot be reached, the UN answers.
    std::string newer = un_;
    // Seven characters change BDT's UN rate from 122.465 to 125.000, so a changed stored rate
    // shows that the UN answer was taken.
    newer.replace(newer.find("122.465"), 7, "125.000");
    const RatesUpdateResult partial =
        UpdateCurrencyRates(settings_, Sources(), kNow + 86400,
                            Serving({{"ecb", "<html>portal</html>"}, {"un", newer}}));
    // The result is false and carries UnusableAnswer, the ECB's failure, although the UN's rates
    // are still stored below.
    ASSERT_FALSE(partial);
    EXPECT_EQ(partial.GetCause(), RatesUpdateFailure::UnusableAnswer);
    const std::vector<SourceOutcome>& outcomes = partial.sources;
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].failure, RatesUpdateFailure::UnusableAnswer);
    EXPECT_EQ(outcomes[1].failure, RatesUpdateFailure::NoConnection);
    EXPECT_EQ(outcomes[2].failure, std::nullopt);
    // JPY stays the ECB's although the UN quotes it; BDT moved.
    EXPECT_EQ(Read(stored::CurrencyRate(u"JPY")), jpy);
    EXPECT_EQ(ToUtf8(Read(stored::RateSource(u"JPY"))), "ECB");
    EXPECT_NE(Read(stored::CurrencyRate(u"BDT")), bdt);
    EXPECT_DOUBLE_EQ(Value(Read(stored::CurrencyRate(u"BDT"))) /
                         Value(Read(stored::CurrencyRate(u"USD"))),
                     1 / 125.0);
}

TEST_F(OfficialUpdateTest, ARateTypedByHandWinsOverEverySource) {
    // Written as negative numbers, as rates typed by hand are in these tests; the update must
    // leave both unchanged, even XOF, which the peg quotes.
    settings_.Write(stored::CurrencyRate(u"BDT"), u"-0.008");
    settings_.Write(stored::CurrencyRate(u"XOF"), u"-0.0016");
    ASSERT_TRUE(UpdateCurrencyRates(settings_, Sources(), kNow,
                                    Serving({{"ecb", ecb_}, {"imf", imf_}, {"un", un_}})));
    EXPECT_EQ(Read(stored::CurrencyRate(u"BDT")), u"-0.008");
    EXPECT_EQ(Read(stored::CurrencyRate(u"XOF")), u"-0.0016");
}

TEST_F(OfficialUpdateTest, NothingIsStoredWhenNoSourceAnswers) {
    // Only the IMF's address is served, with a page that is not its table; the ECB and UN get no
    // connection.
    EXPECT_FALSE(UpdateCurrencyRates(settings_, Sources(), kNow, Serving({{"imf", "<html/>"}})));
    // No update time is recorded and USD stays empty.
    EXPECT_EQ(ReadLastCurrencyUpdate(settings_), std::nullopt);
    EXPECT_EQ(Read(stored::CurrencyRate(u"USD")), u"");
}

} // namespace
} // namespace kvx
