#include "settings/HiddenUnits.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvx {
namespace {

constexpr int kLength = 1;
constexpr int kVolume = 3;

class HiddenUnitsTest : public testing::Test {
protected:
    void addUnits(int rubric, std::initializer_list<std::u16string_view> names) {
        for (const auto name : names) {
            UnitDef unit;
            unit.setName(name);
            catalogue_[rubric].appendUnit(unit);
        }
    }
    std::vector<int32_t> hiddenFlags(int rubric) const {
        std::vector<int32_t> flags;
        for (const UnitDef& unit : catalogue_[rubric].units)
            flags.push_back(unit.hidden());
        return flags;
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_F(HiddenUnitsTest, EmptyStoreHidesNothing) {
    addUnits(kLength, {u"Foot", u"Inch", u""});
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(hiddenFlags(kLength), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(HiddenUnitsTest, ListedNamesHideEveryUnitBearingThemInAnyCase) {
    addUnits(kLength, {u"Foot", u"Metre", u"inch", u"FOOT"});
    addUnits(kVolume, {u"Foot"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 3);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"foot");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item1", u"INCH");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item2", u"Furlong"); // no such unit
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(hiddenFlags(kLength), (std::vector<int32_t>{1, 0, 1, 1}));
    EXPECT_EQ(hiddenFlags(kVolume), (std::vector<int32_t>{0}));
}

TEST_F(HiddenUnitsTest, MissingItemsReadAsTheEmptyName) {
    addUnits(kLength, {u"Foot", u"", u"Inch"});
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 3);
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    settings_.WriteString(u"NonAffichage\\LEN", u"Item1", u"Inch");
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(hiddenFlags(kLength), (std::vector<int32_t>{1, 1, 1}));

    addUnits(kVolume, {u"Litre", u""});
    settings_.WriteInt(u"NonAffichage\\VOL", u"Count", 1);
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(hiddenFlags(kVolume), (std::vector<int32_t>{0, 1}));
}

TEST_F(HiddenUnitsTest, CountOfZeroOrLessHidesNothing) {
    addUnits(kLength, {u"Foot"});
    settings_.WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    for (const int32_t count : {0, -1, -2147483647 - 1}) {
        settings_.WriteInt(u"NonAffichage\\LEN", u"Count", count);
        ApplyHiddenUnits(catalogue_, settings_);
        EXPECT_EQ(hiddenFlags(kLength), (std::vector<int32_t>{0})) << count;
    }
}

TEST_F(HiddenUnitsTest, WriterStoresTheHiddenNamesInUnitOrder) {
    addUnits(kLength, {u"Foot", u"Metre", u"Inch", u"Yard"});
    addUnits(kVolume, {u"Litre"});
    // An earlier, longer list and a list of a rubric that has no units any more.
    settings_.WriteInt(u"NonAffichage\\LEN", u"Count", 4);
    for (const auto* item : {u"Item0", u"Item1", u"Item2", u"Item3"})
        settings_.WriteString(u"NonAffichage\\LEN", item, u"Old");
    settings_.WriteInt(u"NonAffichage\\TMP", u"Count", 1);
    settings_.WriteString(u"NonAffichage\\TMP", u"Item0", u"Kelvin");

    UnitCatalogue copy = catalogue_;
    copy[kLength].unitAt(2).setHidden(1);
    copy[kLength].unitAt(0).setHidden(1);
    ASSERT_TRUE(WriteHiddenUnits(settings_, copy.rubrics()));

    EXPECT_EQ(settings_.ReadInt(u"NonAffichage\\LEN", u"Count", -1), 2);
    EXPECT_EQ(settings_.ReadString(u"NonAffichage\\LEN", u"Item0"), u"Foot");
    EXPECT_EQ(settings_.ReadString(u"NonAffichage\\LEN", u"Item1"), u"Inch");
    EXPECT_EQ(settings_.ValueNames(u"NonAffichage\\LEN").size(), 3u);
    // A rubric with units but nothing hidden keeps "Count" 0 and no item.
    EXPECT_EQ(settings_.ValueNames(u"NonAffichage\\VOL"), std::vector<std::u16string>{u"Count"});
    EXPECT_EQ(settings_.ReadInt(u"NonAffichage\\VOL", u"Count", -1), 0);
    // A rubric without units is left with no section.
    EXPECT_TRUE(settings_.ValueNames(u"NonAffichage\\TMP").empty());

    // What was written is what the next build applies.
    ApplyHiddenUnits(catalogue_, settings_);
    EXPECT_EQ(hiddenFlags(kLength), (std::vector<int32_t>{1, 0, 1, 0}));
}

} // namespace
} // namespace kvx
