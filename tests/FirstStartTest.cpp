// The first start through the application's start-up, with the real language
// picker, on a program folder of fixture modules.

#include "app/CDivaderarApp.h"
#include "demo/UiDriver.h"
#include "fixtures/firststart/ProgramFolderTest.h"
#include "language/CLangueDlg.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace kvx {
namespace {

constexpr std::u16string_view kProgramKey = u"Software\\Tervaluna\\KVX Divaderar";

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "kvx-first-start-tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        // The picker preselects by the user's locale.
        ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    }
};
::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The application with the real first start; the grid window is only counted.
class FirstStartApp : public CDivaderarApp {
public:
    using CDivaderarApp::CDivaderarApp;
    int mainWindowRuns = 0;

protected:
    void RunMainWindow() override { ++mainWindowRuns; }
};

class FirstStartTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(program.Path());
        Registry(Paths().localMachineHiveFile).WriteInt(kProgramKey, u"NewInstall", 1);
        // The per-user installation: the program folder lies in the user's home.
        home_ = std::getenv("HOME");
        ::setenv("HOME", program.Path().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("HOME", home_.c_str(), 1);
        Language().Release();
    }

    StartupPaths Paths() const {
        return {program.Path() / "", user / "user.sqlite", program / "local-machine.sqlite"};
    }
    // The local machine's hive lies in the program folder.
    std::set<std::string> Files() const { return ProgramFolderTest::Files("local-machine.sqlite"); }

    test::TempFolder user;

private:
    std::string home_;
};

TEST_F(FirstStartTest, TheChosenLanguageStaysAndIsLoadedAndASecondStartChangesNothing) {
    for (const char* stem : {"en_us", "fr_fr", "other_key", "no_key_export"})
        AddModule(stem);
    for (const char* file : {"en_us.dat", "FR_FR.dat", "Help/en_us.html", "Help/fr_fr.html"})
        AddFile(file);
    {
        FirstStartApp app(u"", Paths());
        ModalScript script;
        script.Then([](Dialog& picker) {
            // French is preselected: the user confirms it.
            EXPECT_EQ(dynamic_cast<CLangueDlg&>(picker).Selection(), 1);
            picker.SendCommand(kIdOk);
        });

        EXPECT_FALSE(app.InitInstance());

        EXPECT_EQ(app.ExitStatus(), 0);
        EXPECT_EQ(app.mainWindowRuns, 1);
        EXPECT_EQ(script.Unscripted(), 0);
        EXPECT_EQ(app.Settings().ReadString(u"Settings", u"LanguageDLLName"), u"fr_fr.so");
        EXPECT_EQ(Language().GetText(1), u"Français");
    }
    const std::set<std::string> kept{"fr_fr.so", "no_key_export.so", "FR_FR.dat",
                                     "Help/fr_fr.html"};
    EXPECT_EQ(Files(), kept);
    EXPECT_EQ(Registry(Paths().localMachineHiveFile).ReadInt(kProgramKey, u"NewInstall"),
              std::nullopt);

    // Files of another language that appear later are not the start-up's business.
    AddModule("en_us");
    Language().Release();
    FirstStartApp again(u"", Paths());
    ModalScript none;
    EXPECT_FALSE(again.InitInstance());
    EXPECT_EQ(again.ExitStatus(), 0);
    EXPECT_EQ(again.mainWindowRuns, 1);
    EXPECT_EQ(none.Unscripted(), 0);
    EXPECT_EQ(Files(), (std::set<std::string>{"fr_fr.so", "en_us.so", "no_key_export.so",
                                              "FR_FR.dat", "Help/fr_fr.html"}));
}

// The seven shipped languages with their definitions files and help pages, on a
// Spanish system: the picker pages through them, preselects Spanish, and only
// Spanish's files stay.
TEST_F(FirstStartTest, OnASpanishSystemTheShippedLanguagesLeaveSpanishAlone) {
    const std::filesystem::path shipped = KVX_PROGRAM_DIR;
    std::set<std::string> spanish;
    std::set<std::string> programOwnFiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
        const std::string relative = entry.path().lexically_relative(shipped).string();
        const bool languageFile = entry.path().extension() == ".so" ||
                                  entry.path().extension() == ".dat" ||
                                  relative.starts_with("Help/") || relative == "unit-symbols.tsv";
        if (!entry.is_regular_file() || !languageFile)
            continue;
        std::filesystem::create_directories((program / relative).parent_path());
        std::filesystem::copy_file(entry.path(), program / relative);
        if (relative.find("spanish") != std::string::npos ||
            relative.find("Espanol") != std::string::npos)
            spanish.insert(relative);
        // The program's own modules (downloads, the network watcher), the
        // stylesheet that every help page links and the unit symbols that serve
        // every language are no language's files and stay.
        if (relative.starts_with("modules/") || relative == "Help/help.css" ||
            relative == "unit-symbols.tsv")
            programOwnFiles.insert(relative);
    }
    ASSERT_EQ(spanish.size(), 3u);
    ASSERT_TRUE(programOwnFiles.count("unit-symbols.tsv"));
    // The environment of this suite sets LC_ALL.
    const std::string locale = std::getenv("LC_ALL");
    ::setenv("LC_ALL", "es_ES.UTF-8", 1);
    {
        FirstStartApp app(u"", Paths());
        ModalScript script;
        script.Then([](Dialog& dialog) {
            auto& picker = dynamic_cast<CLangueDlg&>(dialog);
            EXPECT_EQ(picker.EntryFileNames().size(), 7u);
            EXPECT_EQ(picker.Selection(), 2);
            EXPECT_FALSE(picker.Control(CLangueDlg::kScrollBar)->isHidden());
            picker.SendCommand(kIdOk);
        });
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.ExitStatus(), 0);
        EXPECT_EQ(script.Unscripted(), 0);
        EXPECT_EQ(Language().GetText(1), u"Español");
    }
    ::setenv("LC_ALL", locale.c_str(), 1);
    std::set<std::string> kept = spanish;
    kept.insert(programOwnFiles.begin(), programOwnFiles.end());
    EXPECT_EQ(Files(), kept);
}

TEST_F(FirstStartTest, WithoutALanguageModuleEveryModuleWithTheExportGoesAndStartUpEndsDamaged) {
    for (const char* stem : {"other_key", "no_key_export", "not-a-module"})
        AddModule(stem);
    AddFile("en_us.dat");
    AddFile("Help/en_us.html");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok); // the picker's
    boxes.SetNextAnswer(MessageAnswer::Ok); // the start-up's
    FirstStartApp app(u"", Paths());
    ModalScript script;

    EXPECT_FALSE(app.InitInstance());

    EXPECT_NE(app.ExitStatus(), 0);
    EXPECT_EQ(app.mainWindowRuns, 0);
    EXPECT_EQ(script.Unscripted(), 0);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const MessageRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.text, kDamagedMessage);
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"no_key_export.so", "not-a-module.so", "en_us.dat",
                                              "Help/en_us.html"}));
}

// A store that names no usable language is one user's state, not a damaged
// program: that user picks a language, the choice goes into their store, and the
// other languages' files stay for the other users of the folder.
TEST_F(FirstStartTest, AUserWithoutALanguageGetsThePickerAndRemovesNothing) {
    for (const char* stem : {"en_us", "fr_fr"})
        AddModule(stem);
    for (const char* file : {"en_us.dat", "fr_fr.dat", "Help/en_us.html", "Help/fr_fr.html"})
        AddFile(file);
    Registry(Paths().localMachineHiveFile).DeleteValue(kProgramKey, u"NewInstall");

    struct Case {
        const char* what;
        std::u16string stored; // "LanguageDLLName" of this user, empty for none
    };
    const Case cases[] = {
        {"a second user of the folder", u""},
        {"a store whose module is gone", u"de_de.so"},
        {"a store naming a module of another version", u"other_key.so"},
    };
    AddModule("other_key");
    const std::set<std::string> withOther = Files();
    for (const Case& c : cases) {
        test::TempFolder otherUser;
        StartupPaths userPaths = Paths();
        userPaths.userHiveFile = otherUser / "user.sqlite";
        if (!c.stored.empty())
            Registry(userPaths.userHiveFile)
                .WriteString(u"Software\\Tervaluna\\KVX Divaderar\\Settings", u"LanguageDLLName",
                             c.stored);
        Language().Release();
        FirstStartApp app(u"", userPaths);
        ModalScript script;
        script.Then([](Dialog& picker) {
            ASSERT_NE(dynamic_cast<CLangueDlg*>(&picker), nullptr);
            picker.SendCommand(kIdOk);
        });
        test::MessageBoxScript boxes; // none expected

        EXPECT_FALSE(app.InitInstance());

        EXPECT_EQ(app.ExitStatus(), 0) << c.what;
        EXPECT_EQ(app.mainWindowRuns, 1) << c.what;
        EXPECT_EQ(script.Unscripted(), 0) << c.what;
        EXPECT_TRUE(boxes.Shown().empty()) << c.what;
        EXPECT_EQ(app.Settings().ReadString(u"Settings", u"LanguageDLLName"), u"fr_fr.so")
            << c.what;
        EXPECT_EQ(Language().GetText(1), u"Français") << c.what;
        EXPECT_EQ(Files(), withOther) << c.what;
    }
}

// Still really damaged: no usable module in the folder at all.
TEST_F(FirstStartTest, WithoutAnyModuleALaterStartEndsDamaged) {
    Registry(Paths().localMachineHiveFile).DeleteValue(kProgramKey, u"NewInstall");
    AddModule("other_key");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok); // the picker's
    boxes.SetNextAnswer(MessageAnswer::Ok); // the start-up's
    FirstStartApp app(u"", Paths());
    ModalScript script;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_NE(app.ExitStatus(), 0);
    EXPECT_EQ(app.mainWindowRuns, 0);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, kDamagedMessage);
    EXPECT_EQ(Files(), (std::set<std::string>{"other_key.so"}));
}

// A folder installed by root for every user: its marker cannot be cleared and
// its files must not go; each user just picks a language.
TEST_F(FirstStartTest, AFolderTheUserCannotWriteKeepsItsFilesAndItsMarker) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    for (const char* stem : {"en_us", "fr_fr"})
        AddModule(stem);
    AddFile("en_us.dat");
    AddFile("fr_fr.dat");
    const std::set<std::string> before = Files();
    std::filesystem::permissions(program.Path(), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
    FirstStartApp app(u"", Paths());
    ModalScript script;
    script.Then([](Dialog& picker) { picker.SendCommand(kIdOk); });
    EXPECT_FALSE(app.InitInstance());
    std::filesystem::permissions(program.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(app.ExitStatus(), 0);
    EXPECT_EQ(script.Unscripted(), 0);
    EXPECT_EQ(app.Settings().ReadString(u"Settings", u"LanguageDLLName"), u"fr_fr.so");
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Registry(Paths().localMachineHiveFile).ReadInt(kProgramKey, u"NewInstall"), 1);
}

// Writing the folder is not enough: only a user's own installation in their home
// loses the other languages. A folder elsewhere, even one its user owns and
// writes (root's system-wide installation, one shared by a group), keeps every
// file, and the choice goes into the user's store.
TEST_F(FirstStartTest, AFolderOutsideTheUsersOwnHomeKeepsEveryLanguage) {
    const std::string folder = program.Path().string();
    struct Case {
        const char* what;
        std::string home;
        bool ownedByAnother = false;
    };
    const Case cases[] = {
        {"a home elsewhere", user.Path().string()},
        {"a home whose name begins the folder's", folder.substr(0, folder.size() - 1)},
        {"a home of /", "/"},
        {"another user's folder in the home", folder, true},
    };
    for (const Case& c : cases) {
        if (c.ownedByAnother && ::geteuid() != 0)
            continue; // only the superuser can give a folder away
        for (const auto& entry : std::filesystem::directory_iterator(program.Path()))
            std::filesystem::remove_all(entry.path());
        for (const char* stem : {"en_us", "fr_fr"})
            AddModule(stem);
        for (const char* file : {"en_us.dat", "fr_fr.dat", "Help/en_us.html", "Help/fr_fr.html"})
            AddFile(file);
        Registry(Paths().localMachineHiveFile).WriteInt(kProgramKey, u"NewInstall", 1);
        const std::set<std::string> before = Files();
        constexpr uid_t kNobody = 65534;
        if (c.ownedByAnother) {
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        }
        ::setenv("HOME", c.home.c_str(), 1);
        test::TempFolder ownStore;
        StartupPaths paths = Paths();
        paths.userHiveFile = ownStore / "user.sqlite";
        Language().Release();
        FirstStartApp app(u"", paths);
        ModalScript script;
        script.Then([](Dialog& picker) { picker.SendCommand(kIdOk); });

        EXPECT_FALSE(app.InitInstance());

        if (c.ownedByAnother) {
            ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
        }
        EXPECT_EQ(app.ExitStatus(), 0) << c.what;
        EXPECT_EQ(script.Unscripted(), 0) << c.what;
        EXPECT_EQ(app.Settings().ReadString(u"Settings", u"LanguageDLLName"), u"fr_fr.so")
            << c.what;
        EXPECT_EQ(Files(), before) << c.what;
        // Taken all the same: the next start is an ordinary one.
        EXPECT_EQ(Registry(Paths().localMachineHiveFile).ReadInt(kProgramKey, u"NewInstall"),
                  std::nullopt)
            << c.what;
    }
}

} // namespace
} // namespace kvx
