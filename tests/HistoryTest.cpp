#include "catalogue/UnitCatalogue.h"
#include "history/ConversionMemory.h"
#include "history/HistoryRows.h"
#include "history/RecentConversions.h"
#include "history/UnitKeys.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr int kTemperature = 6;
constexpr int kLength = 1;

struct Shipped {
    std::u16string_view name, fromBase, extra;
};

void Fill(Rubric& rubric, std::initializer_list<Shipped> units) {
    rubric.units.clear();
    for (const Shipped& shipped : units) {
        UnitDef unit;
        unit.SetName(shipped.name);
        unit.SetFromBase(shipped.fromBase);
        unit.SetExtra(shipped.extra);
        rubric.AppendUnit(unit);
    }
}

// Two languages' catalogues: the same formulas in the same places, other names.
UnitCatalogue EnglishCatalogue() {
    UnitCatalogue catalogue;
    catalogue[kTemperature].name = u"Temperature";
    Fill(catalogue[kTemperature], {{u"Kelvin", u"$", u""},
                                   {u"Degree Celsius", u"$-273.15", u""},
                                   {u"Degree Fahrenheit", u"$-273.15*1.8+32", u""}});
    Fill(catalogue[kLength], {{u"Metre", u"$", u""}, {u"Foot", u"$/0.3048", u""}});
    Fill(catalogue[kCurrencyRubric], {{u"Euro", u"$", u"EUR"}, {u"US dollar", u"$/0.91", u"USD"}});
    Fill(catalogue[kCustomRubric], {{u"Smoot", u"$/1.7018", u""}, {u"Beard-second", u"$", u""}});
    return catalogue;
}

UnitCatalogue FrenchCatalogue() {
    UnitCatalogue catalogue = EnglishCatalogue();
    catalogue[kTemperature].name = u"Température";
    catalogue[kTemperature].UnitAt(1).SetName(u"Degré Celsius");
    catalogue[kTemperature].UnitAt(2).SetName(u"Degré Fahrenheit");
    catalogue[kLength].UnitAt(0).SetName(u"Mètre");
    // Another language lists its currencies in another order, and today's rate.
    Fill(catalogue[kCurrencyRubric],
         {{u"Dollar américain", u"$/0.93", u"USD"}, {u"Euro", u"$", u"EUR"}});
    return catalogue;
}

RecentConversion Conversion(std::u16string from, std::u16string to, std::u16string entry = u"1") {
    return {{u"TMP", std::move(from), std::move(to)}, std::move(entry), u"2", u"2026-12-13"};
}

std::vector<std::u16string> EntriesOf(const RecentConversions& recent) {
    std::vector<std::u16string> entries;
    for (const RecentConversion& row : recent.Rows())
        entries.push_back(row.entry);
    return entries;
}

TEST(RecentConversionsTest, ARepeatedPairMovesToTheTopAndTheOldestGoBeyondTheBound) {
    struct Case {
        const char* what;
        std::vector<RecentConversion> recorded;
        std::vector<std::u16string> newestFirst;
    };
    const Case cases[] = {
        {"new pairs stack up",
         {Conversion(u"a", u"b", u"1"), Conversion(u"b", u"a", u"2")},
         {u"2", u"1"}},
        {"a repeat moves up with its new entry",
         {Conversion(u"a", u"b", u"1"), Conversion(u"b", u"c", u"2"), Conversion(u"a", u"b", u"3")},
         {u"3", u"2"}},
        {"the reverse pair is another pair",
         {Conversion(u"a", u"b", u"1"), Conversion(u"b", u"a", u"2"), Conversion(u"a", u"b", u"3")},
         {u"3", u"2"}},
    };
    for (const Case& c : cases) {
        RecentConversions recent;
        for (const RecentConversion& conversion : c.recorded)
            recent.Record(conversion);
        EXPECT_EQ(EntriesOf(recent), c.newestFirst) << c.what;
    }

    RecentConversions recent;
    for (int i = 0; i < 60; ++i)
        recent.Record(Conversion(u"p:" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u":$",
                                 u"b", std::u16string(1, static_cast<char16_t>(u'A' + i))));
    ASSERT_EQ(recent.Rows().size(), kMostRecentConversions);
    EXPECT_EQ(recent.Rows().front().entry, std::u16string(1, u'A' + 59));
    EXPECT_EQ(recent.Rows().back().entry, std::u16string(1, u'A' + 10));
}

TEST(FavouritePairsTest, TogglesKeepTheOrderOfMarkingAndRowsMoveToAnotherPlace) {
    const ConversionPair a{u"TMP", u"p:2:x", u"p:1:y"}, b{u"LEN", u"p:1:x", u"p:0:$"},
        c{u"CNY", u"c:USD", u"c:EUR"};
    FavouritePairs favourites;
    EXPECT_TRUE(favourites.Toggle(a));
    EXPECT_TRUE(favourites.Toggle(b));
    EXPECT_TRUE(favourites.Toggle(c));
    EXPECT_FALSE(favourites.Toggle(b));
    EXPECT_EQ(favourites.Rows(), (std::vector{a, c}));
    EXPECT_TRUE(favourites.Toggle(b));
    EXPECT_EQ(favourites.Rows(), (std::vector{a, c, b}));

    EXPECT_TRUE(favourites.Move(2, 1));
    EXPECT_EQ(favourites.Rows(), (std::vector{a, b, c}));
    EXPECT_TRUE(favourites.Move(0, 1));
    EXPECT_EQ(favourites.Rows(), (std::vector{b, a, c}));
    // Past a row in between, as past a favourite that is not listed.
    EXPECT_TRUE(favourites.Move(2, 0));
    EXPECT_EQ(favourites.Rows(), (std::vector{c, b, a}));
    EXPECT_TRUE(favourites.Move(0, 2));
    EXPECT_EQ(favourites.Rows(), (std::vector{b, a, c}));
    EXPECT_FALSE(favourites.Move(0, 0));
    EXPECT_FALSE(favourites.Move(0, 3));
    EXPECT_FALSE(favourites.Move(7, 1));
    EXPECT_EQ(favourites.Rows(), (std::vector{b, a, c}));
}

TEST(HistoryRowsTest, RowsReadBackAndDamagedOnesReadAsNothing) {
    const RecentConversion conversion{
        {u"TMP", u"p:2:$-273.15*1.8+32", u"p:1:$-273.15"}, u"72", u"22.222222", u"2026-12-13"};
    const auto row = FormatConversionRow(conversion);
    ASSERT_TRUE(row);
    EXPECT_EQ(ParseConversionRow(*row), conversion);
    EXPECT_EQ(ParsePairRow(FormatPairRow(conversion.pair)), conversion.pair);

    const std::u16string good = u"1\tTMP\tp:2:$\tp:1:$\t72\t22.2\t2026-12-13";
    ASSERT_TRUE(ParseConversionRow(good));
    for (const std::u16string_view damaged : {
             u"", u"garbage", u"2\tTMP\tp:2:$\tp:1:$\t72\t22.2\t2026-12-13", // another format
             u"1\tXYZ\tp:2:$\tp:1:$\t72\t22.2\t2026-12-13",                  // no such rubric
             u"1\tTMP\tFahrenheit\tp:1:$\t72\t22.2\t2026-12-13",             // a name, no key
             u"1\tTMP\tp:x:$\tp:1:$\t72\t22.2\t2026-12-13",                  // no place
             u"1\tTMP\tp:2:$\tp:1:$\t\t22.2\t2026-12-13",                    // no entry
             u"1\tTMP\tp:2:$\tp:1:$\t72\t22.2\t13.12.2026",                  // not a day
             u"1\tTMP\tp:2:$\tp:1:$\t72\t22.2\t2026-12-13\textra",           // a field more
             u"1\tTMP\tp:2:$\tp:1:$\t7\x1b[2J\t22.2\t2026-12-13",            // escape sequence
             u"1\tTMP\tp:2:$\tp:1:$\t7\xD800\t22.2\t2026-12-13",             // lone surrogate
         })
        EXPECT_FALSE(ParseConversionRow(damaged)) << std::string(damaged.begin(), damaged.end());
    EXPECT_FALSE(ParsePairRow(good));
    EXPECT_FALSE(FormatConversionRow({conversion.pair, u"1\t2", u"3", u"2026-12-13"}));
    EXPECT_FALSE(
        FormatConversionRow({conversion.pair, std::u16string(300, u'1'), u"3", u"2026-12-13"}));
}

TEST(UnitKeysTest, KeysFindTheirUnitInAnyLanguageUntilItIsHiddenOrGone) {
    const UnitCatalogue english = EnglishCatalogue();
    UnitCatalogue french = FrenchCatalogue();
    const std::u16string fahrenheit = KeyOfUnit(english[kTemperature], 2);
    const std::u16string dollar = KeyOfUnit(english[kCurrencyRubric], 1);
    const std::u16string smoot = KeyOfUnit(english[kCustomRubric], 0);
    EXPECT_EQ(FindUnitByKey(french[kTemperature], fahrenheit), 2);
    EXPECT_EQ(FindUnitByKey(french[kCurrencyRubric], dollar), 0);
    EXPECT_EQ(FindUnitByKey(french[kCustomRubric], smoot), 0);
    // A key of one rubric names nothing in another.
    EXPECT_EQ(FindUnitByKey(french[kLength], dollar), std::nullopt);

    french[kTemperature].UnitAt(2).SetHidden(1);
    EXPECT_EQ(FindUnitByKey(french[kTemperature], fahrenheit), std::nullopt);
    // Definitions that put another unit in its place, and a custom unit removed.
    french[kTemperature].UnitAt(2).SetHidden(0);
    french[kTemperature].UnitAt(2).SetFromBase(u"$*1.8");
    EXPECT_EQ(FindUnitByKey(french[kTemperature], fahrenheit), std::nullopt);
    Fill(french[kCustomRubric], {{u"Beard-second", u"$", u""}});
    EXPECT_EQ(FindUnitByKey(french[kCustomRubric], smoot), std::nullopt);
    Fill(french[kTemperature], {{u"Kelvin", u"$", u""}});
    EXPECT_EQ(FindUnitByKey(french[kTemperature], fahrenheit), std::nullopt);
}

class ConversionMemoryTest : public testing::Test {
protected:
    std::vector<std::u16string> StoredRows(std::u16string_view section) {
        std::vector<std::u16string> rows;
        for (const std::u16string& name : settings_.ValueNames(section))
            rows.push_back(settings_.ReadString(section, name));
        return rows;
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue english_ = EnglishCatalogue();
};

TEST_F(ConversionMemoryTest, RowsSurviveALanguageChangeAndHiddenUnitsDropOutOfTheList) {
    {
        ConversionMemory memory(settings_);
        memory.Record(english_[kTemperature], 2, 1, u"72", u"22.222222", u"2026-12-13");
        memory.Record(english_[kCurrencyRubric], 1, 0, u"100", u"91", u"2026-12-13");
        memory.Record(english_[kLength], 1, 0, u"12", u"3.6576", u"2026-12-13");
        EXPECT_TRUE(memory.ToggleFavourite(english_[kLength], 0, 1));
    }
    // Read again in another language, which names and orders the units its way.
    ConversionMemory memory(settings_);
    UnitCatalogue french = FrenchCatalogue();
    french[kLength].UnitAt(1).SetHidden(1);
    const auto rows = memory.ListRows(french);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, RememberedRow::Kind::Recent);
    EXPECT_EQ((std::vector{rows[0].rubric, rows[0].from, rows[0].to, int(rows[0].place)}),
              (std::vector{kCurrencyRubric, 0, 1, 1}));
    EXPECT_EQ((std::vector{rows[1].rubric, rows[1].from, rows[1].to, int(rows[1].place)}),
              (std::vector{kTemperature, 2, 1, 2}));
    EXPECT_EQ(rows[1].entry, u"72");
    EXPECT_EQ(rows[1].result, u"22.222222");
    // The hidden foot is still stored, and comes back when it is shown again.
    french[kLength].UnitAt(1).SetHidden(0);
    const auto shown = memory.ListRows(french);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, RememberedRow::Kind::Favourite);
    EXPECT_EQ((std::vector{shown[0].from, shown[0].to}), (std::vector{0, 1}));
}

TEST_F(ConversionMemoryTest, TurningTheHistoryOffClearsItAndRecordsNothing) {
    ConversionMemory memory(settings_);
    memory.Record(english_[kTemperature], 2, 1, u"72", u"22.222222", u"2026-12-13");
    memory.ToggleFavourite(english_[kTemperature], 2, 1);
    ASSERT_TRUE(memory.SetKept(false));
    memory.Record(english_[kLength], 1, 0, u"12", u"3.6576", u"2026-12-13");
    EXPECT_TRUE(StoredRows(stored::kHistory).empty());
    EXPECT_EQ(StoredRows(stored::kFavourites).size(), 1u);
    EXPECT_EQ(settings_.Read(stored::KeepHistory()), 0);
    EXPECT_FALSE(ConversionMemory(settings_).IsKept());

    ASSERT_TRUE(memory.SetKept(true));
    memory.Record(english_[kLength], 1, 0, u"12", u"3.6576", u"2026-12-13");
    EXPECT_EQ(StoredRows(stored::kHistory).size(), 1u);
    EXPECT_TRUE(memory.ClearRecent());
    EXPECT_TRUE(StoredRows(stored::kHistory).empty());
}

// Written by a thread of their own, the rows reach the store in the order of the
// changes: a history turned off stays empty whatever was recorded just before.
TEST_F(ConversionMemoryTest, WrittenInBackgroundTheChangesReachTheStoreInTheirOrder) {
    {
        ConversionMemory memory(settings_);
        memory.WriteInBackground();
        for (const int from : {0, 1, 2})
            memory.Record(english_[kTemperature], from, 1, u"72", u"1", u"2026-12-13");
        memory.ToggleFavourite(english_[kLength], 1, 0);
        memory.Flush();
        EXPECT_EQ(StoredRows(stored::kHistory).size(), 3u);
        EXPECT_EQ(StoredRows(stored::kFavourites).size(), 1u);

        memory.Record(english_[kLength], 1, 0, u"12", u"3.6576", u"2026-12-13");
        memory.SetKept(false);
        memory.Flush();
        EXPECT_TRUE(StoredRows(stored::kHistory).empty());
        memory.SetKept(true);
        memory.Record(english_[kLength], 0, 1, u"1", u"3.28", u"2026-12-13");
        memory.ToggleFavourite(english_[kLength], 1, 0);
    }
    // What is still to be written when the memory goes is written.
    EXPECT_EQ(StoredRows(stored::kHistory).size(), 1u);
    EXPECT_TRUE(StoredRows(stored::kFavourites).empty());
}

TEST_F(ConversionMemoryTest, DamagedAndForeignRowsAreSkippedAndTheNextWriteKeepsFifty) {
    const std::u16string good = u"1\tTMP\tp:2:$-273.15*1.8+32\tp:1:$-273.15\t";
    settings_.WriteString(stored::kHistory, u"Row0", u"\xFFFD\xFFFD garbage");
    settings_.WriteString(stored::kHistory, u"Row1", good + u"72\t22.2\t2026-12-12");
    settings_.WriteString(stored::kHistory, u"Favourite", good + u"1\t2\t2026-12-12");
    settings_.WriteInt(stored::kHistory, u"Row2", 7);
    // A unit that no catalogue has: the row parses but is never listed.
    settings_.WriteString(stored::kHistory, u"Row3",
                          u"1\tTMP\tp:9:$\tp:1:$-273.15\t5\t5\t2026-12-12");
    // Then thousands from another program, in no order of their names.
    ASSERT_TRUE(settings_.WriteInOneTransaction([&] {
        for (int row = 10'003; row >= 4; --row) {
            const std::u16string place = stored::Numbered(u"", row);
            settings_.WriteString(stored::kHistory, stored::Numbered(u"Row", row),
                                  u"1\tLEN\tp:" + place + u":$\tp:0:$\t" + place +
                                      u"\t1\t2026-12-12");
        }
        return true;
    }));
    settings_.WriteString(stored::kHistory, u"Row20000", good + u"9\t9\t2026-12-12");

    ConversionMemory memory(settings_);
    ASSERT_EQ(memory.Recent().Rows().size(), kMostRecentConversions);
    EXPECT_EQ(memory.Recent().Rows()[0].entry, u"72");
    EXPECT_EQ(memory.Recent().Rows()[2].entry, u"4");
    const auto listed = memory.ListRows(english_);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].entry, u"72");

    memory.Record(english_[kCurrencyRubric], 1, 0, u"100", u"91", u"2026-12-13");
    const auto rows = StoredRows(stored::kHistory);
    ASSERT_EQ(rows.size(), kMostRecentConversions);
    EXPECT_TRUE(rows[0].starts_with(u"1\tCNY\tc:USD\tc:EUR\t100\t91\t"));
    EXPECT_TRUE(rows[1].starts_with(good + u"72\t"));
    EXPECT_EQ(settings_.ReadString(stored::kHistory, u"Favourite"), u"");
}

} // namespace
} // namespace kvx
