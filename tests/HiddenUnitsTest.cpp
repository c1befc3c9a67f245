#include "settings/HiddenUnits.h"

#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvx {
namespace {

constexpr int kLength = 1;
constexpr int kVolume = 3;

class HiddenUnitsTest : public testing::Test {
protected:
    void AddUnits(int rubric, std::initializer_list<std::u16string_view> names) {
        for (const auto name : names) {
            UnitDef unit;
            unit.SetName(name);
            catalogue_[rubric].AppendUnit(unit);
        }
    }
    std::vector<int32_t> HiddenFlags(int rubric) const {
        std::vector<int32_t> flags;
        for (const UnitDef& unit : catalogue_[rubric].units)
            flags.push_back(unit.Hidden());
        return flags;
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_F(HiddenUnitsTest, EmptyStoreHidesNothing) {
    AddUnits(kLength, {u"Foot", u"Inch", u""});
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(HiddenUnitsTest, ListedNamesHideEveryUnitBearingThemInAnyCase) {
    AddUnits(kLength, {u"Foot", u"Metre", u"inch", u"FOOT"});
    AddUnits(kVolume, {u"Foot"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 3);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"foot");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item1", u"INCH");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item2", u"Furlong"); // no such unit
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{1, 0, 1, 1}));
    EXPECT_EQ(HiddenFlags(kVolume), (std::vector<int32_t>{0}));
}

TEST_F(HiddenUnitsTest, MissingItemsReadAsTheEmptyName) {
    AddUnits(kLength, {u"Foot", u"", u"Inch"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 3);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item1", u"Inch");
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{1, 1, 1}));

    AddUnits(kVolume, {u"Litre", u""});
    settings_.WriteInt(u"NonAffichage\\VOL", u"Count", 1);
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kVolume), (std::vector<int32_t>{0, 1}));
}

// The shipped currencies hide by their names like any unit: one tied to the
// dollar goes, the dollar itself stays.
TEST_F(HiddenUnitsTest, AShippedDollarPegHidesByItsName) {
    ASSERT_TRUE(ParseDefinitionsFile(catalogue_, std::filesystem::path(KVX_PROGRAM_DIR) /
                                                     "KVX Divaderar English.dat"));
    settings_.WriteInt(u"NonAffichage\\CNY", u"Count", 1);
    settings_.WriteString(u"NonAffichage\\CNY", u"Item0", u"saudi RIYAL");
    ApplyHiddenUnits(catalogue_, settings_);
    std::vector<std::u16string> hidden;
    for (const UnitDef& unit : catalogue_[FindRubricIndex(u"CNY").value()].units) {
        if (unit.Hidden())
            hidden.emplace_back(unit.Name());
    }
    EXPECT_EQ(hidden, std::vector<std::u16string>{u"Saudi riyal"});
}

// A damaged "Count" near 2^31 once made every start read item after item for
// hours; only the stored items are read, with the same result.
TEST_F(HiddenUnitsTest, HugeCountReadsOnlyTheStoredItems) {
    AddUnits(kLength, {u"Foot", u"", u"Inch", u"Yard", u"Metre"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 2147483647);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    settings_.WriteString(u"NonAffichage\\LEN", u"ITEM1000000", u"yard");
    // Not names "Item%d" writes: never read as items.
    settings_.WriteString(u"NonAffichage\\LEN", u"Item01", u"Inch");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item-1", u"Inch");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item99999999999", u"Inch");
    settings_.WriteString(u"NonAffichage\\LEN", u"Other", u"Metre");
    ApplyHiddenUnits(catalogue_, settings_);
    // Positions without an item read as the empty name.
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{1, 1, 0, 1, 0}));

    // An item at or past "Count" is not part of the list.
    AddUnits(kVolume, {u"Litre", u"Pint", u""});
    settings_.WriteInt(u"NonAffichage\\VOL", u"Count", 2);
    settings_.WriteString(u"NonAffichage\\VOL", u"Item0", u"Litre");
    settings_.WriteString(u"NonAffichage\\VOL", u"Item1", u"Pint");
    settings_.WriteString(u"NonAffichage\\VOL", u"Item2", u"Litre");
    settings_.WriteString(u"NonAffichage\\VOL", u"Item7", u"");
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kVolume), (std::vector<int32_t>{1, 1, 0}));
}

TEST_F(HiddenUnitsTest, NamesCompareWithoutCaseBeyondAscii) {
    AddUnits(kLength, {u"Électronvolt", u"Ångström", u"Мили", u"Elektronvolt"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 3);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"électronvolt");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item1", u"ÅNGSTRÖM");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item2", u"мили");
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{1, 1, 1, 0}));
}

TEST_F(HiddenUnitsTest, CountOfZeroOrLessHidesNothing) {
    AddUnits(kLength, {u"Foot"});
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    for (const int32_t count : {0, -1, -2147483647 - 1}) {
        settings_.WriteInt(u"NonAffichage\\LEN", u"Count", count);
        ApplyHiddenUnits(catalogue_, settings_);
        EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{0})) << count;
    }
}

TEST_F(HiddenUnitsTest, WriterStoresTheHiddenNamesInUnitOrder) {
    AddUnits(kLength, {u"Foot", u"Metre", u"Inch", u"Yard"});
    AddUnits(kVolume, {u"Litre"});
    // An earlier, longer list and a list of a rubric that has no units any more.
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 4);
    for (const auto* item : {u"Item0", u"Item1", u"Item2", u"Item3"})
        settings_.WriteString(u"NonAffichage\\LEN", item, u"Old");
    settings_.WriteInt(u"NonAffichage\\TMP", u"Count", 1);
    settings_.WriteString(u"NonAffichage\\TMP", u"Item0", u"Kelvin");

    UnitCatalogue copy = catalogue_;
    copy[kLength].UnitAt(2).SetHidden(1);
    copy[kLength].UnitAt(0).SetHidden(1);
    ASSERT_TRUE(WriteHiddenUnits(settings_, copy.Rubrics()));

    EXPECT_EQ(settings_.ReadInt(u"NonAffichage\\LEN", u"Count", -1), 2);
    EXPECT_EQ(settings_.ReadString(u"NonAffichage\\LEN", u"Item0"), u"Foot");
    EXPECT_EQ(settings_.ReadString(u"NonAffichage\\LEN", u"Item1"), u"Inch");
    EXPECT_EQ(settings_.ValueNames(u"NonAffichage\\LEN").size(), 3u);
    // A rubric with units but nothing hidden keeps "Count" 0 and no item.
    EXPECT_EQ(settings_.ValueNames(u"NonAffichage\\VOL"), std::vector<std::u16string>{u"Count"});
    EXPECT_EQ(settings_.ReadInt(u"NonAffichage\\VOL", u"Count", -1), 0);
    // A rubric without units in memory (a build that stopped, a missing file)
    // keeps its stored list for the next time its units are there.
    EXPECT_EQ(settings_.ReadInt(u"NonAffichage\\TMP", u"Count", -1), 1);
    EXPECT_EQ(settings_.ReadString(u"NonAffichage\\TMP", u"Item0"), u"Kelvin");

    // What was written is what the next build applies.
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(HiddenFlags(kLength), (std::vector<int32_t>{1, 0, 1, 0}));
}

// The options dialog's save killed at random points: the store keeps the old
// lists or the new ones, never a section removed and only partly written again.
TEST_F(HiddenUnitsTest, KilledSaveLeavesTheOldListsOrTheNewOnes) {
    constexpr int kUnits = 300;
    std::vector<std::u16string> names;
    for (int unit = 0; unit < kUnits; ++unit)
        names.push_back(u"Unit " + FromUtf8(std::to_string(unit)));
    for (const auto& name : names) {
        AddUnits(kLength, {name});
        AddUnits(kVolume, {name});
    }
    // Two choices the child saves in turn: every second unit, every third unit.
    UnitCatalogue everySecond = catalogue_;
    UnitCatalogue everyThird = catalogue_;
    for (int unit = 0; unit < kUnits; ++unit) {
        for (int rubric : {kLength, kVolume}) {
            everySecond[rubric].UnitAt(unit).SetHidden(unit % 2 == 0 ? 1 : 0);
            everyThird[rubric].UnitAt(unit).SetHidden(unit % 3 == 0 ? 1 : 0);
        }
    }
    ASSERT_TRUE(WriteHiddenUnits(settings_, everySecond.Rubrics()));
    const auto flagsOf = [](const UnitCatalogue& catalogue, int rubric) {
        std::vector<int32_t> flags;
        for (const UnitDef& unit : catalogue[rubric].units)
            flags.push_back(unit.Hidden());
        return flags;
    };

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayMs(2, 60);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A process of its own, with its own connection to the store.
            Registry hive(folder_ / "user.db");
            SettingsStore settings(hive);
            for (int save = 0;; ++save)
                WriteHiddenUnits(settings, (save % 2 == 0 ? everyThird : everySecond).Rubrics());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        Registry hive(folder_ / "user.db");
        SettingsStore settings(hive);
        UnitCatalogue built = catalogue_;
        ApplyHiddenUnits(built, settings);
        for (int rubric : {kLength, kVolume}) {
            const std::vector<int32_t> found = flagsOf(built, rubric);
            EXPECT_TRUE(found == flagsOf(everySecond, rubric) ||
                        found == flagsOf(everyThird, rubric))
                << "round " << round << ", rubric " << rubric << ": "
                << settings.ReadInt(stored::HiddenUnitsSection(catalogue_[rubric].code), u"Count",
                                    -1)
                << " hidden";
        }
        // Both rubrics come from the same save.
        EXPECT_EQ(flagsOf(built, kLength), flagsOf(built, kVolume)) << "round " << round;
    }
}

} // namespace
} // namespace kvx
