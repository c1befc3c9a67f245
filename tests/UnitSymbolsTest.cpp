#include "catalogue/UnitSymbols.h"

#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

using namespace std::literals;

constexpr int kLength = 1;
constexpr int kPressure = 7;

// A small catalogue: four lengths and two pressures, as a definitions file lists them.
UnitCatalogue SmallCatalogue() {
    UnitCatalogue catalogue;
    for (const char16_t* line :
         {u"LEN;Millimetre;$*1000;$/1000", u"LEN;Metre;$;$", u"LEN;Megametre;$/1e6;$*1e6",
          u"LEN;Foot;$/0.3048;$*0.3048", u"PSN;Millibar;$/100;$*100", u"PSN;Megabar;$/1e11;$*1e11"})
        ParseDefinitionLine(catalogue, line);
    return catalogue;
}

std::vector<std::u16string> Symbols(const UnitCatalogue& catalogue, int rubric, int position) {
    const auto span = catalogue[rubric].SymbolsAt(position);
    return {span.begin(), span.end()};
}

using List = std::vector<std::u16string>;

TEST(UnitSymbolsTest, AttachesEachLineToTheUnitAtItsPosition) {
    UnitCatalogue catalogue = SmallCatalogue();
    const int applied = LoadUnitSymbols(catalogue, "# comment\n"
                                                   "LEN\t0\t$*1000\tmm\n"
                                                   "LEN\t2\t$/1e6\tMm\n"
                                                   "len\t3\t$/0.3048\tft\t′\t'\r\n"
                                                   "\n"
                                                   "PSN\t0\t$/100\tmbar\tmb\n"
                                                   "PSN\t1\t$/1e11\tMbar");
    EXPECT_EQ(applied, 5);
    EXPECT_EQ(Symbols(catalogue, kLength, 0), List{u"mm"});
    EXPECT_EQ(Symbols(catalogue, kLength, 1), List{});
    EXPECT_EQ(Symbols(catalogue, kLength, 3), (List{u"ft", u"′", u"'"}));
    EXPECT_EQ(Symbols(catalogue, kPressure, 1), List{u"Mbar"});

    // Letter case tells the units apart; a text that is no symbol finds nothing.
    const Rubric& length = catalogue[kLength];
    EXPECT_EQ(length.FindSymbol(u"mm"), 0);
    EXPECT_EQ(length.FindSymbol(u"Mm"), 2);
    EXPECT_EQ(length.FindSymbol(u"MM"), std::nullopt);
    EXPECT_EQ(length.FindSymbol(u"'"), 3);
    EXPECT_EQ(length.FindSymbol(u"m"), std::nullopt);
    EXPECT_EQ(length.FindSymbol(u""), std::nullopt);
    EXPECT_EQ(catalogue[kPressure].FindSymbol(u"mbar"), 0);
    EXPECT_EQ(catalogue[kPressure].FindSymbol(u"Mbar"), 1);
    EXPECT_EQ(catalogue[kPressure].FindSymbol(u"mm"), std::nullopt);

    // Positions past the list, negative ones and the user's units appended later
    // have no symbols.
    UnitDef custom;
    custom.SetName(u"Span");
    catalogue[kLength].AppendUnit(custom);
    EXPECT_TRUE(catalogue[kLength].SymbolsAt(4).empty());
    EXPECT_TRUE(catalogue[kLength].SymbolsAt(-1).empty());
    EXPECT_TRUE(catalogue[kLength].SymbolsAt(1000).empty());
}

TEST(UnitSymbolsTest, SymbolsTakePartInCopiesComparisonsAndClear) {
    UnitCatalogue catalogue = SmallCatalogue();
    const UnitCatalogue without = catalogue;
    LoadUnitSymbols(catalogue, "LEN\t1\t$\tm\n");
    Rubric copy = catalogue[kLength];
    EXPECT_EQ(copy, catalogue[kLength]);
    EXPECT_NE(copy, without[kLength]);
    copy.Clear();
    EXPECT_TRUE(copy.symbols.empty());
    EXPECT_EQ(copy.FindSymbol(u"m"), std::nullopt);
    EXPECT_EQ(copy.code, u"LEN");
}

// Every damaged line is left out on its own; the good line after it still applies.
TEST(UnitSymbolsTest, DamagedLinesAreSkippedAndTheRestApplies) {
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"unknown rubric", "XYZ\t1\t$\tm"},
        {"rubric code too long", "LENX\t1\t$\tm"},
        {"position out of range", "LEN\t4\t$\tm"},
        {"huge position", "LEN\t99999999999999999999\t$\tm"},
        {"negative position", "LEN\t-1\t$\tm"},
        {"position not a number", "LEN\tone\t$\tm"},
        {"position with trailing text", "LEN\t1x\t$\tm"},
        {"empty position", "LEN\t\t$\tm"},
        {"formula of another unit", "LEN\t1\t$*1000\tm"},
        {"formula cut short", "LEN\t0\t$*100\tm"},
        {"no symbol", "LEN\t1\t$"},
        {"only empty symbols", "LEN\t1\t$\t\t"},
        {"only two columns", "LEN\t1"},
        {"bad UTF-8", "LEN\t1\t$\tm\xC3"},
        {"overlong UTF-8", "LEN\t1\t$\t\xC0\xAF"},
        {"lone surrogate", "LEN\t1\t$\t\xED\xA0\x80"},
        {"binary junk", "\x01\x02\xFF\xFE\x00\tLEN\x00\t1"s},
        {"over-long line", "LEN\t1\t$\tm" + std::string(2000, 'x')},
        {"control character in the symbol", "LEN\t1\t$\tm\x01"},
        {"symbol too long", "LEN\t1\t$\t" + std::string(40, 'm')},
    };
    for (const auto& c : cases) {
        UnitCatalogue catalogue = SmallCatalogue();
        const int applied = LoadUnitSymbols(catalogue, c.line + "\nLEN\t3\t$/0.3048\tft\n");
        EXPECT_EQ(applied, 1) << c.what;
        EXPECT_TRUE(catalogue[kLength].SymbolsAt(1).empty()) << c.what;
        EXPECT_EQ(catalogue[kLength].FindSymbol(u"ft"), 3) << c.what;
        for (const Rubric& rubric : catalogue.Rubrics())
            EXPECT_LE(rubric.symbols.size(), rubric.units.size()) << c.what;
    }
}

// A symbol that a unit already has, in its own line or an earlier one, stays with
// the first unit, so that a lookup never depends on what comes later.
TEST(UnitSymbolsTest, ASymbolNamesOneUnitOfARubric) {
    UnitCatalogue catalogue = SmallCatalogue();
    LoadUnitSymbols(catalogue, "LEN\t0\t$*1000\tmm\tmm\n"
                               "LEN\t2\t$/1e6\tmm\tMm\n"
                               "LEN\t2\t$/1e6\tmegam\n"
                               "LEN\t3\t$/0.3048\tmm\n");
    EXPECT_EQ(Symbols(catalogue, kLength, 0), List{u"mm"});
    EXPECT_EQ(Symbols(catalogue, kLength, 2), List{u"Mm"});
    EXPECT_TRUE(catalogue[kLength].SymbolsAt(3).empty());
    EXPECT_EQ(catalogue[kLength].FindSymbol(u"megam"), std::nullopt);

    // A later file meets the symbols already attached; another rubric may share one.
    EXPECT_EQ(LoadUnitSymbols(catalogue, "LEN\t1\t$\tmm\tMm\tm\nPSN\t0\t$/100\tmm\n"), 2);
    EXPECT_EQ(Symbols(catalogue, kLength, 1), List{u"m"});
    EXPECT_EQ(catalogue[kLength].FindSymbol(u"mm"), 0);
    EXPECT_EQ(Symbols(catalogue, kPressure, 0), List{u"mm"});
}

// The rubrics a request of symbols needs: every rubric whose line gives the
// symbol as a column of its own from the fourth on, and no other.
TEST(UnitSymbolsTest, TheRubricsOfASymbolAreThoseWhoseLinesGiveIt) {
    const std::string_view content = "# a comment\tm\n"
                                     "LEN\t0\t$*1000\tmm\n"
                                     "LEN\t1\t$\tm\r\n"
                                     "psn\t0\t$/100\tmbar\tmm\n"
                                     "PSN\t1\t$/1e11\n"
                                     "XYZ\t0\t$\tm\n"
                                     "TME\t2\t$\tmin\tm\tmin\n"
                                     "ANG\t0\t$\tmin";
    struct Case {
        std::string_view symbol;
        std::vector<int> rubrics;
    };
    const Case cases[] = {
        {"mm", {kLength, kPressure}},
        {"m", {kLength, 8}},   // after a "\r\n" and in the middle of a line
        {"min", {8, 9}},       // the last column of a file without a line end
        {"mbar", {kPressure}}, // a code in lower case
        {"1", {}},             // a position or a formula is no symbol
        {"$", {}},
        {"$/1e11", {}},
        {"mi", {}}, // the beginning of a symbol is none
        {"LEN", {}},
        {"", {}},
    };
    std::vector<std::string_view> symbols;
    for (const Case& c : cases)
        symbols.push_back(c.symbol);
    const std::vector<RubricSet> found = RubricsWithSymbols(content, symbols);
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].symbol));
        RubricSet expected;
        for (const int rubric : cases[i].rubrics)
            expected.set(static_cast<size_t>(rubric));
        EXPECT_EQ(found[i], expected);
    }
}

// A catalogue built with some rubrics gives those the symbols a whole one gives them.
TEST(UnitSymbolsTest, ARubricBuiltAloneGetsTheSymbolsOfAWholeCatalogue) {
    const std::string_view content = "LEN\t0\t$*1000\tmm\nLEN\t1\t$\tm\n"
                                     "PSN\t0\t$/100\tmbar\tmm\nPSN\t1\t$/1e11\tMbar\n";
    UnitCatalogue whole = SmallCatalogue();
    UnitCatalogue pressures;
    for (const char16_t* line : {u"PSN;Millibar;$/100;$*100", u"PSN;Megabar;$/1e11;$*1e11"})
        ParseDefinitionLine(pressures, line);
    EXPECT_EQ(LoadUnitSymbols(whole, content), 4);
    EXPECT_EQ(LoadUnitSymbols(pressures, content), 2);
    for (int position = 0; position < 2; ++position)
        EXPECT_EQ(Symbols(pressures, kPressure, position), Symbols(whole, kPressure, position));
    EXPECT_EQ(pressures[kLength].symbols.size(), 0u);
}

TEST(UnitSymbolsTest, AFileThatCannotServeLeavesTheNamesAlone) {
    test::TempFolder folder;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    const std::string good = "LEN\t1\t$\tm\n";
    std::string tooLarge = good;
    tooLarge.resize(kMaxUnitSymbolsFileBytes + 1, '\n');
    std::string atTheLimit = good;
    atTheLimit.resize(kMaxUnitSymbolsFileBytes, '\n');

    const struct {
        const char* what;
        std::filesystem::path file;
        int applied;
    } cases[] = {
        {"missing", folder / "absent.tsv", 0},
        {"a folder", folder.Path(), 0},
        {"empty", write("empty.tsv", ""), 0},
        {"binary junk", write("junk.tsv", std::string("\0\xFF\x13\x37\tLEN\t\x80", 9)), 0},
        {"over 1 MiB", write("large.tsv", tooLarge), 0},
        {"exactly 1 MiB", write("limit.tsv", atTheLimit), 1},
        {"good", write("good.tsv", good), 1},
    };
    for (const auto& c : cases) {
        UnitCatalogue catalogue = SmallCatalogue();
        EXPECT_EQ(LoadUnitSymbolsFile(catalogue, c.file), c.applied) << c.what;
        EXPECT_EQ(catalogue[kLength].FindSymbol(u"m").has_value(), c.applied == 1) << c.what;
        EXPECT_EQ(catalogue[kLength].UnitAt(1).Name(), u"Metre") << c.what;
    }
}

} // namespace
} // namespace kvx
