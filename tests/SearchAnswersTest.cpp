/*
 * Answers typed requests against a small catalogue written into a temporary program folder: a
 * definitions file whose lines give a rubric, a unit name and two formulas in $, and a
 * tab-separated file of symbols. The fixture builds a ConversionSession over these files and a
 * settings store. AnswerRequest turns text into an answer through the UnitNames of the session's
 * catalogue, and AnswerLine or DescribeRequest format that answer. FindSearchRequests lists either
 * a whole request or targets for a bare quantity, and a separate test runs a SearchSession against
 * a store that does not exist yet.
 */
#include "search/SearchAnswers.h"

#include "platform/Registry.h"
#include "platform/Text.h"
#include "search/SearchSession.h"
#include "session/RequestAnswer.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kvx {
namespace {

using test::WriteUtf16File;

// Lengths with symbols, a temperature, and a length whose name is too long for
// any answer line.
class SearchAnswersTest : public testing::Test {
protected:
    // The files are written after session_ is constructed but before Rebuild, which is expected to
    // report no error. The 250-character unit name later makes one answer line too long.
    SearchAnswersTest() {
        std::filesystem::create_directories(program_);
        WriteUtf16File(program_ / "Units.dat",
                       u"LEN;Metre;$;$\n"
                       u"LEN;Foot;$/0.3048;$*0.3048\n"
                       u"LEN;Inch;$/0.0254;$*0.0254\n"
                       u"LEN;Centimetre;$*100;$/100\n"
                       u"LEN;" +
                           std::u16string(250, u'L') +
                           u";$;$\n"
                           u"TMP;Kelvin;$;$\n"
                           u"TMP;Degree Celsius;$-273.15;$+273.15\n"
                           u"TMP;Degree Fahrenheit;$-273.15*1.8+32;$-32/1.8+273.15\n"
                           u"MAS;Kilogram;$;$\n");
        // The file is opened in binary so the newlines are written as they stand. Its columns are
        // rubric, unit index, formula and symbol.
        std::ofstream symbols(program_ / "unit-symbols.tsv", std::ios::binary);
        symbols << "LEN\t0\t$\tm\nLEN\t1\t$/0.3048\tft\nLEN\t2\t$/0.0254\tin\n"
                   "LEN\t3\t$*100\tcm\nLEN\t4\t$\tlong\nTMP\t0\t$\tK\n"
                   "TMP\t1\t$-273.15\t°C\nTMP\t2\t$-273.15*1.8+32\t°F\nMAS\t0\t$\tkg\n";
        symbols.close();
        EXPECT_EQ(session_.Rebuild(), std::nullopt);
    }

    UnitNames Names() const { return UnitNames(session_.Catalogue()); }

    std::optional<std::u16string> Line(std::u16string_view text) const {
        const auto answer = AnswerRequest(session_, Names(), text);
        if (!answer)
            return std::nullopt;
        return AnswerLine(session_.Catalogue(), *answer);
    }

    test::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    // The text lookup names only the definitions file and the rubric id kRubricTextBase + 1, which
    // answer lines show after the dash; every other id gets an empty text.
    ConversionSession session_{settings_,
                               [](uint16_t id) {
                                   if (id == kDefinitionsFileTextId)
                                       return std::u16string(u"Units.dat");
                                   return id == kRubricTextBase + 1 ? std::u16string(u"Length")
                                                                    : std::u16string();
                               },
                               program_.native() + "/"};
};

TEST_F(SearchAnswersTest, ARequestIsAnsweredInTheRubricsStoredFormatAndNoRequestIsNot) {
    struct Case {
        std::u16string_view text;
        std::optional<std::u16string> line;
    };
    // Worked numbers: 12 × 0.3048 = 3.6576 m. For 5 ft 3 in, 5 + 3/12 = 5.25 ft, which is 1.6002 m
    // or 160.02 cm. For 170 cm, 170 / 2.54 = 66.9291339 in, which is 5 ft and 6.9291339 in. The
    // order in+ft is not answered.
    const Case cases[] = {
        {u"12 ft in m", u"12 ft \u2192 3.6576 m \u2014 Length"},
        {u"5 ft 3 in cm", u"5.25 ft \u2192 160.02 cm \u2014 Length"},
        // A target of several parts is answered in its parts.
        {u"170 cm ft+in", u"170 cm \u2192 5 ft 6.9291339 in \u2014 Length"},
        {u"170 cm in+ft", std::nullopt},
        {u"12", std::nullopt},
        {u"hello world", std::nullopt},
        {u"12 ft in kg", std::nullopt},
        // No finite result is no answer.
        {u"1e999 ft in m", std::nullopt},
        // Longer than a request may be, however it would read.
        {u"12 ft in m" + std::u16string(300, u' '), std::nullopt},
        // An answer line longer than one may be.
        {u"1 m in long", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.text), c.line) << ToUtf8(c.text);

    // A stored precision of 3 for LEN gives three significant digits, so 3.6576 becomes 3.66.
    settings_.Write(stored::Precision(u"LEN"), 3);
    EXPECT_EQ(AnswerRequest(session_, Names(), u"12 ft in m")->value, u"3.66");
    EXPECT_EQ(
        DescribeRequest(session_.Catalogue(), *AnswerRequest(session_, Names(), u"12 ft in m")),
        u"12 Foot (ft) \u2192 Metre (m) \u2014 Length");
}

TEST_F(SearchAnswersTest, AQuantityWithoutATargetStandsForItsRubricsCommonTargetsButItsOwnUnit) {
    // The fourth argument asks for targets of a bare quantity and the fifth caps how many are
    // listed. The quantity's own unit is not among the targets, as °C is missing for 20 °C.
    const auto listed = [&](std::u16string_view text) {
        return FindSearchRequests(Names(), StoredFormats(session_), text, true, 5);
    };
    const SearchRequests celsius = listed(u"20 °C");
    EXPECT_FALSE(celsius.whole);
    EXPECT_EQ(celsius.requests, (std::vector<std::u16string>{u"20 °C °F", u"20 °C K"}));
    EXPECT_EQ(listed(u"5 ft 3 in").requests,
              (std::vector<std::u16string>{u"5 ft 3 in m", u"5 ft 3 in cm", u"5 ft 3 in in"}));
    EXPECT_EQ(
        FindSearchRequests(Names(), StoredFormats(session_), u"5 ft 3 in", true, 2).requests.size(),
        2u);

    const SearchRequests whole = listed(u"12 ft in m");
    EXPECT_TRUE(whole.whole);
    EXPECT_EQ(whole.requests, std::vector<std::u16string>{u"12 ft in m"});
    // GNOME Shell's search lists no targets of its own.
    EXPECT_TRUE(
        FindSearchRequests(Names(), StoredFormats(session_), u"20 °C", false, 5).requests.empty());
    for (const std::u16string_view nothing : {u"12", u"°C", u"ft 12", u"", u"12 zz"})
        EXPECT_TRUE(listed(nothing).requests.empty()) << ToUtf8(nothing);
}

// The service's session reads a store that does not exist yet without creating
// it, and follows the store when the window or kvx changes it.
TEST(SearchSessionTest, FollowsTheSettingsStoreWithoutEverCreatingIt) {
    test::TempFolder folder;
    const std::filesystem::path program = folder / "program";
    std::filesystem::create_directories(program);
    WriteUtf16File(program / "KVX Divaderar English.dat",
                   u"LEN;Metre;$;$\nLEN;Foot;$/0.3048;$*0.3048\n");
    const std::filesystem::path store = folder / "user.sqlite";
    SearchSession search(program.native() + "/", store);
    const auto value = [&] {
        // Current() may give no session, and the lambda then returns (none).
        const ConversionSession* session = search.Current();
        const auto answer =
            session ? AnswerRequest(*session, search.Names(), u"12 Foot Metre") : std::nullopt;
        return answer ? answer->value : u"(none)";
    };
    EXPECT_EQ(value(), u"3.6576");
    EXPECT_FALSE(std::filesystem::exists(store));
    {
        Registry hive(store);
        SettingsStore settings(hive);
        ASSERT_TRUE(settings.Write(stored::Precision(u"LEN"), 3));
    }
    EXPECT_EQ(value(), u"3.66");
}

} // namespace
} // namespace kvx
