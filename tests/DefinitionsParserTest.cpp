#include "catalogue/DefinitionsParser.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kvx {
namespace {

using namespace std::literals;

using test::WriteUtf16File;

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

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
        {u";;TmP;;Kelvin;$+273.15;$-273.15\n", 6, u"Kelvin", u"$+273.15", u"$-273.15", u""},
        {u"CNY;Euro;$;$;EUR;ignored;too", 0, u"Euro", u"$", u"$", u"EUR"},
        {u"CUS;Half;$*2;$/2;ABCDEFG", 22, u"Half", u"$*2", u"$/2", u"ABCDE"},
    };
    for (const auto& c : cases) {
        UnitCatalogue catalogue;
        EXPECT_EQ(ParseDefinitionLine(catalogue, c.line), DefinitionLine::Unit);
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

// A unit without a formula would convert every value to 0.
TEST(ParseDefinitionLineTest, RefusesAUnitWithoutItsFormulas) {
    const std::u16string_view lines[] = {
        u"CUS;Empty;;",
        // A run of separators is one boundary: the missing field shifts the rest.
        u"LEN;Foot;;$*0.3048",
        u"LEN;Foot",
        u"LEN",
        // The line ends at a NUL, as it does in a fixed buffer.
        u"LEN;Fo\0ot;$;$"sv,
    };
    UnitCatalogue catalogue;
    for (const auto line : lines)
        EXPECT_EQ(ParseDefinitionLine(catalogue, line), DefinitionLine::NoFormulas) << ToUtf8(line);
    EXPECT_EQ(TotalUnits(catalogue), 0);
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

// A catalogue for a request that needs a few rubrics: the lines of the others
// are passed over, wherever they stand, and the chosen ones read as in a whole
// build, their lines counted from the start of the file.
TEST(ParseDefinitionsFileTest, OnlyTheChosenRubricsGetTheirUnits) {
    test::TempFolder folder;
    WriteUtf16File(folder / "units.dat", u"LEN;Metre;$;$\n"
                                         u"TMP;Celsius;$;$\r\n"
                                         u"TMP;Broken\n"
                                         u"len;Foot;$/0.3048;$*0.3048\n"
                                         u"LEN;Broken\n"
                                         u"TMP;Kelvin;$-273.15;$+273.15\n"
                                         u"TME;Second;$;$");
    UnitCatalogue catalogue;
    RubricSet rubrics;
    rubrics.set(6); // TMP
    const DefinitionsFileResult read =
        ParseDefinitionsFile(catalogue, folder / "units.dat", kUnitsFileMaxBytes, rubrics);
    ASSERT_TRUE(read);
    ASSERT_EQ(catalogue[6].UnitCount(), 2);
    EXPECT_EQ(catalogue[6].UnitAt(1).Name(), u"Kelvin");
    EXPECT_EQ(TotalUnits(catalogue), 2);
    EXPECT_EQ(read.linesWithoutFormulas, std::vector<size_t>{3});
    EXPECT_EQ(ParseDefinitionLine(catalogue, u"LEN;Inch;$/0.0254;$*0.0254", rubrics),
              DefinitionLine::NoUnit);
}

TEST(ParseDefinitionsFileTest, HandlesLongLinesInPiecesOf255Units) {
    test::TempFolder folder;
    // 300 units: the first 255 are one line, the remaining 45 another, whose
    // first field is taken as a code.
    std::u16string first = u"LEN;Long;$;" + std::u16string(244, u'x');
    std::u16string second = u"TMP;Hot;$;$" + std::u16string(33, u'y') + u"\n";
    ASSERT_EQ(first.size() + second.size(), 300u);
    WriteUtf16File(folder / "long.dat", first + second + u"MAS;Gram;$;$\n");
    UnitCatalogue catalogue;
    ASSERT_TRUE(ParseDefinitionsFile(catalogue, folder / "long.dat"));
    ASSERT_EQ(catalogue[1].UnitCount(), 1);
    EXPECT_EQ(catalogue[1].UnitAt(0).ToBase(), std::u16string(63, u'x'));
    ASSERT_EQ(catalogue[6].UnitCount(), 1);
    EXPECT_EQ(catalogue[6].UnitAt(0).ToBase(), u"$" + std::u16string(33, u'y'));
    EXPECT_EQ(catalogue[4].UnitCount(), 1);
}

TEST(ParseDefinitionsFileTest, ALeadingByteOrderMarkIsSkipped) {
    test::TempFolder folder;
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        WriteBytes(folder / "bom.dat", mark + test::Utf16Bytes(u"LEN;Metre;$;$\nLEN;Foot;$;$\n"));
        UnitCatalogue catalogue;
        const auto read = ParseDefinitionsFile(catalogue, folder / "bom.dat");
        ASSERT_TRUE(read);
        EXPECT_FALSE(read.notUtf16);
        ASSERT_EQ(catalogue[1].UnitCount(), 2);
        EXPECT_EQ(catalogue[1].UnitAt(0).Name(), u"Metre");
        EXPECT_EQ(catalogue[1].UnitAt(1).Name(), u"Foot");
    }
}

TEST(ParseDefinitionsFileTest, ReadsUpToTheBoundAndSaysTheRestWasNotRead) {
    test::TempFolder folder;
    const std::u16string lines = u"LEN;Metre;$;$\nLEN;Foot;$/0.3048;$*0.3048\nLEN;Inch;$;$\n";
    const size_t twoLines = lines.find(u"LEN;Inch") * 2;
    struct Case {
        const char* what;
        size_t bound;
        int units;
        bool cut;
    };
    const Case cases[] = {
        {"the whole file within the bound", lines.size() * 2, 3, false},
        {"a line cut at the bound is dropped", lines.size() * 2 - 2, 2, true},
        {"bound at a line end", twoLines, 2, true},
        {"bound within the first line", 10, 0, true},
    };
    WriteUtf16File(folder / "units.dat", lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitCatalogue catalogue;
        const auto read = ParseDefinitionsFile(catalogue, folder / "units.dat", c.bound);
        EXPECT_TRUE(read);
        EXPECT_EQ(read.cut, c.cut);
        EXPECT_EQ(read.file, folder / "units.dat");
        ASSERT_EQ(TotalUnits(catalogue), c.units);
        if (c.units >= 2) {
            EXPECT_EQ(catalogue[1].UnitAt(1).ToBase(), u"$*0.3048");
        }
    }

    // The default bound: a file a little over a MiB is read only to its first MiB.
    std::u16string huge;
    for (int i = 0; huge.size() * 2 <= kUnitsFileMaxBytes + 4096; ++i)
        huge += u"CUS;Unit " + FromUtf8(std::to_string(i)) + u";$;$\n";
    WriteUtf16File(folder / "huge.dat", huge);
    UnitCatalogue catalogue;
    const auto read = ParseDefinitionsFile(catalogue, folder / "huge.dat");
    EXPECT_TRUE(read.cut);
    const int units = TotalUnits(catalogue);
    EXPECT_GT(units, 20000);
    EXPECT_LT(units, std::count(huge.begin(), huge.end(), u'\n'));
}

TEST(ParseDefinitionsFileTest, AFileThatIsNotUtf16LittleEndianIsReportedAndReadsNothing) {
    test::TempFolder folder;
    std::string bigEndian;
    for (const char16_t unit : u"LEN;Metre;$;$\nLEN;Foot;$;$\n"s) {
        bigEndian.push_back(static_cast<char>(unit >> 8));
        bigEndian.push_back(static_cast<char>(unit & 0xFF));
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool notUtf16;
        int units;
    };
    const Case cases[] = {
        {"UTF-8", "LEN;Metre;$;$\nLEN;M\xC3\xA8tre;$;$\n", true, 0},
        {"UTF-8 with its mark", "\xEF\xBB\xBFLEN;Metre;$;$\n", true, 0},
        {"ASCII, one line", "LEN;Metre;$;$", true, 0},
        {"UTF-16 big-endian", bigEndian, true, 0},
        {"UTF-16 big-endian with its mark", "\xFE\xFF" + bigEndian, true, 0},
        {"UTF-16 little-endian, names beyond Latin",
         test::Utf16Bytes(u"LEN;\u7C73;$;$\nLEN;\u0424\u0443\u0442;$;$\n"), false, 2},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / "units.dat", c.bytes);
        UnitCatalogue catalogue;
        const auto read = ParseDefinitionsFile(catalogue, folder / "units.dat");
        EXPECT_TRUE(read);
        EXPECT_EQ(read.notUtf16, c.notUtf16);
        EXPECT_EQ(TotalUnits(catalogue), c.units);
    }
}

// The check counts four units at a time: it must agree with counting them one by
// one at every length and mix of bytes, the tail and long runs included.
TEST(ParseDefinitionsFileTest, TheEncodingCheckCountsEveryUnit) {
    const auto oneByOne = [](std::u16string_view units) {
        size_t zeroHigh = 0;
        size_t zeroLow = 0;
        size_t zero = 0;
        for (const char16_t unit : units) {
            zeroHigh += (unit & 0xFF00) == 0;
            zeroLow += (unit & 0x00FF) == 0;
            zero += unit == 0;
        }
        return units.empty() || (zeroHigh > zeroLow && zero * 4 < units.size());
    };
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245 + 12345; };
    const char16_t kinds[] = {u'a', u'\x4100', u'\x4142', u'\0'};
    for (const size_t length : {size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{64},
                                size_t{1001}, size_t{8 * 0xFFFF + 9}}) {
        for (int round = 0; round < 20; ++round) {
            std::u16string units(length, u'a');
            // Two kinds of unit in shares (a half to a quarter) that put the
            // answer near its edges.
            const char16_t first = kinds[next() % 4];
            const char16_t second = kinds[next() % 4];
            const uint32_t share = next() % 3 + 2;
            for (char16_t& unit : units)
                unit = next() % share == 0 ? first : second;
            SCOPED_TRACE(std::to_string(length) + " units, round " + std::to_string(round));
            EXPECT_EQ(LooksLikeUtf16LittleEndian(units), oneByOne(units));
        }
    }
}

// What the reader says of a custom units file that it reads in part or not at
// all, so that the user learns what was left out and where.
TEST(ParseDefinitionsFileTest, SaysWhatItCouldNotReadOfACustomUnitsFile) {
    test::TempFolder folder;
    std::string utf32;
    for (const char16_t unit : u"CUS;Whole;$;$\nCUS;Half;$*2;$/2\n"s)
        utf32.append({static_cast<char>(unit), '\0', '\0', '\0'});
    struct Case {
        const char* what;
        std::string bytes;
        bool notUtf16;
        bool noWholeLine;
        std::vector<size_t> linesWithoutFormulas;
        int units;
    };
    const Case cases[] = {
        {"UTF-32", utf32, true, false, {}, 0},
        {"UTF-32 with its mark", "\xFF\xFE\0\0" + utf32, true, false, {}, 0},
        {"no line feed in the first MiB",
         test::Utf16Bytes(u"CUS;Whole;$;$;" + std::u16string(kUnitsFileMaxBytes / 2, u'x')),
         false,
         true,
         {},
         0},
        {"units without formulas",
         test::Utf16Bytes(u"CUS;Whole;$;$\r\nCUS;Empty;;\r\n* note\r\nCUS;N\0ul;$;$\r\n"
                          u"CUS;Half;$*2;$/2\r\nCUS;Cut;$*3"s),
         false,
         false,
         {2, 4, 6},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / "custom.dat", c.bytes);
        UnitCatalogue catalogue;
        const auto read = ParseDefinitionsFile(catalogue, folder / "custom.dat");
        EXPECT_TRUE(read);
        EXPECT_EQ(read.notUtf16, c.notUtf16);
        EXPECT_EQ(read.noWholeLine, c.noWholeLine);
        EXPECT_EQ(read.cut, c.noWholeLine);
        EXPECT_EQ(read.linesWithoutFormulas, c.linesWithoutFormulas);
        EXPECT_EQ(TotalUnits(catalogue), c.units);
    }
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
