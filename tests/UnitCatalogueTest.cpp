#include "catalogue/UnitCatalogue.h"

#include "catalogue/ShownUnitName.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvx {
namespace {

std::u16string Repeat(char16_t ch, size_t count) {
    return std::u16string(count, ch);
}

TEST(RubricCodeTest, LooksUpCodesWithoutRegardToCase) {
    const struct {
        std::u16string_view code;
        std::optional<int> index;
    } cases[] = {
        {u"CNY", 0},
        {u"LEN", 1},
        {u"len", 1},
        {u"TmP", 6},
        {u"TME", 8},
        {u"CON", 21},
        {u"cus", 22},
        {u"LENX", std::nullopt},
        {u"LE", std::nullopt},
        {u"", std::nullopt},
        {u"XYZ", std::nullopt},
        {u"L\u00C9N", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindRubricIndex(c.code), c.index) << std::string(c.code.begin(), c.code.end());
}

TEST(RubricCodeTest, CatalogueCarriesTheCodesInIndexOrder) {
    const UnitCatalogue catalogue;
    for (int index = 0; index < kRubricCount; ++index) {
        EXPECT_EQ(catalogue[index].code, RubricCode[index]);
        EXPECT_EQ(catalogue.IndexOf(RubricCode[index]), index);
    }
    EXPECT_EQ(catalogue[kCurrencyRubric].code, u"CNY");
    EXPECT_EQ(catalogue[kCustomRubric].code, u"CUS");
    EXPECT_THROW(catalogue[kRubricCount], std::out_of_range);
    EXPECT_THROW(catalogue[-1], std::out_of_range);
}

TEST(UnitDefTest, CutsOverlongTextsSoThatTheTerminatorFits) {
    UnitDef unit;
    unit.SetName(Repeat(u'n', 70));
    unit.SetFromBase(Repeat(u'f', 64));
    unit.SetToBase(Repeat(u't', 63));
    unit.SetExtra(u"ABCDEFG");
    EXPECT_EQ(unit.Name(), Repeat(u'n', 63));
    EXPECT_EQ(unit.FromBase(), Repeat(u'f', 63));
    EXPECT_EQ(unit.ToBase(), Repeat(u't', 63));
    EXPECT_EQ(unit.Extra(), u"ABCDE");
    EXPECT_EQ(unit.Hidden(), 0);
}

TEST(UnitDefTest, CountsUtf16CodeUnitsAndLeavesNothingOfAnEarlierText) {
    UnitDef unit;
    // 62 letters and a character outside the basic plane (two code units): the
    // field keeps 63 code units, the first half of the pair included.
    unit.SetName(Repeat(u'a', 62) + u"\U0001F600");
    EXPECT_EQ(unit.Name().size(), 63u);
    EXPECT_EQ(unit.Name().back(), u'\xD83D');

    unit.SetName(u"Foot");
    EXPECT_EQ(unit.Name(), u"Foot");
    unit.SetName(u"");
    EXPECT_TRUE(unit.Name().empty());
    EXPECT_EQ(unit, UnitDef{});
}

TEST(UnitDefTest, FirstCharacterOfExtraNamesTheSubRubric) {
    UnitDef unit;
    EXPECT_EQ(unit.SubRubricIndex(), std::nullopt);
    unit.SetExtra(u"1");
    EXPECT_EQ(unit.SubRubricIndex(), 1);
    unit.SetExtra(u"0x");
    EXPECT_EQ(unit.SubRubricIndex(), 0);
}

UnitDef MakeUnit(std::u16string_view name) {
    UnitDef unit;
    unit.SetName(name);
    unit.SetFromBase(u"$/2");
    unit.SetToBase(u"$*2");
    return unit;
}

TEST(RubricTest, CopyIsDeepAndIndependent) {
    Rubric rubric;
    rubric.name = u"Length";
    rubric.code = u"LEN";
    rubric.subRubrics = {u"Metric", u"Imperial"};
    for (int i = 0; i < 40; ++i)
        rubric.AppendUnit(MakeUnit(u"Unit" + std::u16string(1, char16_t(u'A' + i % 26))));

    Rubric copy = rubric;
    ASSERT_EQ(copy.UnitCount(), 40);
    EXPECT_EQ(copy, rubric);
    copy.UnitAt(5).SetHidden(1);
    copy.subRubrics[0] = u"Changed";
    EXPECT_EQ(rubric.UnitAt(5).Hidden(), 0);
    EXPECT_EQ(rubric.SubRubricAt(0), u"Metric");
}

TEST(RubricTest, ClearKeepsTheCodeAndAppendingCopiesTheRecord) {
    Rubric rubric;
    rubric.code = u"TMP";
    rubric.name = u"Temperature";
    rubric.subRubrics = {u"A"};
    UnitDef unit = MakeUnit(u"Kelvin");
    rubric.AppendUnit(unit);
    unit.SetName(u"Changed after appending");
    EXPECT_EQ(rubric.UnitAt(0).Name(), u"Kelvin");

    rubric.Clear();
    EXPECT_EQ(rubric.code, u"TMP");
    EXPECT_TRUE(rubric.name.empty());
    EXPECT_EQ(rubric.SubRubricCount(), 0);
    EXPECT_EQ(rubric.UnitCount(), 0);
    rubric.AppendUnit(unit);
    EXPECT_EQ(rubric.UnitCount(), 1);
}

TEST(RubricTest, PositionsOutsideTheListThrow) {
    Rubric rubric;
    rubric.AppendUnit(MakeUnit(u"Only"));
    rubric.subRubrics = {u"Only"};
    EXPECT_NO_THROW(rubric.UnitAt(0));
    EXPECT_THROW(rubric.UnitAt(1), std::out_of_range);
    EXPECT_THROW(rubric.UnitAt(-1), std::out_of_range);
    EXPECT_THROW(rubric.SubRubricAt(1), std::out_of_range);
    const Rubric& constant = rubric;
    EXPECT_THROW(constant.UnitAt(2), std::out_of_range);
}

TEST(ShownUnitNameTest, AddsTheMainSymbolUnlessTheNameEndsInOneOfItsSymbols) {
    const struct {
        std::u16string_view name;
        std::vector<std::u16string> symbols;
        std::u16string_view shown;
    } cases[] = {
        {u"Foot", {u"ft"}, u"Foot (ft)"},
        {u"Femtometre (fermi)", {u"fm"}, u"Femtometre (fermi) (fm)"},
        {u"Fermi (fm)", {u"fm"}, u"Fermi (fm)"},
        // The language's own symbol stands for the unit: no second symbol after it.
        {u"Paardenkracht (pk)", {u"PS", u"CV", u"pk"}, u"Paardenkracht (pk)"},
        {u"Mil (thou)", {u"mil", u"thou"}, u"Mil (thou)"},
        // Symbols differ by letter case ("mm", "Mm"): a bracket must match exactly.
        {u"Pound (LB)", {u"lb"}, u"Pound (LB) (lb)"},
        // A bracket that only holds a symbol, or only ends with one, is no symbol.
        {u"British thermal unit (BTU, IT)",
         {u"Btu", u"BTU"},
         u"British thermal unit (BTU, IT) (Btu)"},
        {u"Millimetre (mm)", {u"m"}, u"Millimetre (mm) (m)"},
        {u"Gram (m)x", {u"m"}, u"Gram (m)x (m)"},
        {u"Mile", {u"mi"}, u"Mile (mi)"},
        {u"(mi)", {u"mi"}, u"(mi)"},
        {u"Piece", {}, u"Piece"},
        {u"", {u"x"}, u" (x)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownUnitName(c.name, c.symbols), c.shown) << ToUtf8(c.name);
}

} // namespace
} // namespace kvx
