// Runs the built kvx as a process against a fixture program folder (kvx, the
// English module and a small definitions file of its own) with fresh XDG folders.

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <span>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvx {
namespace {

namespace fs = std::filesystem;

// Units whose results are easy to check by hand. "Pound" is both a currency and
// a mass; "Degree" begins two temperatures; the radiation rubric has sub-rubrics.
constexpr std::u16string_view kDefinitions = u"CNY;Euro;$;$;EUR\n"
                                             u"CNY;US dollar;$/0.9;$*0.9;USD\n"
                                             u"CNY;Pound;$/1.25;$*1.25;GBP\n"
                                             u"LEN;Metre;$;$\n"
                                             u"LEN;Foot;$/0.3048;$*0.3048\n"
                                             u"LEN;Kilometre;$/1000;$*1000\n"
                                             u"LEN;Ångström;$*1e10;$/1e10\n"
                                             u"MAS;Kilogram;$;$\n"
                                             u"MAS;Pound;$/0.45359237;$*0.45359237\n"
                                             u"MAS;Gramme;$*1000;$/1000\n"
                                             u"TMP;Degree Celsius;$;$\n"
                                             u"TMP;Degree Fahrenheit;$*1.8+32;$-32/1.8\n"
                                             u"TME;Hour;$/3600;$*3600\n"
                                             u"TME;Minute;$/60;$*60\n"
                                             u"TME;Second;$;$\n"
                                             u"RAD;Becquerel;$;$;0\n"
                                             u"RAD;Curie;$/3.7e10;$*3.7e10;0\n"
                                             u"RAD;Gray;$;$;1\n"
                                             u"RAD;Rad;$*100;$/100;1\n";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program_);
        fs::copy_file(KVX_CLI_FILE, program_ / "kvx");
        fs::copy_file(KVX_ENGLISH_MODULE, program_ / "english.so");
        WriteUtf16(program_ / "KVX Divaderar English.dat", kDefinitions);
        // The child process inherits these: its settings, documents and cache.
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (home_ / "Documents").c_str(), 1);
        fs::create_directories(home_ / "Documents");
    }

    static void WriteUtf16(const fs::path& file, std::u16string_view text) {
        const auto bytes = Utf16LittleEndianBytes(text);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    SettingsStore& Settings() {
        if (!store_) {
            hive_ = std::make_unique<Registry>(CurrentUserHiveFile());
            store_ = std::make_unique<SettingsStore>(*hive_);
        }
        return *store_;
    }
    void ChooseEnglish() { Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so"); }

    Outcome Run(const std::vector<std::string>& args, const std::string& input = "",
                const std::string& environment = "") {
        const fs::path in = home_ / "in.txt";
        std::ofstream(in, std::ios::binary) << input;
        std::string command = environment + " " + Quoted(kvx_.string());
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        command += " < " + Quoted(in.string()) + " > " + Quoted((home_ / "out.txt").string()) +
                   " 2> " + Quoted((home_ / "err.txt").string());
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = ReadText(home_ / "out.txt");
        outcome.err = ReadText(home_ / "err.txt");
        return outcome;
    }

    test::TempFolder home_;
    const fs::path program_ = home_ / "program";
    fs::path kvx_ = program_ / "kvx";
    std::unique_ptr<Registry> hive_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(CliTest, ConvertsAcrossRubricsWithTheRubricsStoredOrAskedFormat) {
    ChooseEnglish();
    Settings().WriteInt(u"Settings", u"TME.ViewResult", 2);
    Settings().WriteInt(u"Settings", u"TME.PrecisionResult", 3);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"12", "Foot", "Metre"}, "3.6576\n"},
        {{"1", "Metre", "Foot"}, "3.2808399\n"},
        {{"-40", "Degree Celsius", "Degree Fahrenheit"}, "-40\n"},
        {{"100", "Degree Fahrenheit", "Degree Celsius"}, "37.777778\n"},
        // The formula language: strictly from left to right.
        {{"1.5*3", "Hour", "Second"}, "16200\n"},
        {{"100", "Second", "Minute"}, "1.667\n"}, // TME stores fixed notation, 3 digits
        {{"2+3*4", "Kilogram", "Gramme"}, "20000\n"},
        {{"1,5", "Kilometre", "Metre"}, "1500\n"},
        {{"-n", "e", "-p", "2", "12", "Foot", "Metre"}, "3.66e+00\n"},
        {{"--precision=0", "-nf", "1.5*3", "Hour", "Minute"}, "270\n"},
        {{"1", "Gray", "Rad"}, "100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 3] + " " + c.args.back());
        // Numbers are written the same whatever the user's locale.
        const Outcome outcome = Run(c.args, "", "LC_ALL=de_DE.UTF-8");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CliTest, CurrenciesGoByCodeWithTheStoredRateAndAManualOneWithoutItsMark) {
    ChooseEnglish();
    EXPECT_EQ(Run({"100", "USD", "EUR"}).out, "90\n"); // the definitions' own rate
    Settings().WriteString(u"Currencies", u"USD", u"0.8");
    Settings().WriteString(u"Currencies", u"GBP", u"-1.5");
    EXPECT_EQ(Run({"100", "usd", "eur"}).out, "80\n");
    EXPECT_EQ(Run({"100", "gbp", "US dollar"}).out, "187.5\n");
}

// With the shipped English units: a currency tied to the dollar is listed and
// converts by its code at its stored rate.
TEST_F(CliTest, AShippedDollarPegConvertsByItsCode) {
    ChooseEnglish();
    fs::copy_file(fs::path(KVX_PROGRAM_DIR) / "KVX Divaderar English.dat",
                  program_ / "KVX Divaderar English.dat", fs::copy_options::overwrite_existing);
    EXPECT_NE(Run({"--list", "CNY"}).out.find("\nSaudi riyal\tSAR\t0.2352\t2026-10-01\tbuilt-in\n"),
              std::string::npos);
    Settings().WriteString(u"Currencies", u"SAR", u"0.2");
    const Outcome outcome = Run({"10", "sar", "EUR"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "2\n");
    // A currency that only the UN quotes, as a four-word request and by its name.
    EXPECT_EQ(Run({"1000", "BDT", "in", "EUR"}).out, "7.20206\n");
    EXPECT_EQ(Run({"1000", "bangladeshi taka", "EUR"}).out, "7.20206\n");
}

TEST_F(CliTest, TheUsersCustomUnitsJoinTheCatalogue) {
    ChooseEnglish();
    WriteUtf16(home_ / "Documents/KVX Divaderar Custom.dat",
               u"CUS;Whole;$;$\nCUS;Half;$*2;$/2\nLEN;Rod;$/5.0292;$*5.0292\n");
    EXPECT_EQ(Run({"3", "Whole", "Half"}).out, "6\n");
    EXPECT_EQ(Run({"1", "Rod", "Metre"}).out, "5.0292\n");
}

// A custom unit named like a built-in one is "Foot (custom)" wherever kvx names
// it, and by that name it is reached; plain "Foot" stays the built-in foot.
TEST_F(CliTest, ACustomUnitThatShadowsABuiltInOneIsToldApartAndBothAreReached) {
    ChooseEnglish();
    WriteUtf16(home_ / "Documents/KVX Divaderar Custom.dat",
               u"LEN;Foot;$/0.5;$*0.5\nLEN;Rod;$/5.0292;$*5.0292\nCUS;Metre;$;$\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    } cases[] = {
        {{"1", "Foot", "Metre"}, "0.3048\n", ""},
        {{"1", "LEN:Foot", "Kilometre"}, "0.0003048\n", ""},
        {{"1", "Foot (custom)", "Metre"}, "0.5\n", ""},
        {{"1", "len:foot (CUSTOM)", "Metre"}, "0.5\n", ""},
        {{"2", "Foot (custom)", "Foot"}, "3.2808399\n", ""},
        {{"1", "Fo", "Metre"}, "", "kvx: ambiguous unit \"Fo\": Foot, Foot (custom)\n"},
        {{"--list", "len"}, "Metre\nFoot\nKilometre\nÅngström\nFoot (custom)\nRod\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.at(1));
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
    const std::string names = Run({"--names"}).out;
    EXPECT_NE(names.find("\nFoot (custom)\n"), std::string::npos) << names;
    const std::string json = Run({"--json", "1", "Foot (custom)", "Foot"}).out;
    EXPECT_NE(json.find("\"from\":\"Foot (custom)\",\"to\":\"Foot\""), std::string::npos) << json;
}

TEST_F(CliTest, ACustomUnitsFileItCannotReadWholeIsReportedOnStandardError) {
    ChooseEnglish();
    const fs::path custom = home_ / "Documents/KVX Divaderar Custom.dat";
    const std::u16string units = u"CUS;Whole;$;$\nCUS;Half;$*2;$/2\n";
    std::u16string huge = units;
    while (huge.size() * 2 < (size_t{3} << 19))
        huge += u"* A comment line that only makes the file long\n";
    huge += u"CUS;Quarter;$*4;$/4\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // empty: none
    };
    std::string utf32;
    for (const char16_t unit : units)
        utf32.append({static_cast<char>(unit), '\0', '\0', '\0'});
    const Case cases[] = {
        {"UTF-16 with a byte-order mark", "\xFF\xFE" + test::Utf16Bytes(units), ""},
        {"over the bound", test::Utf16Bytes(huge), " is larger than 1 MiB: the units up to there"},
        {"UTF-8", "CUS;Whole;$;$\nCUS;Half;$*2;$/2\n", " is not UTF-16 little-endian text"},
        {"UTF-32", utf32, " is not UTF-16 little-endian text"},
        {"no line end in the bound",
         test::Utf16Bytes(units.substr(0, 13) + std::u16string(size_t{1} << 19, u' ')),
         " is larger than 1 MiB and has no line end within its first 1 MiB, so none of its units "
         "could be read"},
        {"a unit without formulas", test::Utf16Bytes(u"CUS;Whole;$;$\nCUS;Empty;;\n" + units),
         ", line 2: a unit without its formulas, which was not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(custom, std::ios::binary) << c.bytes;
        const Outcome outcome = Run({"3", "Whole", "Half"});
        if (c.message.empty()) {
            EXPECT_EQ(outcome.out, "6\n");
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        // Said once, naming the file, however many units the call uses.
        EXPECT_EQ(
            outcome.err.find("kvx: the custom units file \"" + custom.string() + "\"" + c.message),
            0u)
            << outcome.err;
        EXPECT_EQ(outcome.err.find("custom units file", 10), std::string::npos) << outcome.err;
    }
    // The unit past the bound is not known.
    std::ofstream(custom, std::ios::binary) << test::Utf16Bytes(huge);
    const Outcome quarter = Run({"3", "Whole", "Quarter"});
    EXPECT_EQ(quarter.status, 1);
    EXPECT_NE(quarter.err.find("the rest was not read"), std::string::npos);
    EXPECT_NE(quarter.err.find("unknown unit \"Quarter\""), std::string::npos) << quarter.err;
}

TEST_F(CliTest, NamesFromFilesReachTheTerminalWithoutControlCharacters) {
    ChooseEnglish();
    WriteUtf16(home_ / "Documents/KVX Divaderar Custom.dat",
               u"CUS;\x1B[2JWipe;$;$\nCUS;Bell\x07\u009B31m;$;$\n"
               u"CNY;Coin;$;$;X\x1BZ\n");
    const std::string replacement = "\xEF\xBF\xBD";
    const Outcome list = Run({"--list", "cus"});
    EXPECT_EQ(list.out, replacement + "[2JWipe\nBell" + replacement + replacement + "31m\n");
    const std::string currencies = Run({"--list", "cny"}).out;
    EXPECT_NE(currencies.find("Coin\tX" + replacement + "Z\t"), std::string::npos) << currencies;
    const std::string names = Run({"--names"}).out;
    EXPECT_NE(names.find("\nBell" + replacement + replacement + "31m\n"), std::string::npos);
    for (const std::string& out : {list.out, currencies, names}) {
        EXPECT_EQ(out.find('\x1B'), std::string::npos) << out;
        EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
        EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos) << out;
    }
}

TEST_F(CliTest, NamesMatchByCaseFoldingUniqueBeginningsAndRubricPrefixes) {
    ChooseEnglish();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string errPart;
    };
    const Case cases[] = {
        {{"12", "FOOT", "metre"}, 0, "3.6576\n", ""},
        {{"12", "fo", "kilo"}, 0, "0.0036576\n", ""},
        {{"2", "ÅNGSTRÖM", "metre"}, 0, "2e-10\n", ""},
        // "Pound" is a mass and a currency: the other unit settles it...
        {{"1", "pound", "kilogram"}, 0, "0.45359237\n", ""},
        {{"1", "Pound", "Euro"}, 0, "1.25\n", ""},
        // ...or the rubric, by code or by name.
        {{"1", "MAS:Pound", "gramme"}, 0, "453.59237\n", ""},
        {{"2", "currencies:pound", "CNY:POUND"}, 0, "2\n", ""},
        {{"2", "Pound", "Pound"}, 1, "", "ambiguous unit \"Pound\": CNY:Pound, MAS:Pound"},
        {{"1", "degree", "Degree Celsius"},
         1,
         "",
         "ambiguous unit \"degree\": Degree Celsius, Degree Fahrenheit"},
        {{"1", "Fot", "Metre"}, 1, "", "unknown unit \"Fot\"; near matches: Foot"},
        {{"1", "Foot", "Kilogram"},
         1,
         "",
         "the units are not in the same rubric: \"Foot\" is in Length, \"Kilogram\" in Mass"},
        // Units of two sub-rubrics measure different things.
        {{"1", "Curie", "Gray"}, 1, "", "\"Curie\" is in Radiation: Activity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
    }
}

TEST_F(CliTest, ASymbolComesBeforeANameWhichStillServesWhereTheSymbolPairsWithNothing) {
    ChooseEnglish();
    // "fo" is the hour's symbol here and the beginning of "Foot".
    std::ofstream(program_ / "unit-symbols.tsv") << "TME\t0\t$/3600\tfo\nLEN\t1\t$/0.3048\tft\n";
    EXPECT_EQ(Run({"1", "fo", "Minute"}).out, "60\n");
    EXPECT_EQ(Run({"1", "fo", "Metre"}).out, "0.3048\n");
    // A symbol in one letter case stands for the unit whose symbol it is in
    // another; one of mixed case was typed as meant.
    EXPECT_EQ(Run({"1", "FT", "Metre"}).out, "0.3048\n");
    const Outcome wrongCase = Run({"1", "Ft", "Metre"});
    EXPECT_EQ(wrongCase.status, 1);
    EXPECT_NE(wrongCase.err.find("unknown unit \"Ft\"; near matches: ft"), std::string::npos)
        << wrongCase.err;
    // A hidden unit still answers to a whole symbol.
    Settings().WriteInt(u"NonAffichage\\LEN", u"Count", 1);
    Settings().WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    EXPECT_EQ(Run({"1", "ft", "Metre"}).out, "0.3048\n");
}

TEST_F(CliTest, HiddenUnitsAnswerOnlyToTheirWholeName) {
    ChooseEnglish();
    Settings().WriteInt(u"NonAffichage\\LEN", u"Count", 1);
    Settings().WriteString(u"NonAffichage\\LEN", u"Item0", u"Kilometre");
    EXPECT_EQ(Run({"1", "kilometre", "metre"}).out, "1000\n");
    EXPECT_EQ(Run({"1", "kilo", "metre"}).status, 1);
    EXPECT_EQ(Run({"--list", "LEN"}).out, "Metre\nFoot\nÅngström\n");
}

// The favourite pairs of the window, one a line in their order, each unit named
// so that kvx takes it back; a damaged row and a pair with a hidden unit are left out.
TEST_F(CliTest, FavouritesListThePairsOfTheWindowAsKvxTakesThemBack) {
    ChooseEnglish();
    const std::u16string rows[] = {
        u"1\tTMP\tp:1:$*1.8+32\tp:0:$",
        u"not a row",
        u"1\tCNY\tc:USD\tc:EUR",
        u"1\tLEN\tp:2:$/1000\tp:0:$",
        u"1\tMAS\tp:1:$/0.45359237\tp:0:$",
    };
    for (int place = 0; place < static_cast<int>(std::size(rows)); ++place)
        Settings().WriteString(u"Favourites", u"Row" + FromUtf8(std::to_string(place)),
                               rows[place]);
    Settings().WriteInt(u"NonAffichage\\LEN", u"Count", 1);
    Settings().WriteString(u"NonAffichage\\LEN", u"Item0", u"Kilometre");

    const Outcome listed = Run({"--favourites"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "TMP:Degree Fahrenheit\tTMP:Degree Celsius\n"
                          "CNY:US dollar\tCNY:Euro\n"
                          "MAS:Pound\tMAS:Kilogram\n");
    std::istringstream lines(listed.out);
    std::string line;
    std::vector<std::string> results;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        results.push_back(Run({"10", line.substr(0, tab), line.substr(tab + 1)}).out);
    }
    EXPECT_EQ(results, (std::vector<std::string>{"-12.222222\n", "9\n", "4.5359237\n"}));
    EXPECT_EQ(Run({"--favourites", "--names"}).status, 2);
}

TEST_F(CliTest, BadEntriesAndUsageErrorsHaveTheirOwnStatuses) {
    ChooseEnglish();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errPart;
    };
    const Case cases[] = {
        {{"abc", "Foot", "Metre"}, 1, "bad entry \"abc\""},
        {{"Foot", "12", "Metre"}, 1, "unknown unit \"12\""},
        {{"12 ft", "Foot", "Metre"}, 1, "bad entry \"12 ft\""},
        {{"", "Foot", "Metre"}, 1, "bad entry"},
        // What was typed comes back without its control characters.
        {{"1", "fo\x1b[2J", "Metre"}, 1, "unknown unit \"fo\xEF\xBF\xBD[2J\""},
        {{"1\x1b[2J", "Foot", "Metre"}, 1, "bad entry \"1\xEF\xBF\xBD[2J\""},
        {{"--\x1b[2J"}, 2, "unknown option --?[2J"},
        {{"12", "Foot"}, 2, "expected ENTRY FROM TO"},
        {{"-x", "12", "Foot", "Metre"}, 2, "unknown option -x"},
        {{"-n", "q", "12", "Foot", "Metre"}, 2, "notation"},
        {{"-p", "11", "12", "Foot", "Metre"}, 2, "precision"},
        {{"--list", "--update-rates"}, 2, "alone"},
        {{"--list", "XYZ"}, 1, "unknown rubric"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(Run({"--help"}).status, 0);
    EXPECT_EQ(Run({"--version"}).out, "kvx (KVX Divaderar) 1.10\n");
}

TEST_F(CliTest, AStreamConvertsEveryLineInOrderAndReportsABadOneByItsNumber) {
    ChooseEnglish();
    const std::string input = "12\tFoot\tMetre\n"
                              "1 Nowhere Metre\n"
                              "'1.5*3' Hour Minute\n"
                              "\n"
                              "1 \"Degree Celsius\" \"Degree Fahrenheit\"\r\n"
                              " 2 \t Kilogram\t Gramme \n"
                              "3 Whole\n"
                              "1 Foot Metre"; // no line end at the end
    const Outcome outcome = Run({}, input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "3.6576\n270\n33.8\n2000\n0.3048\n");
    EXPECT_NE(outcome.err.find("line 2: unknown unit \"Nowhere\""), std::string::npos);
    EXPECT_NE(outcome.err.find("line 7: expected three fields"), std::string::npos);
    EXPECT_EQ(outcome.err.find("line 5"), std::string::npos) << outcome.err;

    const Outcome clean = Run({"-p", "3"}, "1 Foot Metre\n2 Foot Metre\n");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "0.305\n0.61\n");

    // The blanks of other keyboards part the fields as a space does.
    const Outcome blanks = Run({"-p", "3"}, "1\u00A0Foot\u2009Metre\n1\u202F\u2007Foot Metre\n");
    EXPECT_EQ(blanks.out, "0.305\n0.305\n") << blanks.err;
}

TEST_F(CliTest, JsonCarriesTheValueTheUnitsTheRubricAndTheText) {
    ChooseEnglish();
    const Outcome outcome = Run({"--json", "-n", "f", "-p", "2", "12", "foot", "METRE"});
    ASSERT_EQ(outcome.status, 0);
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
    EXPECT_EQ(object["entry"].toString(), "12");
    EXPECT_DOUBLE_EQ(object["value"].toDouble(), 3.6576);
    EXPECT_EQ(object["from"].toString(), "Foot");
    EXPECT_EQ(object["to"].toString(), "Metre");
    EXPECT_EQ(object["rubric"].toObject()["code"].toString(), "LEN");
    EXPECT_EQ(object["rubric"].toObject()["name"].toString(), "Length");
    EXPECT_EQ(object["text"].toString(), "3.66");

    // One object per line of a stream; a result that is no finite number is an
    // error, in its own object.
    const Outcome lines = Run({"--json"}, "1 Curie Becquerel\n1/0 Metre Foot\n");
    std::istringstream in(lines.out);
    std::string line;
    std::vector<QJsonObject> objects;
    while (std::getline(in, line))
        objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["rubric"].toObject()["subRubric"].toString(), "Activity");
    EXPECT_DOUBLE_EQ(objects[0]["value"].toDouble(), 3.7e10);
    EXPECT_EQ(objects[1]["error"].toString(), "the result is not a finite number");
    const Outcome failed = Run({"--json", "1e308", "Kilometre", "Metre"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(failed.out)).object()["error"],
              "the result is not a finite number");
}

TEST_F(CliTest, JsonOfCurrenciesCarriesTheDayAndSourceOfEachRate) {
    ChooseEnglish();
    Settings().WriteString(u"Currencies", u"USD", u"0.8");
    Settings().WriteString(u"CurrencyDates", u"USD", u"2026-12-11");
    Settings().WriteString(u"CurrencySources", u"USD", u"ECB");
    Settings().WriteString(u"Settings", u"RatesDate", u"2026-12-12");
    Settings().WriteString(u"Settings", u"RatesSource", u"rates.example.com");
    Settings().WriteString(u"Currencies", u"GBP", u"-1.2");
    Settings().WriteString(u"CurrencyDates", u"GBP", u"2026-12-03");
    const auto json = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "--json");
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.err, "");
        return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out))
            .object()["rates"]
            .toObject();
    };
    const QJsonObject both = json({"100", "USD", "GBP"});
    EXPECT_EQ(both["date"].toString(), "2026-12-03"); // the older of the two
    EXPECT_EQ(both["source"].toString(), "by hand");
    EXPECT_EQ(both["from"].toObject()["code"].toString(), "USD");
    EXPECT_EQ(both["from"].toObject()["date"].toString(), "2026-12-11");
    EXPECT_EQ(both["from"].toObject()["source"].toString(), "ECB");
    EXPECT_EQ(both["to"].toObject()["source"].toString(), "by hand");

    const QJsonObject fromEuro = json({"1", "EUR", "USD"});
    EXPECT_TRUE(fromEuro["from"].toObject()["base"].toBool());
    EXPECT_EQ(fromEuro["date"].toString(), "2026-12-11");
    // A store of an older version says neither: null, not the last update's day.
    Settings().DeleteValue(u"CurrencyDates", u"USD");
    EXPECT_TRUE(json({"1", "EUR", "USD"})["date"].isNull());
    EXPECT_FALSE(json({"1", "Metre", "Foot"}).contains("from")); // no rates outside currencies
}

// A result read at a terminal warns of a rate more than a week old, on standard
// error and only there; JSON and streams carry the days instead.
TEST_F(CliTest, AnOldRateIsMentionedOnlyToATerminal) {
    ChooseEnglish();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const int keepOpen = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const auto toTerminal = [&](const std::vector<std::string>& args, const std::string& input) {
        std::string command = Quoted((program_ / "kvx").string());
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        command +=
            " < " + Quoted((home_ / "in.txt").string()) + " > /dev/null 2> " + Quoted(terminal);
        std::ofstream(home_ / "in.txt") << input;
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string said;
        pollfd ready{master, POLLIN, 0};
        char buffer[512];
        while (::poll(&ready, 1, 200) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            said.append(buffer, static_cast<size_t>(got));
        }
        return said;
    };
    const std::string warned = toTerminal({"100", "USD", "EUR"}, "");
    EXPECT_TRUE(warned.starts_with("kvx: the USD rate is ")) << warned;
    EXPECT_NE(warned.find(" days old (2026-10-01, built-in); kvx --update-rates"),
              std::string::npos)
        << warned;
    EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1);
    EXPECT_EQ(toTerminal({"--json", "100", "USD", "EUR"}, ""), "");
    EXPECT_EQ(toTerminal({}, "100 USD EUR\n"), "");
    EXPECT_EQ(toTerminal({"12", "Foot", "Metre"}, ""), "");
    // A fresh rate is no news.
    Settings().WriteString(u"Currencies", u"USD", u"-0.8");
    Settings().WriteString(
        u"CurrencyDates", u"USD",
        QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toStdU16String());
    EXPECT_EQ(toTerminal({"100", "USD", "EUR"}, ""), "");
    EXPECT_EQ(Run({"100", "EUR", "GBP"}).err, ""); // not a terminal
    ::close(keepOpen);
    ::close(master);
}

TEST_F(CliTest, ListShowsTheRubricsInTheUsersOrderAndTheUnitsOfOne) {
    ChooseEnglish();
    Settings().WriteInt(u"SortedRubrics", u"SortRub#0", 1);
    Settings().WriteInt(u"SortedRubrics", u"SortRub#1", 0);
    const Outcome rubrics = Run({"--list"});
    EXPECT_EQ(rubrics.status, 0);
    EXPECT_TRUE(rubrics.out.starts_with("LEN\tLength\t4\nCNY\tCurrencies\t3\nARE\tArea\t0\n"))
        << rubrics.out;
    EXPECT_EQ(std::count(rubrics.out.begin(), rubrics.out.end(), '\n'), 23);
    // A currency with its rate in euros, the day of the rate and its source.
    Settings().WriteString(u"Currencies", u"GBP", u"-1.2");
    Settings().WriteString(u"CurrencyDates", u"GBP", u"2026-12-03");
    EXPECT_EQ(Run({"--list", "cny"}).out, "Euro\tEUR\t1\t\tbase\n"
                                          "US dollar\tUSD\t0.9\t2026-10-01\tbuilt-in\n"
                                          "Pound\tGBP\t1.2\t2026-12-03\tby hand\n");
    // For the shell's completion: every name once, and the currency codes.
    const std::string names = Run({"--names"}).out;
    EXPECT_TRUE(names.starts_with("Euro\nEUR\nUS dollar\nUSD\nPound\nGBP\nMetre\n")) << names;
    EXPECT_EQ(names.find("\nPound\n", names.find("GBP")), std::string::npos);
    EXPECT_NE(names.find("\nGramme\n"), std::string::npos);
    EXPECT_EQ(Run({"--list", "radiation"}).out,
              "Becquerel\tActivity\nCurie\tActivity\nGray\tAbsorbed dose\nRad\tAbsorbed dose\n");
}

TEST_F(CliTest, WithoutAChosenLanguageTheEnglishFilesOfTheProgramFolderServe) {
    // No settings store at all, as before the first start; kvx doesn't create one.
    const Outcome outcome = Run({"--json", "12", "Foot", "Metre"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"name\":\"Length\""), std::string::npos);
    EXPECT_FALSE(fs::exists(CurrentUserHiveFile()));

    // Without the English module the rubrics go by their codes.
    fs::remove(program_ / "english.so");
    EXPECT_EQ(Run({"12", "Foot", "Metre"}).out, "3.6576\n");
    EXPECT_TRUE(Run({"--list"}).out.starts_with("CNY\t\t3\n"));
}

TEST_F(CliTest, ADamagedInstallationIsReportedWithItsOwnStatus) {
    Settings().WriteString(u"Settings", u"LanguageDLLName", u"missing.so");
    Outcome outcome = Run({"12", "Foot", "Metre"});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("seems to be damaged"), std::string::npos);

    ChooseEnglish();
    fs::remove(program_ / "KVX Divaderar English.dat");
    outcome = Run({"12", "Foot", "Metre"});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("The unit definitions file cannot be read"), std::string::npos);
    // One line, as every message of kvx.
    EXPECT_TRUE(outcome.err.starts_with("kvx: ")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

TEST_F(CliTest, UpdateRatesStoresTheDownloadedRatesOrReportsTheFailure) {
    ChooseEnglish();
    {
        test::OneShotServer server(test::Response("200 OK", "USD;0.5\nGBP;2\n"));
        const Outcome outcome =
            Run({"--update-rates"}, "", "LC_ALL=C KVX_SERVER_URL=" + Quoted(server.Address()));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // One line per source, then the update as a whole.
        EXPECT_TRUE(outcome.out.starts_with("127.0.0.1: 2 rates of ")) << outcome.out;
        EXPECT_NE(outcome.out.find("\nThe currency rates have been updated.\nLast update: "),
                  std::string::npos)
            << outcome.out;
        EXPECT_NE(server.Request().find("GET /cvf/CurrenciesUpdate.cvf"), std::string::npos);
    }
    EXPECT_EQ(Run({"10", "USD", "GBP"}).out, "2.5\n");

    // Each failure is named on its source's line, and as the window's update
    // dialog names it.
    const std::string noConnection = "Please check your Internet connection";
    const std::string unusable = "The rates server's answer contains no usable currency rates";
    struct Case {
        const char* what;
        std::string answer;
        bool listening;
        std::string words;
    };
    const Case cases[] = {
        {"no server", "", false, noConnection},
        {"not found", test::Response("404 Not Found", "USD;0.1\n"), true, unusable},
        {"server error", test::Response("500 Internal Server Error", "USD;0.1\n"), true, unusable},
        {"a portal's page", test::Response("200 OK", "<html><body>Sign in</body></html>\n"), true,
         unusable},
        {"a bad number", test::Response("200 OK", "USD;1" + std::string(300, '0') + "\n"), true,
         unusable},
        {"a body over the limit", test::Response("200 OK", std::string(2 << 20, '\n')), true,
         unusable},
        {"a file cut short", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nGBP;1.17\nUSD;0.9", true,
         unusable},
        {"a body shorter than its length",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nUSD;0.9\n", true,
         noConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::OneShotServer server(c.answer, c.listening);
        const Outcome failed =
            Run({"--update-rates"}, "", "KVX_SERVER_URL=" + Quoted(server.Address()));
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.out, "");
        EXPECT_TRUE(failed.err.starts_with("kvx: 127.0.0.1: ")) << failed.err;
        EXPECT_NE(failed.err.find(c.words), std::string::npos) << failed.err;
        EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 2) << failed.err;
        EXPECT_EQ(Run({"10", "USD", "GBP"}).out, "2.5\n");
    }
}

} // namespace
} // namespace kvx

namespace kvx {
namespace {

// The build's own program folder: every shipped unit with its symbols.
class ShippedSymbolsCliTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        kvx_ = fs::path(KVX_PROGRAM_DIR) / "kvx";
    }
};

TEST_F(ShippedSymbolsCliTest, SymbolsConvertInEveryRubricWithTheirLetterCase) {
    struct Case {
        std::vector<std::string> args;
        std::string out; // empty: no conversion (unknown or ambiguous unit)
    };
    const Case cases[] = {
        {{"5", "EUR", "€"}, "5\n"},
        {{"2", "£", "GBP"}, "2\n"},
        {{"12", "ft", "m"}, "3.6576\n"},
        {{"12ft", "m"}, "3.6576\n"},
        {{"12 ft", "m"}, "3.6576\n"},
        {{"12", "ft", "to", "m"}, "3.6576\n"},
        {{"12", "ft", "in"}, "144\n"},
        {{"12", "Foot", "m"}, "3.6576\n"},
        {{"1", "mm", "m"}, "0.001\n"},
        {{"1", "Mm", "m"}, "1000000\n"},
        {{"1", "m²", "cm2"}, "10000\n"},
        {{"1", "L", "dm³"}, "1\n"},
        // The litre and the lambert, the millilitre and the millilambert: only a
        // rubric settles them.
        {{"1", "L", "mL"}, ""},
        {{"1", "VOL:L", "mL"}, "1000\n"},
        {{"1", "lb", "kg"}, "0.45359237\n"},
        {{"36", "km/h", "m/s"}, "10\n"},
        {{"100", "°F", "°C"}, "37.777778\n"},
        {{"100", "degF", "degC"}, "37.777778\n"},
        {{"-40°F", "°C"}, "-40\n"},
        {{"0", "°C", "K"}, "273.15\n"},
        {{"1", "mbar", "Pa"}, "100\n"},
        {{"1", "Mbar", "Pa"}, ""},
        {{"1", "kPa", "hPa"}, "10\n"},
        {{"90", "min", "h"}, "1.5\n"},
        {{"1", "°", "′"}, "60\n"},
        {{"1", "kWh", "MJ"}, "3.6\n"},
        {{"1", "MW", "kW"}, "1000\n"},
        {{"1", "MW", "mW"}, "1e+09\n"},
        {{"1", "mW", "W"}, "0.001\n"},
        {{"1", "kilowatt", "MW"}, "0.001\n"},
        {{"1", "Ci", "Bq"}, "3.7e+10\n"},
        {{"1", "kN", "N"}, "1000\n"},
        {{"60", "rpm", "rev/s"}, "1\n"},
        {{"1", "P", "cP"}, "100\n"},
        {{"1", "klx", "lx"}, "1000\n"},
        {{"1", "T", "mT"}, "1000\n"},
        {{"1", "kNm", "Nm"}, "1000\n"},
        {{"1", "m³/s", "L/s"}, "1000\n"},
        {{"100", "km/L", "L/100 km"}, "1\n"},
        {{"30", "mpg", "L/100 km"}, "7.8404861\n"},
        // A symbol of two rubrics is settled by the other unit: the barn and the
        // bit, the foot and the minute of arc.
        {{"1", "b", "m²"}, "1e-28\n"},
        {{"1", "b", "B"}, "0.125\n"},
        {{"30", "′", "°"}, "0.5\n"},
        {{"1", "′", "m"}, "0.3048\n"},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const std::string& arg : c.args)
            typed += arg + " ";
        SCOPED_TRACE(typed);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.out.empty() ? 1 : 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
    }
    EXPECT_NE(Run({"1", "fot", "m"}).err.find("near matches: ft,"), std::string::npos);
    EXPECT_NE(Run({"1", "Mbar", "Pa"}).err.find("near matches: mbar,"), std::string::npos);
}

TEST_F(ShippedSymbolsCliTest, UnitFlagStreamJsonAndListCarryTheSymbols) {
    EXPECT_EQ(Run({"-u", "12", "ft", "m"}).out, "3.6576 m\n");
    const Outcome lines =
        Run({"--unit"}, "12 ft to m\n12ft in\n1\tUS gal\tL\n100 \"°F\" °C\n1 ft\n");
    EXPECT_EQ(lines.out, "3.6576 m\n144 in\n3.7854118 L\n37.777778 °C\n");
    EXPECT_NE(lines.err.find("line 5: expected three fields"), std::string::npos) << lines.err;

    const Outcome json = Run({"--json", "12", "ft", "m"});
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(object["fromSymbols"].toArray().first().toString(), "ft");
    EXPECT_EQ(object["toSymbols"].toArray().size(), 1);
    EXPECT_EQ(object["toSymbols"].toArray().first().toString(), "m");

    const std::string units = Run({"--list", "TMP"}).out;
    EXPECT_NE(units.find("Degree Fahrenheit\t°F, ℉, degF, F\n"), std::string::npos) << units;
    const std::string names = Run({"--names"}).out;
    EXPECT_NE(names.find("\nkm/h\n"), std::string::npos);
    EXPECT_NE(names.find("\nL/100 km\n"), std::string::npos);
}

// Quantities and targets of several parts, with the shipped units, as typed.
TEST_F(ShippedSymbolsCliTest, QuantitiesAndTargetsOfSeveralPartsGiveTheirExactTexts) {
    struct Case {
        std::vector<std::string> args;
        std::string out; // empty: an error whose message holds `err`
        std::string err = {};
    };
    const std::vector<std::string> f2 = {"-n", "f", "-p", "2"};
    const auto with = [](std::vector<std::string> options, std::vector<std::string> words) {
        options.insert(options.end(), words.begin(), words.end());
        return options;
    };
    const Case cases[] = {
        // In: summed in the first part's unit.
        {{"5 ft 3 in", "cm"}, "160.02\n"},
        {{"5ft3in", "cm"}, "160.02\n"},
        {{"5' 3\"", "cm"}, "160.02\n"},
        {{"5", "ft", "3", "in", "in", "cm"}, "160.02\n"},
        {{"1 h 30 min", "s"}, "5400\n"},
        {{"1:30:00", "min"}, "90\n"},
        {{"12° 30′ 15″", "rad"}, "0.21823888\n"},
        {{"12d30m15s", "rad"}, "0.21823888\n"},
        {{"11 st 4 lb", "kg"}, "71.667594\n"},
        {{"3/8 in", "mm"}, "9.525\n"},
        {{"2 1/2 cups", "mL"}, "591.47059\n"},
        {{"-5 ft 3 in", "ft"}, "-5.25\n"},
        {{"5 ft", "in"}, "60\n"}, // one part only
        // Out: the last part carries the precision or the fraction.
        {with(f2, {"170", "cm", "ft+in"}), "5 ft 6.93 in\n"},
        {{"--fraction", "16", "170", "cm", "ft+in"}, "5 ft 6 15/16 in\n"},
        {{"100000", "s", "h+min+s"}, "27 h 46 min 40 s\n"},
        // Parts are written in fixed notation, the precision in the last part.
        {{"0.2182", "rad", "°+′+″"}, "12° 30′ 6.98072312″\n"},
        {{"72", "kg", "st+lb"}, "11 st 4.73282877 lb\n"},
        {{"90", "min", "h+min"}, "1 h 30 min\n"},
        {with(f2, {"-u", "170", "cm", "ft+in"}), "5 ft 6.93 in\n"}, // no second symbol
        // Rounding carries upward at every boundary, never "5 ft 12 in".
        {with(f2, {"59.9999", "s", "min+s"}), "1 min 0 s\n"},
        {with(f2, {"11.99999", "in", "ft+in"}), "1 ft 0 in\n"},
        {{"-n", "f", "-p", "1", "15.99", "oz", "lb+oz"}, "1 lb 0 oz\n"},
        {with(f2, {"13.9999", "lb", "st+lb"}), "1 st 0 lb\n"},
        {{"--fraction", "16", "71.99999", "in", "ft+in"}, "6 ft 0 in\n"},
        // One sign in front; zero shows its last part alone.
        {with(f2, {"-170", "cm", "ft+in"}), "-5 ft 6.93 in\n"},
        {{"-5 ft 3 in", "ft+in"}, "-5 ft 3 in\n"},
        {{"0", "cm", "ft+in"}, "0 in\n"},
        // Fractions: reduced, left out at 0, and for a target of one unit too.
        {{"--fraction", "32", "0.09375", "in", "ft+in"}, "3/32 in\n"},
        {{"--fraction", "16", "2.5", "in", "ft+in"}, "2 1/2 in\n"},
        {{"--fraction", "16", "2.01", "in", "ft+in"}, "2 in\n"},
        {{"--fraction", "32", "2.38125", "mm", "in"}, "3/32\n"},
        // A part of another rubric, a target of another rubric, empty parts.
        {{"5 ft 3 lb", "cm"}, "", "\"ft\" is in Length, \"lb\" in Mass"},
        {{"5 ft 3 in", "kg"}, "", "\"ft\" is in Length, \"kg\" in Mass"},
        {{"170", "cm", "st+lb"}, "", "\"cm\" is in Length, \"st\" in Mass"},
        {{"170", "cm", "ft+"}, "", "no target of several parts \"ft+\""},
        {{"170", "cm", "ft++in"}, "", "no target of several parts \"ft++in\""},
        {{"170", "cm", "in+ft"}, "", "no target of several parts \"in+ft\""},
        {{"5 ft 3", "cm"}, "", "unknown unit \"ft 3\""},
        {{"--fraction", "0", "1", "in", "ft+in"}, "", "the fraction is a number from 1"},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const std::string& arg : c.args)
            typed += "[" + arg + "]";
        SCOPED_TRACE(typed);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.out, c.out) << outcome.err;
        if (c.out.empty()) {
            EXPECT_NE(outcome.status, 0);
            EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        }
    }
}

TEST_F(ShippedSymbolsCliTest, AStreamAndJsonCarryQuantitiesAndTheirParts) {
    const Outcome lines = Run({"-n", "f", "-p", "2"}, "5 ft 3 in\tcm\n\"5 ft 3 in\" cm\n"
                                                      "170 cm ft+in\n5ft3lb cm\n12 ft m\n");
    EXPECT_EQ(lines.out, "160.02\n160.02\n5 ft 6.93 in\n3.66\n");
    EXPECT_NE(lines.err.find("line 4: the units are not in the same rubric"), std::string::npos)
        << lines.err;

    const auto object = [&](const std::vector<std::string>& args) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(Run(args).out)).object();
    };
    const QJsonObject parts = object({"--json", "--fraction", "16", "-170", "cm", "ft+in"});
    EXPECT_EQ(parts["text"].toString(), "-5 ft 6 15/16 in");
    EXPECT_EQ(parts["to"].toString(), "Inch");
    EXPECT_TRUE(parts["negative"].toBool());
    const QJsonArray amounts = parts["parts"].toArray();
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0].toObject()["symbol"].toString(), "ft");
    EXPECT_EQ(amounts[0].toObject()["amount"].toDouble(), 5);
    EXPECT_EQ(amounts[1].toObject()["symbol"].toString(), "in");
    EXPECT_EQ(amounts[1].toObject()["amount"].toDouble(), 6.9375);

    const QJsonObject quantity = object({"--json", "-5 ft 3 in", "cm"});
    EXPECT_EQ(quantity["entry"].toString(), "-5 ft 3 in");
    EXPECT_EQ(quantity["from"].toString(), "Foot");
    EXPECT_DOUBLE_EQ(quantity["value"].toDouble(), -160.02);
    EXPECT_FALSE(quantity.contains("parts"));
}

} // namespace
} // namespace kvx

namespace kvx {
namespace {

struct Expected {
    std::vector<std::string> args;
    std::string out; // empty: an error whose message holds `err`, with status 1
    std::string err = {};
};

void ExpectOutcomes(std::span<const Expected> cases,
                    const std::function<Outcome(const std::vector<std::string>&)>& run) {
    for (const Expected& c : cases) {
        std::string typed;
        for (const std::string& arg : c.args)
            typed += "[" + arg + "]";
        SCOPED_TRACE(typed);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.out, c.out) << outcome.err;
        if (c.out.empty()) {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        }
    }
}

// Requests that once gave a wrong answer with success: each gives the right one,
// or an error that names the cause.
TEST_F(ShippedSymbolsCliTest, NoFormOfRequestGivesAWrongAnswerWithSuccess) {
    const std::string sameRubric = "the units are not in the same rubric";
    const Expected cases[] = {
        // A word that names several units of the rubric is ambiguous in every form.
        {{"1.5", "horsepower", "kW"}, "", "ambiguous unit \"horsepower\""},
        {{"1 1/2 horsepower", "kW"}, "", "ambiguous unit \"horsepower\""},
        {{"5 f 3 in", "cm"}, "", "unknown unit \"f\""},
        {{"1 mi 3 f", "m"}, "", "unknown unit \"f\""},
        {{"2 1/2 tael", "g"}, "", "ambiguous unit \"tael\""},
        {{"1 1/2 calorie", "J"}, "", "ambiguous unit \"calorie\""},
        {{"2 1/2 sq", "m²"}, "", "\"sq\""},
        {{"2 1/2 cu", "L"}, "", "\"cu\""},
        {{"1 1/2 k", "m"}, "", "unknown unit \"k\""},
        // An activity is no dose, in a quantity as in the plain form.
        {{"2.5", "Bq", "Gy"}, "", sameRubric},
        {{"2 1/2 Bq", "Gy"}, "", sameRubric},
        {{"1 Bq 1 Gy", "Bq"}, "", sameRubric},
        {{"1 Gy 500 mSv", "Gy"}, "", sameRubric},
        {{"1.5", "Gy", "Gy+mSv"}, "", "all of one quantity"},
        // Numbers: an exponent, and separators that cannot be told apart.
        {{"1e3 J 5 kJ", "kJ"}, "6\n"},
        {{"1,234.5", "m", "cm"}, "", "two separators"},
        {{"1,000", "ft", "m"}, "", "thousands separator"},
        {{"1,000 ft 3 in", "cm"}, "", "thousands separator"},
        {{"1,5", "m", "cm"}, "150\n"},
        // Parts are whole numbers and a last part in fixed notation.
        {{"-p", "1", "11.6", "in", "ft+in"}, "11.6 in\n"},
        {{"-p", "1", "5000", "s", "h+min+s"}, "1 h 23 min 20 s\n"},
        {{"-n", "e", "-p", "2", "100", "in", "ft+in"}, "8 ft 4 in\n"},
        // No infinity or not-a-number passes for a result.
        {{"1/0 in", "mm"}, "", "division by zero"},
        {{"1 1/0 in", "mm"}, "", "division by zero"},
        {{"0/0 in", "mm"}, "", "division by zero"},
        {{"1e308", "km", "m"}, "", "the result is not a finite number"},
        {{"5/0", "m", "ft"}, "", "the result is not a finite number"},
        // U+2212 is a minus, in the entry and in a formula.
        {{"\u22125", "ft", "m"}, "-1.524\n"},
        {{"5\u22123", "ft", "m"}, "0.6096\n"},
        {{"\u22125 ft 3 in", "ft"}, "-5.25\n"},
        // A character the evaluator does not know is an error, never skipped.
        {{"5x3", "ft", "m"}, "", "unexpected \"x\""},
        {{"\uFF11\uFF12", "ft", "m"}, "", "full-width digit"},
    };
    ExpectOutcomes(cases, [&](const auto& args) { return Run(args); });
}

// What people type for units, each value worked out by hand from the units'
// definitions.
TEST_F(ShippedSymbolsCliTest, EverydaySpellingsFindTheirUnits) {
    const Expected cases[] = {
        // Plurals and irregular forms, in the plain form and in quantities.
        {{"90", "minutes", "s"}, "5400\n"},
        {{"1", "pounds", "kg"}, "0.45359237\n"},
        {{"5 feet 3 inches", "cm"}, "160.02\n"},
        {{"1", "miles", "km"}, "1.609344\n"},      // the mile, not "Miles per litre"
        {{"1 pint 2 fl oz", "mL"}, "532.32353\n"}, // 473.176473 + 2 × 29.5735295625
        // A symbol in one letter case; an ambiguous one says so.
        {{"1", "kwh", "J"}, "3600000\n"},
        {{"1", "KG", "g"}, "1000\n"},
        {{"60", "MPH", "km/h"}, "96.56064\n"},
        {{"1", "MM", "m"}, "", "ambiguous unit \"MM\": Millimetre, Megametre"},
        {{"1", "Mbar", "Pa"}, "", "unknown unit \"Mbar\"; near matches: mbar"},
        // Common variants of symbols and names.
        {{"36", "km/hr", "m/s"}, "10\n"},
        {{"60", "mi/hr", "km/h"}, "96.56064\n"},
        {{"1", "ft^2", "m2"}, "0.09290304\n"},
        {{"1", "m^3", "L"}, "1000\n"},
        {{"1", "floz", "mL"}, "29.57353\n"},
        {{"1", "sq.", "ft", "m2"}, "0.09290304\n"},
        {{"212", "°f", "°C"}, "100\n"},
        {{"212", "deg", "F", "°C"}, "100\n"},
        {{"212", "fahrenheit", "celsius"}, "100\n"},
        {{"1", "lightyear", "km"}, "9.4607305e+12\n"},
        {{"1", "tbs", "mL"}, "14.786765\n"},
        // Symbols of several words without quotes.
        {{"1", "fl", "oz", "mL"}, "29.57353\n"},
        {{"1", "sq", "ft", "m2"}, "0.09290304\n"},
        {{"1", "ft", "lbf", "J"}, "1.3558179\n"}, // 0.3048 × 0.45359237 × 9.80665
        {{"1", "fl", "oz", "in", "mL"}, "29.57353\n"},
        {{"1", "m2", "sq", "ft"}, "10.76391\n"}, // 1 / 0.3048²
        // Blanks of other keyboards, composed characters, the clock's form.
        {{"12\u00A0ft", "m"}, "3.6576\n"},
        {{"5\u2009ft\u20093\u202Fin", "cm"}, "160.02\n"},
        {{"1", "A\u030A", "nm"}, "0.1\n"},
        {{"1:30:00:00", "min"}, "", "a time is written h:min or h:min:s"},
        // The SI multiples in common use.
        {{"1", "Mm", "km"}, "1000\n"},
        {{"1", "EJ", "PJ"}, "1000\n"},
        {{"1", "Gt", "Mt"}, "1000\n"},
        {{"1", "GeV", "keV"}, "1000000\n"},
        // A bad part is named, not the rest of the text.
        {{"5 fee 3 inches", "cm"}, "", "unknown unit \"fee\""},
        // Near matches of a long word are names a few edits away.
        {{"1", "kilometres per hourr", "m/s"}, "", "near matches: Kilometre per hour"},
    };
    ExpectOutcomes(cases, [&](const auto& args) { return Run(args); });
}

// A unit as `kvx --list CODE` lists it: its name, its sub-rubric (empty in a
// rubric without them) and its symbols.
struct ListedUnit {
    std::string name;
    std::string subRubric;
    std::vector<std::string> symbols;
};

// The rubric codes of `kvx --list`, and the units of one rubric: NAME [TAB
// SUB-RUBRIC] [TAB SYMBOLS, ...], a currency with more columns.
std::vector<std::string> ListedRubrics(
    const std::function<Outcome(const std::vector<std::string>&, const std::string&)>& run) {
    std::vector<std::string> codes;
    std::istringstream rubrics(run({"--list"}, "").out);
    for (std::string line; std::getline(rubrics, line);)
        codes.push_back(line.substr(0, line.find('\t')));
    return codes;
}

std::vector<ListedUnit>
ListedUnits(const std::function<Outcome(const std::vector<std::string>&, const std::string&)>& run,
            const std::string& code) {
    std::vector<std::vector<std::string>> rows;
    bool subRubrics = false;
    std::istringstream listed(run({"--list", code}, "").out);
    for (std::string line; std::getline(listed, line);) {
        std::vector<std::string> parts;
        std::istringstream split(line);
        for (std::string part; std::getline(split, part, '\t');)
            parts.push_back(part);
        subRubrics = subRubrics || (code != "CNY" && parts.size() >= 3);
        rows.push_back(std::move(parts));
    }
    std::vector<ListedUnit> units;
    for (const auto& parts : rows) {
        ListedUnit unit{parts[0], subRubrics && parts.size() > 1 ? parts[1] : "", {}};
        const size_t symbolsAt = subRubrics ? 2 : 1;
        if (parts.size() > symbolsAt) {
            const std::string& joined = parts[symbolsAt];
            for (size_t at = 0; at <= joined.size();) {
                const size_t comma = std::min(joined.find(", ", at), joined.size());
                unit.symbols.push_back(joined.substr(at, comma - at));
                at = comma + 2;
            }
        }
        units.push_back(std::move(unit));
    }
    return units;
}

// Every unit of the shipped catalogue by every word that names it, as ENTRY FROM
// TO, as a number glued to FROM and as a quantity of two parts (which only the
// quantity's reading serves) converts alike: the same value or the same error.
// The targets are each rubric's first unit and the first unit of each sub-rubric.
void ExpectTheFormsAgree(
    const std::function<Outcome(const std::vector<std::string>&, const std::string&)>& run) {
    std::string lines;
    std::vector<std::string> described;
    for (const std::string& code : ListedRubrics(run)) {
        if (code.size() != 3 || code == "CUS")
            continue;
        std::vector<std::vector<std::string>> units; // each unit's name, then symbols
        std::vector<std::string> targets;
        std::vector<std::string> subRubricsSeen;
        for (const ListedUnit& listed : ListedUnits(run, code)) {
            std::vector<std::string> words = {listed.name};
            words.insert(words.end(), listed.symbols.begin(), listed.symbols.end());
            if (targets.empty() || std::find(subRubricsSeen.begin(), subRubricsSeen.end(),
                                             listed.subRubric) == subRubricsSeen.end()) {
                targets.push_back(code + ":" + listed.name);
                subRubricsSeen.push_back(listed.subRubric);
            }
            units.push_back(std::move(words));
        }
        for (const auto& unit : units) {
            for (const std::string& word : unit) {
                // A name with a number after a blank ("Tael (China, 50 g)") is no
                // part of a quantity, whose amounts start that way.
                bool numberAfterBlank = false;
                for (size_t at = 1; at < word.size(); ++at)
                    numberAfterBlank = numberAfterBlank ||
                                       (word[at - 1] == ' ' && word[at] >= '0' && word[at] <= '9');
                for (const std::string& target : targets) {
                    lines += "1.5\t" + word + "\t" + target + "\n";
                    lines += "1.5 " + word + "\t" + target + "\n";
                    if (!numberAfterBlank)
                        lines += "0.75 " + word + " 0.75 " + word + "\t" + target + "\n";
                    described.push_back(word + " -> " + target);
                    described.push_back(numberAfterBlank ? "" : "q");
                }
            }
        }
    }
    ASSERT_GT(described.size(), 1000u);
    const Outcome outcome = run({"--json"}, lines);
    std::istringstream out(outcome.out);
    const auto next = [&] {
        std::string line;
        std::getline(out, line);
        return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    };
    size_t converted = 0;
    for (size_t i = 0; i < described.size(); i += 2) {
        SCOPED_TRACE(described[i]);
        std::vector<QJsonObject> forms = {next(), next()};
        if (!described[i + 1].empty())
            forms.push_back(next());
        ASSERT_FALSE(forms[0].isEmpty());
        converted += forms[0].contains("error") ? 0 : 1;
        for (size_t f = 1; f < forms.size(); ++f) {
            EXPECT_EQ(forms[f]["error"], forms[0]["error"]) << "form " << f;
            EXPECT_EQ(forms[f]["from"], forms[0]["from"]) << "form " << f;
            EXPECT_EQ(forms[f]["to"], forms[0]["to"]) << "form " << f;
            const double a = forms[0]["value"].toDouble();
            const double b = forms[f]["value"].toDouble();
            EXPECT_LE(std::fabs(a - b), 1e-9 * std::max(std::fabs(a), 1e-300)) << "form " << f;
        }
    }
    // Most pairs convert; the rest are the rubric's other sub-rubrics.
    EXPECT_GT(converted, described.size() / 4);
}

// kvx answers a request of two symbols from the rubrics that hold them, and any
// other request from the whole catalogue, as a stream always does: every symbol
// of the shipped catalogue, against a symbol of its own rubric (or sub-rubric)
// and of the next rubric, as arguments gives the stream's answer letter for letter.
TEST_F(ShippedSymbolsCliTest, ArgumentsOfSymbolsAnswerAsTheWholeCatalogueDoes) {
    // What the store changes in a conversion: a rate, a rubric's format, a hidden unit.
    Settings().WriteString(u"Currencies", u"USD", u"0.8");
    Settings().WriteInt(u"Settings", u"LEN.ViewResult", 2);
    Settings().WriteInt(u"Settings", u"LEN.PrecisionResult", 3);
    Settings().WriteInt(u"NonAffichage\\LEN", u"Count", 1);
    Settings().WriteString(u"NonAffichage\\LEN", u"Item0", u"Foot");
    std::vector<std::vector<std::string>> requests;
    std::vector<std::string> previousRubricSymbols;
    const auto run = [&](const auto& args, const std::string& input) { return Run(args, input); };
    for (const std::string& code : ListedRubrics(run)) {
        // The first symbol met in each sub-rubric is the target of its units.
        std::vector<std::pair<std::string, std::string>> targets; // sub-rubric, symbol
        std::vector<std::string> rubricSymbols;
        for (const ListedUnit& unit : ListedUnits(run, code)) {
            if (unit.symbols.empty())
                continue;
            auto target = std::find_if(targets.begin(), targets.end(), [&](const auto& known) {
                return known.first == unit.subRubric;
            });
            if (target == targets.end())
                target = targets.insert(targets.end(), {unit.subRubric, unit.symbols.front()});
            for (const std::string& symbol : unit.symbols) {
                requests.push_back({"1.5", symbol, target->second});
                rubricSymbols.push_back(symbol);
            }
        }
        if (!rubricSymbols.empty() && !previousRubricSymbols.empty())
            requests.push_back({"1.5", rubricSymbols.front(), previousRubricSymbols.front()});
        if (!rubricSymbols.empty())
            previousRubricSymbols = rubricSymbols;
    }
    ASSERT_GT(requests.size(), 400u);
    std::string lines;
    for (const auto& request : requests)
        lines += request[0] + "\t" + request[1] + "\t" + request[2] + "\n";
    std::istringstream streamed(Run({"--json"}, lines).out);
    size_t converted = 0;
    for (const auto& request : requests) {
        SCOPED_TRACE(request[1] + " -> " + request[2]);
        std::string expected;
        std::getline(streamed, expected);
        const Outcome outcome = Run({"--json", request[0], request[1], request[2]});
        EXPECT_EQ(outcome.out, expected + "\n");
        const bool failed = expected.starts_with("{\"error\"");
        EXPECT_EQ(outcome.status, failed ? 1 : 0);
        converted += failed ? 0 : 1;
    }
    EXPECT_GT(converted, requests.size() / 2);
}

TEST_F(ShippedSymbolsCliTest, EveryUnitConvertsAlikeInEveryFormOfRequest) {
    ExpectTheFormsAgree(
        [&](const auto& args, const std::string& input) { return Run(args, input); });
}

TEST_F(ShippedSymbolsCliTest, EveryUnitConvertsAlikeInEveryFormOfRequestInGerman) {
    Settings().WriteString(u"Settings", u"LanguageDLLName", u"german.so");
    ExpectTheFormsAgree(
        [&](const auto& args, const std::string& input) { return Run(args, input); });
}

} // namespace
} // namespace kvx
