/*
 * Tests InstallLanguageFiles, which runs a language picker and then prunes a program folder of
 * language modules and per-language data and help files. Each case fills the folder through the
 * fixture's AddModule and AddFile. The picker then writes or deletes the LanguageDLLName setting
 * in a store backed by a fresh hive. Files() is compared with the paths expected to survive. The
 * picker counter shows that the picker ran exactly once per call.
 */
#include "language/InstallLanguageFiles.h"

#include "fixtures/firststart/ProgramFolderTest.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace kvx {
namespace {

// A program folder holding copies of the fixture modules, and a settings store.
class InstallLanguageFilesTest : public test::ProgramFolderTest {
protected:
    // A picker that records the choice, or removes it when there is none.
    LanguagePicker Choosing(std::optional<std::u16string> fileName) {
        // Captures the optional by value, so the returned picker outlives this call; `this` gives
        // it the counter and the store.
        return [this, fileName] {
            ++pickerRuns;
            if (fileName)
                settings.WriteString(u"Settings", u"LanguageDLLName", *fileName);
            else
                settings.DeleteValue(u"Settings", u"LanguageDLLName");
        };
    }

    // Members initialise in declaration order, so this folder must come before hive, whose file
    // lives in it, and hive before settings, which works through it.
    test::TempFolder user;
    Registry hive{user / "user.sqlite"};
    SettingsStore settings{hive};
    // Reset before each InstallLanguageFiles call so each case checks only its own run.
    int pickerRuns = 0;
};

// One table row: label feeds SCOPED_TRACE, choice is what the picker records (nullopt deletes the
// setting), remaining lists the paths expected afterwards.
struct ChoiceCase {
    const char* label;
    std::optional<std::u16string> choice;
    std::set<std::string> remaining;
};

TEST_F(InstallLanguageFilesTest, KeepsTheChosenLanguageAndFilesThatAreNoLanguageModules) {
    // Fixture modules that fail the language-module checks stay in every case.
    const std::set<std::string> untouchable{"no_key_export.so", "not-a-module.so"};
    const std::set<std::string> otherFiles{"en_us.dat", "fr_fr.dat", "Help/en_us.html",
                                           "Help/fr_fr.html"};
    // Union of two sets; files is taken by value so the named sets stay unchanged, e.g.
    // with(untouchable, {"fr_fr.so"}) has three names.
    const auto with = [&](std::set<std::string> files, const std::set<std::string>& more) {
        files.insert(more.begin(), more.end());
        return files;
    };
    const ChoiceCase cases[] = {
        {"chosen module", u"fr_fr.so",
         with(untouchable, {"fr_fr.so", "fr_fr.dat", "Help/fr_fr.html"})},
        // No choice: only the modules go, since no language says which files to keep.
        {"no module qualified", std::nullopt, with(untouchable, otherFiles)},
        // A choice that is no module of this version keeps every data file too.
        {"chosen module of another key", u"other_key.so",
         with(untouchable, with(otherFiles, {"other_key.so"}))},
        {"chosen file missing", u"gone.so", with(untouchable, otherFiles)},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder is emptied and rebuilt because the previous case removed files from it.
        std::filesystem::remove_all(program.Path());
        std::filesystem::create_directories(program.Path());
        for (const char* stem : {"en_us", "fr_fr", "other_key", "no_key_export", "not-a-module"})
            AddModule(stem);
        for (const std::string& file : otherFiles)
            AddFile(file);
        pickerRuns = 0;

        InstallLanguageFiles(settings, program.Path(), Choosing(c.choice));

        EXPECT_EQ(pickerRuns, 1);
        EXPECT_EQ(Files(), c.remaining);
    }
}

TEST_F(InstallLanguageFilesTest,
       KeepsTheNamedDataFilesWithoutRegardToCaseAndOnlyTouchesTheirFolders) {
    AddModule("fr_fr");
    AddModule("en_us");
    for (const char* file :
         {"FR_FR.DAT", "en_us.dat", "old.DAT", "readme.txt", "fr_fr.html", "sub/en_us.dat",
          "Help/Fr_Fr.Html", "Help/en_us.html", "Help/index.HTML", "Help/picture.png",
          "Help/page.htm", "Help/more/en_us.html", "local-machine.sqlite"})
        AddFile(file);

    InstallLanguageFiles(settings, program.Path(), Choosing(u"fr_fr.so"));

    // Only the top folder's .dat files and Help's .html files are pruned, whatever the case of
    // name or extension: old.DAT and Help/index.HTML go, FR_FR.DAT and Help/Fr_Fr.Html match the
    // choice and stay, and .htm, .png, top-level .html, sub/ and Help/more/ are left alone.
    EXPECT_EQ(Files(), (std::set<std::string>{"fr_fr.so", "FR_FR.DAT", "readme.txt", "fr_fr.html",
                                              "sub/en_us.dat", "Help/Fr_Fr.Html",
                                              "Help/picture.png", "Help/page.htm",
                                              "Help/more/en_us.html", "local-machine.sqlite"}));
}

// The stored name differs from fr_fr.so only in case, yet fr_fr.so survives and en_us.so is
// removed.
TEST_F(InstallLanguageFilesTest, AChoiceDifferingOnlyInCaseKeepsItsModule) {
    AddModule("fr_fr");
    AddModule("en_us");

    InstallLanguageFiles(settings, program.Path(), Choosing(u"FR_FR.SO"));

    EXPECT_EQ(Files(), (std::set<std::string>{"fr_fr.so"}));
}

} // namespace
} // namespace kvx
