// The generator of the definitions files: what it writes, and every table fault
// that must stop the build rather than ship a file the loader would cut or
// misread.
#include "DefinitionsGenerator.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kvx::defgen {
namespace {

GeneratedDefinitions Generate(const std::string& formulas, const std::string& names) {
    return GenerateDefinitions({"formulas.tsv", formulas}, {"names.tsv", names});
}

std::string Repeat(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(UnitDefinitionsGeneratorTest, WritesOneLinePerUnitInTableOrder) {
    const std::string formulas = "# rubric key fromBase toBase extra\n"
                                 "\n"
                                 "LEN\tfoot\t$/0.3048\t$*0.3048\r\n"
                                 "CNY\tusd\t$/0.9\t$*0.9\tUSD\n"
                                 "   \t \n"
                                 "LEN\tmetre\t$\t$\t\n"
                                 "ANG\tdegree\t$\t$";
    const std::string names = "metre\tMètre\n"
                              "# any order\n"
                              "foot\tPied\r\n"
                              "usd\tDollar américain\n"
                              "degree\tDegré\n";
    const auto result = Generate(formulas, names);
    ASSERT_TRUE(result.Succeeded()) << result.errors.front();
    EXPECT_EQ(result.text, u"* KVX Divaderar units, generated from the formulas and names tables.\n"
                           u"LEN;Pied;$/0.3048;$*0.3048\n"
                           u"CNY;Dollar américain;$/0.9;$*0.9;USD\n"
                           u"LEN;Mètre;$;$\n"
                           u"ANG;Degré;$;$\n");
}

TEST(UnitDefinitionsGeneratorTest, AcceptsFieldsUpToTheRecordWidths) {
    const std::string formula = "$" + Repeat("*1", 31);            // 63 units
    const std::string name = Repeat("é", 61) + "\xF0\x9D\x84\x9E"; // 61 + a surrogate pair
    const auto result =
        Generate("LEN\tlong\t" + formula + "\t" + formula + "\tABCDE\n", "long\t" + name + "\n");
    ASSERT_TRUE(result.Succeeded()) << result.errors.front();
    EXPECT_NE(result.text.find(u";ABCDE\n"), std::u16string::npos);
}

TEST(UnitDefinitionsGeneratorTest, RejectsWhatTheLoaderWouldCutOrMisread) {
    struct Case {
        const char* what;
        std::string formulas;
        std::string names;
        std::string message; // "<source>:<line>: ..." start of the expected error
    };
    const std::string longFormula = "$" + Repeat("*1", 31) + "1"; // 64 units
    const Case cases[] = {
        {"key without a name", "LEN\tfoot\t$\t$\nLEN\tinch\t$\t$\n", "foot\tFoot\n",
         "formulas.tsv:2: the key \"inch\" has no name"},
        {"name of an unknown key", "LEN\tfoot\t$\t$\n", "foot\tFoot\nfeet\tFeet\n",
         "names.tsv:2: the key \"feet\" is not in the formulas table"},
        {"same name, other case", "LEN\tfoot\t$\t$\nLEN\tfoot2\t$\t$\n",
         "foot\tFoot\nfoot2\tFOOT\n",
         "names.tsv:2: the name is already used in rubric LEN at line 1"},
        {"same accented name, other case", "LEN\tm\t$\t$\nLEN\tm2\t$\t$\n", "m\tMètre\nm2\tMÈTRE\n",
         "names.tsv:2: the name is already used"},
        {"name of 64 units", "LEN\tfoot\t$\t$\n", "foot\t" + Repeat("x", 64) + "\n",
         "names.tsv:1: the name is 64 UTF-16 units long"},
        {"name of 63 characters but 64 units", "LEN\tfoot\t$\t$\n",
         "foot\t" + Repeat("x", 62) + "\xF0\x9D\x84\x9E\n", "names.tsv:1: the name is 64"},
        {"empty name", "LEN\tfoot\t$\t$\n", "foot\t\n", "names.tsv:1: the name is empty"},
        {"';' in a name", "LEN\tfoot\t$\t$\n", "foot\tFoot;Feet\n",
         "names.tsv:1: the name contains ';'"},
        {"CR inside a name", "LEN\tfoot\t$\t$\n", "foot\tFo\rot\n",
         "names.tsv:1: the name contains"},
        {"blank at the end of a name", "LEN\tfoot\t$\t$\n", "foot\tFoot \n",
         "names.tsv:1: the name begins or ends with a blank"},
        {"fromBase of 64 units", "LEN\tfoot\t" + longFormula + "\t$\n", "foot\tFoot\n",
         "formulas.tsv:1: fromBase is 64"},
        {"toBase of 64 units", "LEN\tfoot\t$\t" + longFormula + "\n", "foot\tFoot\n",
         "formulas.tsv:1: toBase is 64"},
        {"extra of 6 units", "CNY\tusd\t$\t$\tABCDEF\n", "usd\tDollar\n",
         "formulas.tsv:1: extra is 6"},
        {"';' in a formula", "LEN\tfoot\t$;*2\t$\n", "foot\tFoot\n",
         "formulas.tsv:1: fromBase contains"},
        {"empty formula", "LEN\tfoot\t$\t\n", "foot\tFoot\n", "formulas.tsv:1: toBase is empty"},
        {"unknown rubric", "LNG\tfoot\t$\t$\n", "foot\tFoot\n",
         "formulas.tsv:1: unknown rubric code \"LNG\""},
        {"lower-case rubric", "len\tfoot\t$\t$\n", "foot\tFoot\n",
         "formulas.tsv:1: unknown rubric"},
        {"key used twice", "LEN\tfoot\t$\t$\nARE\tfoot\t$\t$\n", "foot\tFoot\n",
         "formulas.tsv:2: the key \"foot\" is used twice"},
        {"key named twice", "LEN\tfoot\t$\t$\n", "foot\tFoot\nfoot\tFeet\n",
         "names.tsv:2: the key \"foot\" is named twice"},
        {"missing column", "LEN\tfoot\t$\n", "foot\tFoot\n", "formulas.tsv:1: expected rubric"},
        {"extra column", "LEN\tfoot\t$\t$\t0\tx\n", "foot\tFoot\n",
         "formulas.tsv:1: expected rubric"},
        {"name with a TAB", "LEN\tfoot\t$\t$\n", "foot\tFoot\tFeet\n",
         "names.tsv:1: expected a key"},
        {"broken UTF-8", "LEN\tfoot\t$\t$\n", "foot\tF\xC3t\n",
         "names.tsv:1: the name is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const auto result = Generate(c.formulas, c.names);
        ASSERT_FALSE(result.Succeeded()) << c.what;
        EXPECT_TRUE(result.text.empty()) << c.what;
        EXPECT_EQ(result.errors.front().substr(0, c.message.size()), c.message) << c.what;
    }
}

TEST(UnitDefinitionsGeneratorTest, TheSameNameMayServeTwoRubrics) {
    const auto result =
        Generate("ANG\tdeg\t$\t$\nTMP\tdegc\t$\t$\n", "deg\tDegree\ndegc\tdegree\n");
    EXPECT_TRUE(result.Succeeded());
}

GeneratedSymbols Symbols(const std::string& formulas, const std::string& symbols) {
    return GenerateSymbols({"formulas.tsv", formulas}, {"symbols.tsv", symbols});
}

TEST(UnitSymbolsGeneratorTest, NamesEachUnitByRubricPositionAndFormula) {
    const std::string formulas = "LEN\tmm\t$*1000\t$/1000\n"
                                 "TMP\tkelvin\t$\t$\n"
                                 "LEN\tcubit\t$/0.4572\t$*0.4572\n"
                                 "LEN\tfoot\t$/0.3048\t$*0.3048\n"
                                 "TMP\tcelsius\t$-273.15\t$+273.15\n";
    const std::string symbols = "# key symbols\n"
                                "celsius\t°C\tdegC\r\n"
                                "mm\tmm\n"
                                "cubit\tnone\ta historical measure\n"
                                "foot\tft\tsq ft\n"
                                "kelvin\tK\n";
    const auto result = Symbols(formulas, symbols);
    ASSERT_TRUE(result.Succeeded()) << result.errors.front();
    EXPECT_EQ(result.text, "# KVX Divaderar unit symbols, generated from the formulas and "
                           "symbols tables.\n"
                           "# rubric<TAB>position<TAB>fromBase<TAB>symbol[<TAB>symbol...]\n"
                           "LEN\t0\t$*1000\tmm\n"
                           "TMP\t0\t$\tK\n"
                           "LEN\t2\t$/0.3048\tft\tsq ft\n"
                           "TMP\t1\t$-273.15\t°C\tdegC\n");
}

TEST(UnitSymbolsGeneratorTest, RejectsAmbiguousMissingAndMalformedSymbols) {
    struct Case {
        const char* what;
        std::string symbols;
        std::string message;
    };
    const std::string formulas = "LEN\tmm\t$*1000\t$/1000\nLEN\tMm\t$/1e6\t$*1e6\n"
                                 "ARE\tare\t$/100\t$*100\n";
    const Case cases[] = {
        {"unit without a line", "mm\tmm\nMm\tMm\n", "formulas.tsv:3: the key \"are\" has no line"},
        {"unknown key", "mm\tmm\nMm\tMm\nare\ta\nkm\tkm\n",
         "symbols.tsv:4: the key \"km\" is not in the formulas table"},
        {"key twice", "mm\tmm\nMm\tMm\nare\ta\nmm\tmil\n",
         "symbols.tsv:4: the key \"mm\" has a second line"},
        {"symbol twice in a rubric", "mm\tmm\nMm\tmm\nare\ta\n",
         "symbols.tsv:2: the symbol \"mm\" is already used in rubric LEN at line 1"},
        {"none without a reason", "mm\tmm\nMm\tnone\nare\ta\n",
         "symbols.tsv:2: \"none\" needs one reason"},
        {"none with a blank reason", "mm\tmm\nMm\tnone\t \nare\ta\n",
         "symbols.tsv:2: \"none\" needs one reason"},
        {"no symbol", "mm\tmm\nMm\nare\ta\n", "symbols.tsv:2: expected a key and its symbols"},
        {"empty symbol", "mm\tmm\t\nMm\tMm\nare\ta\n", "symbols.tsv:1: the symbol \"\" is empty"},
        {"symbol of 32 units", "mm\tmm\nMm\t" + Repeat("M", 32) + "\nare\ta\n",
         "symbols.tsv:2: the symbol \"MMMM"},
        {"blank around a symbol", "mm\t mm\nMm\tMm\nare\ta\n",
         "symbols.tsv:1: the symbol \" mm\" begins or ends with a blank"},
        {"control character", "mm\tm\x7Fm\nMm\tMm\nare\ta\n",
         "symbols.tsv:1: the symbol \"m\x7Fm\" contains a control character"},
        {"broken UTF-8", "mm\tm\xC3\nMm\tMm\nare\ta\n",
         "symbols.tsv:1: the symbol \"m\xC3\" is not valid"},
    };
    for (const Case& c : cases) {
        const auto result = Symbols(formulas, c.symbols);
        ASSERT_FALSE(result.Succeeded()) << c.what;
        EXPECT_TRUE(result.text.empty()) << c.what;
        EXPECT_EQ(result.errors.front().substr(0, c.message.size()), c.message) << c.what;
    }
    // Letter case tells symbols apart, and another rubric may reuse one.
    EXPECT_TRUE(Symbols(formulas, "mm\tmm\nMm\tMm\nare\tmm\n").Succeeded());
}

TEST(UnitDefinitionsGeneratorTest, FindsTheDefinitionsFileName) {
    std::string error;
    EXPECT_EQ(FindDefinitionsFileName("# texts\n1\tEnglish\n5004\tKVX Units.dat\r\n", error),
              "KVX Units.dat");
    EXPECT_EQ(FindLanguageText("5005\tLine\\nTab\\tSlash\\\\\n", 5005), "Line\nTab\tSlash\\");
    EXPECT_EQ(FindLanguageText("50040\tx\n", 5004), std::nullopt);

    for (const char* texts : {"1\tEnglish\n", "5004\t\n", "5004\t../units.dat\n", "5004\t..\n"}) {
        error.clear();
        EXPECT_EQ(FindDefinitionsFileName(texts, error), std::nullopt) << texts;
        EXPECT_FALSE(error.empty()) << texts;
    }
}

TEST(UnitDefinitionsGeneratorTest, EncodesLittleEndianWithoutByteOrderMark) {
    EXPECT_EQ(EncodeUtf16Le(u"A\u00E9\U0001D11E"), std::string("A\0\xE9\0\x34\xD8\x1E\xDD", 8));
}

// The build runs the program: on a faulty table it must fail and leave no file
// behind that a later build would take as up to date.
class DefgenProgramTest : public ::testing::Test {
protected:
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(folder_ / file, std::ios::binary) << text;
    }
    int Run() {
        const std::string command =
            std::string("\"") + KVX_DEFGEN + "\" \"" + (folder_ / "formulas.tsv").string() +
            "\" \"" + (folder_ / "names.tsv").string() + "\" \"" +
            (folder_ / "texts.txt").string() + "\" \"" + (folder_ / "program").string() +
            "\" 2>\"" + (folder_ / "stderr.txt").string() + "\"";
        return std::system(command.c_str());
    }
    std::string Read(const std::filesystem::path& file) {
        std::ifstream in(folder_ / file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    test::TempFolder folder_;
};

TEST_F(DefgenProgramTest, WritesTheFileNamedByText5004) {
    Write("formulas.tsv", "LEN\tfoot\t$/0.3048\t$*0.3048\n");
    Write("names.tsv", "foot\tFoot\n");
    Write("texts.txt", "5004\tKVX Test.dat\n");
    ASSERT_EQ(Run(), 0) << Read("stderr.txt");
    const std::string bytes = Read("program/KVX Test.dat");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("*\0", 2));
    EXPECT_NE(bytes.find(std::string("L\0E\0N\0;\0F\0", 10)), std::string::npos);
}

TEST_F(DefgenProgramTest, FailsWithTheFaultAndWritesNothing) {
    Write("formulas.tsv", "LEN\tfoot\t$/0.3048\t$*0.3048\nLEN\tinch\t$/0.0254\t$*0.0254\n");
    Write("names.tsv", "foot\tFoot\n");
    Write("texts.txt", "5004\tKVX Test.dat\n");
    EXPECT_NE(Run(), 0);
    EXPECT_NE(Read("stderr.txt").find("formulas.tsv:2: the key \"inch\" has no name"),
              std::string::npos)
        << Read("stderr.txt");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "program" / "KVX Test.dat"));

    Write("names.tsv", "foot\tFoot\ninch\tInch\n");
    Write("texts.txt", "1\tEnglish\n");
    EXPECT_NE(Run(), 0);
    EXPECT_NE(Read("stderr.txt").find("text 5004"), std::string::npos) << Read("stderr.txt");
}

} // namespace
} // namespace kvx::defgen
