#include "catalogue/DefinitionsParser.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kvx {
namespace {

using namespace std::literals;

using test::WriteUtf16File;

int TotalUnits(const UnitCatalogue& catalogue) {
    int total = 0;
    for (const Rubric& rubric : catalogue.Rubrics())
        total += rubric.UnitCount();
    return total;
}

TEST(ParseDefinitionLineTest, FillsTheRecordFromTheFields) {
    const struct {
        std::u16string_view line;
        int rubric;
        std::u16string_view name, fromBase, toBase, extra;
    } cases[] = {
        {u"LEN;Foot;$/0.3048;$*0.3048", 1, u"Foot", u"$/0.3048", u"$*0.3048", u""},
        {u"len;Foot;$/0.3048;$*0.3048\r\n", 1, u"Foot", u"$/0.3048", u"$*0.3048", u""},
        // A run of separators is one boundary: the missing field shifts the rest.
        {u"LEN;Foot;;$*0.3048", 1, u"Foot", u"$*0.3048", u"", u""},
        {u"LEN;Foot", 1, u"Foot", u"", u"", u""},
        {u"LEN", 1, u"", u"", u"", u""},
        {u";;TmP;;Kelvin;$+273.15;$-273.15\n", 6, u"Kelvin", u"$+273.15", u"$-273.15", u""},
        {u"CNY;Euro;$;$;EUR;ignored;too", 0, u"Euro", u"$", u"$", u"EUR"},
        {u"CUS;Half;$*2;$/2;ABCDEFG", 22, u"Half", u"$*2", u"$/2", u"ABCDE"},
        // The line ends at a NUL, as it does in a fixed buffer.
        {u"LEN;Fo\0ot;$;$"sv, 1, u"Fo", u"", u"", u""},
    };
    for (const auto& c : cases) {
        UnitCatalogue catalogue;
        ParseDefinitionLine(catalogue, c.line);
        const std::string label = ToUtf8(c.line);
        ASSERT_EQ(TotalUnits(catalogue), 1) << label;
        ASSERT_EQ(catalogue[c.rubric].UnitCount(), 1) << label;
        const UnitDef& unit = catalogue[c.rubric].UnitAt(0);
        EXPECT_EQ(unit.Name(), c.name) << label;
        EXPECT_EQ(unit.FromBase(), c.fromBase) << label;
        EXPECT_EQ(unit.ToBase(), c.toBase) << label;
        EXPECT_EQ(unit.Extra(), c.extra) << label;
        EXPECT_EQ(unit.Hidden(), 0) << label;
    }
}

TEST(ParseDefinitionLineTest, SkipsLinesWithoutAUnit) {
    const std::u16string_view lines[] = {
        u"*LEN;Foot;$;$", u"",          u"\n",        u"\r\n",         u";;;\r\n",
        u"XYZ;Foot;$;$",  u"LENX;Foot", u" LEN;Foot", u"\0LEN;Foot"sv, u"\uFEFFLEN;Foot;$;$",
    };
    UnitCatalogue catalogue;
    for (const auto line : lines)
        ParseDefinitionLine(catalogue, line);
    EXPECT_EQ(TotalUnits(catalogue), 0);
}

TEST(ParseDefinitionLineTest, CutsLongFieldsToTheirWidths) {
    UnitCatalogue catalogue;
    const std::u16string line = u"VOL;" + std::u16string(70, u'n') + u";" +
                                std::u16string(64, u'f') + u";" + std::u16string(100, u't');
    ParseDefinitionLine(catalogue, line);
    const UnitDef& unit = catalogue[3].UnitAt(0);
    EXPECT_EQ(unit.Name(), std::u16string(63, u'n'));
    EXPECT_EQ(unit.FromBase(), std::u16string(63, u'f'));
    EXPECT_EQ(unit.ToBase(), std::u16string(63, u't'));
}

TEST(ParseDefinitionsFileTest, AppendsEveryAcceptedLineInFileOrder) {
    test::TempFolder folder;
    WriteUtf16File(folder / "units.dat", u"* Length\r\n"
                                         u"LEN;Metre;$;$\r\n"
                                         u"\r\n"
                                         u"TMP;Celsius;$;$\n"
                                         u"XYZ;Nothing;$;$\n"
                                         u"len;Foot;$/0.3048;$*0.3048\n"
                                         u"LEN;Metre;$;$"); // no LF at the end
    UnitCatalogue catalogue;
    ASSERT_TRUE(ParseDefinitionsFile(catalogue, folder / "units.dat"));
    ASSERT_EQ(catalogue[1].UnitCount(), 3);
    EXPECT_EQ(catalogue[1].UnitAt(0).Name(), u"Metre");
    EXPECT_EQ(catalogue[1].UnitAt(1).Name(), u"Foot");
    EXPECT_EQ(catalogue[1].UnitAt(2).Name(), u"Metre");
    EXPECT_EQ(catalogue[6].UnitCount(), 1);
    EXPECT_EQ(TotalUnits(catalogue), 4);

    // A second file appends behind the first.
    WriteUtf16File(folder / "more.dat", u"LEN;Inch;$/0.0254;$*0.0254\n");
    ASSERT_TRUE(ParseDefinitionsFile(catalogue, folder / "more.dat"));
    EXPECT_EQ(catalogue[1].UnitAt(3).Name(), u"Inch");
}

TEST(ParseDefinitionsFileTest, HandlesLongLinesInPiecesOf255Units) {
    test::TempFolder folder;
    // 300 units: the first 255 are one line, the remaining 45 another, whose
    // first field is taken as a code.
    std::u16string first = u"LEN;Long;" + std::u16string(246, u'x');
    std::u16string second = u"TMP;Hot;$;$" + std::u16string(33, u'y') + u"\n";
    ASSERT_EQ(first.size() + second.size(), 300u);
    WriteUtf16File(folder / "long.dat", first + second + u"MAS;Gram;$;$\n");
    UnitCatalogue catalogue;
    ASSERT_TRUE(ParseDefinitionsFile(catalogue, folder / "long.dat"));
    ASSERT_EQ(catalogue[1].UnitCount(), 1);
    EXPECT_EQ(catalogue[1].UnitAt(0).FromBase(), std::u16string(63, u'x'));
    ASSERT_EQ(catalogue[6].UnitCount(), 1);
    EXPECT_EQ(catalogue[6].UnitAt(0).ToBase(), u"$" + std::u16string(33, u'y'));
    EXPECT_EQ(catalogue[4].UnitCount(), 1);
}

TEST(ParseDefinitionsFileTest, ByteOrderMarkCostsTheFirstLine) {
    test::TempFolder folder;
    WriteUtf16File(folder / "bom.dat", u"\uFEFFLEN;Metre;$;$\nLEN;Foot;$;$\n");
    UnitCatalogue catalogue;
    ASSERT_TRUE(ParseDefinitionsFile(catalogue, folder / "bom.dat"));
    ASSERT_EQ(catalogue[1].UnitCount(), 1);
    EXPECT_EQ(catalogue[1].UnitAt(0).Name(), u"Foot");
}

TEST(ParseDefinitionsFileTest, FailsOnlyWhenTheFileCannotBeOpened) {
    test::TempFolder folder;
    UnitCatalogue catalogue;
    EXPECT_FALSE(ParseDefinitionsFile(catalogue, folder / "missing.dat"));
    EXPECT_FALSE(ParseDefinitionsFile(catalogue, folder.Path()));
    WriteUtf16File(folder / "empty.dat", u"");
    EXPECT_TRUE(ParseDefinitionsFile(catalogue, folder / "empty.dat"));
    EXPECT_EQ(TotalUnits(catalogue), 0);
}

} // namespace
} // namespace kvx
