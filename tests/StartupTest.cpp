/*
 * Checks the application's start-up path by running it as RecordingApp, which records the update
 * run, language installation, picker and main window as entries in steps instead of running them.
 * Each entry notes whether a language module was loaded at that moment. Tests point the app at
 * hive files in a temporary folder through StartupPaths, seed the language name or the NewInstall
 * marker, and call InitInstance. They then compare the steps, the exit status, the message boxes
 * recorded by MessageBoxScript, and the marker. The shared Language() module is released after
 * each test and each loop case, so every start begins with no module loaded. The last tests check
 * the requests recorded by ShellRecorder for help and shell opening.
 */
#include "app/CDivaderarApp.h"
#include "language/LanguageModule.h"
#include "platform/Text.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kvx {
namespace {

// The local-machine hive holds the NewInstall first-start marker under this key.
constexpr std::u16string_view kProgramKey = u"Software\\Tervaluna\\KVX Divaderar";

// The application with its later steps recorded instead of run.
class RecordingApp : public CDivaderarApp {
public:
    using CDivaderarApp::CDivaderarApp;

    std::vector<std::string> steps;
    // These hooks let a test store a language name during the recorded step, as the step it
    // replaces would.
    std::function<void(RecordingApp&)> onInstall;
    std::function<void(RecordingApp&)> onPick;

protected:
    void RunConnectUpdate() override { Record("connect update"); }
    void InstallLanguageFiles() override {
        Record("install languages");
        if (onInstall)
            onInstall(*this);
    }
    void RunLanguagePicker() override {
        Record("pick language");
        if (onPick)
            onPick(*this);
    }
    void RunMainWindow() override { Record("main window"); }

private:
    // The suffix shows the order of events; for example, "pick language (no language)" followed by
    // "main window (language loaded)" proves the module loaded between the two steps.
    void Record(const char* step) {
        steps.push_back(std::string(step) +
                        (Language().GetModule() ? " (language loaded)" : " (no language)"));
    }
};

class StartupTest : public ::testing::Test {
protected:
    // Language() is shared by every app in the process, so a module loaded by one test must not
    // reach the next.
    void TearDown() override { Language().Release(); }

    // The program folder defaults to the built program's directory; both hive files live in this
    // test's folder.
    StartupPaths Paths(const std::filesystem::path& programFolder = KVX_PROGRAM_DIR) const {
        return {programFolder, folder / "user.sqlite", folder / "local-machine.sqlite"};
    }
    void SetMarker(int32_t value) const {
        Registry hive(folder / "local-machine.sqlite");
        hive.WriteInt(kProgramKey, u"NewInstall", value);
    }
    std::optional<int32_t> Marker() const {
        Registry hive(folder / "local-machine.sqlite");
        return hive.ReadInt(kProgramKey, u"NewInstall");
    }

    test::TempFolder folder;
};

// A store that names no language (a new user of the folder, a store set aside
// as damaged) is no damage: this user picks a language, and the program starts.
TEST_F(StartupTest, AnEmptyStoreAsksThisUserForALanguage) {
    test::MessageBoxScript boxes;
    RecordingApp app(u"", Paths());
    app.onPick = [](RecordingApp& self) {
        self.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");
    };

    // InitInstance returns false on these runs too; success shows as an exit status of 0.
    EXPECT_FALSE(app.InitInstance());

    EXPECT_EQ(app.ExitStatus(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(app.steps, (std::vector<std::string>{"pick language (no language)",
                                                   "main window (language loaded)"}));
}

TEST_F(StartupTest, WithoutAnyUsableModuleOnlyTheDamagedMessageShowsAndStartUpFails) {
    test::TempFolder emptyProgram;
    test::MessageBoxScript boxes;
    // The Ok answer is queued for the one box the failed start-up shows.
    boxes.SetNextAnswer(MessageAnswer::Ok);
    // An empty program folder holds no module, so the english.so named in the settings cannot
    // load.
    RecordingApp app(u"", Paths(emptyProgram.Path() / ""));
    app.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");

    EXPECT_FALSE(app.InitInstance());

    EXPECT_NE(app.ExitStatus(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kDamagedMessage);
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    // The picker (replaced here) finds nothing to offer; no main window.
    EXPECT_EQ(app.steps, std::vector<std::string>{"pick language (no language)"});
}

TEST_F(StartupTest, TheConnectArgumentAloneSelectsTheSilentUpdateRun) {
    struct Case {
        const char16_t* commandLine;
        std::vector<std::string> steps;
    };
    // The two spellings containing AppRunUpdateConnect select the silent run; the lower-case
    // spelling does not, so the match is case-sensitive.
    const Case cases[] = {
        {u"-x AppRunUpdateConnect", {"connect update (no language)"}},
        {u"-xAppRunUpdateConnect2", {"connect update (no language)"}},
        {u"apprunupdateconnect",
         {"install languages (no language)", "main window (language loaded)"}},
        {u"", {"install languages (no language)", "main window (language loaded)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.commandLine));
        test::TempFolder run;
        StartupPaths where{KVX_PROGRAM_DIR, run / "user.sqlite", run / "local-machine.sqlite"};
        // With the marker set, each normal start must install languages first and then clear the
        // marker.
        Registry(where.localMachineHiveFile).WriteInt(kProgramKey, u"NewInstall", 1);
        test::MessageBoxScript boxes;
        RecordingApp app(c.commandLine, where);
        app.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");

        EXPECT_FALSE(app.InitInstance());

        EXPECT_EQ(app.ExitStatus(), 0);
        EXPECT_EQ(app.steps, c.steps);
        EXPECT_TRUE(boxes.Shown().empty());
        // The silent run does no first-start work: the marker waits for a normal start.
        const bool silent = c.steps.size() == 1;
        EXPECT_EQ(Registry(where.localMachineHiveFile).ReadInt(kProgramKey, u"NewInstall"),
                  silent ? std::optional<int32_t>(1) : std::nullopt);
        // Released here because the fixture's TearDown runs only once, after the last case.
        Language().Release();
    }
}

TEST_F(StartupTest, TheFirstStartMarkerRunsTheInstallationOnceBeforeTheLanguageLoads) {
    SetMarker(1);
    RecordingApp app(u"", Paths());
    // The picker records the choice that the start-up then loads.
    app.onInstall = [](RecordingApp& self) {
        self.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");
    };

    app.InitInstance();

    EXPECT_EQ(app.steps, (std::vector<std::string>{"install languages (no language)",
                                                   "main window (language loaded)"}));
    EXPECT_EQ(app.ExitStatus(), 0);
    // The installation clears the marker, so the next start skips it.
    EXPECT_EQ(Marker(), std::nullopt);
}

TEST_F(StartupTest, AZeroOrAbsentMarkerRunsNoInstallation) {
    // Both an absent marker and a marker of 0 must skip the installation.
    for (const std::optional<int32_t> value : {std::optional<int32_t>(), std::optional(0)}) {
        test::TempFolder run;
        StartupPaths where{KVX_PROGRAM_DIR, run / "user.sqlite", run / "local-machine.sqlite"};
        if (value)
            Registry(where.localMachineHiveFile).WriteInt(kProgramKey, u"NewInstall", *value);
        RecordingApp app(u"", where);
        app.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");

        app.InitInstance();

        EXPECT_EQ(app.steps, std::vector<std::string>{"main window (language loaded)"});
        Language().Release();
    }
}

TEST_F(StartupTest, HelpOpensTheLanguagesPageInTheBrowserAtItsAnchor) {
    RecordingApp loader(u"", Paths());
    loader.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");
    // The English module is loaded first, so ShowHelp can name the English help page.
    ASSERT_TRUE(Language().LoadLanguage(loader.Settings(), KVX_PROGRAM_DIR));

    // The folder holds a space, an accented letter and '#'. They must appear as %20, the UTF-8
    // bytes %C3%A9 and %23, so the '#' is not read as the anchor.
    RecordingApp app(u"", Paths("/opt/KVX Divaderar/Unités #1/"));
    test::ShellRecorder shell;
    app.ShowHelp(u"EditCustomUnits");
    // Without a topic, the page opens with no anchor.
    app.ShowHelp();

    ASSERT_EQ(shell.Requests().size(), 2u);
    const std::u16string page = u"file:///opt/KVX%20Divaderar/Unit%C3%A9s%20%231/Help/"
                                u"KVX%20Divaderar%20English.html";
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenInBrowser);
    EXPECT_EQ(shell.Requests()[0].target, page + u"#EditCustomUnits");
    EXPECT_EQ(shell.Requests()[1].target, page);
}

TEST_F(StartupTest, OpenWithShellHandsTheTargetToTheDesktopAsItStands) {
    RecordingApp app(u"", Paths());
    // Constructed with false, and OpenWithShell is expected to return false; the request is still
    // recorded.
    test::ShellRecorder shell(false);

    EXPECT_FALSE(app.OpenWithShell(u"mailto:author@example.org"));

    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenTarget);
    EXPECT_EQ(shell.Requests()[0].target, u"mailto:author@example.org");
}

TEST(CommandLine, JoinsTheArgumentsWithoutTheProgramsOwnName) {
    // The program's own path contains AppRunUpdateConnect, so dropping argv[0] keeps the path from
    // selecting the silent run.
    const char* const argv[] = {"/opt/AppRunUpdateConnect/KVX Divaderar", "-x",
                                "AppRunUpdateConnect"};
    EXPECT_EQ(CommandLineOf(3, argv), u"-x AppRunUpdateConnect");
    // With only the program's name, the command line is empty.
    EXPECT_EQ(CommandLineOf(1, argv), u"");
}

} // namespace
} // namespace kvx
