#pragma once

#include "currencies/RatesUpdate.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kvx {

class Dialog;

// Where a run of the program finds its files: the program folder (ending with
// '/') and the databases of the two registry hives. A test gives its own.
struct StartupPaths {
    std::filesystem::path programFolder;
    std::filesystem::path userHiveFile;
    std::filesystem::path localMachineHiveFile;

    // The folder of the running program file, the user's hive below the user's
    // configuration folder and the local machine's in the program folder.
    static StartupPaths OfRunningProgram();
};

// The program's application object: it owns the settings store, runs the
// start-up (the silent currency update run, or the first-start work, the
// language and the grid window) and offers the help and the shell to the
// dialogs. One exists at a time; TheApp() reaches it.
class CDivaderarApp {
public:
    // The command line is the program's arguments joined by blanks.
    explicit CDivaderarApp(std::u16string commandLine,
                           StartupPaths paths = StartupPaths::OfRunningProgram());
    virtual ~CDivaderarApp();
    CDivaderarApp(const CDivaderarApp&) = delete;
    CDivaderarApp& operator=(const CDivaderarApp&) = delete;

    // The start-up sequence. Always false: the program ends when it returns,
    // with ExitStatus().
    bool InitInstance();
    int ExitStatus() const { return exitStatus_; }

    // Opens the help page of the language in the web browser, at the anchor
    // when one is given.
    void ShowHelp(std::u16string_view anchor = {});
    // Hands a file name or an address to the desktop's default handler.
    bool OpenWithShell(std::u16string_view target);
    // Downloads the rates file from the maker's web server and stores its rates
    // and the time; with nothing changed, and the cause, when that fails.
    virtual RatesUpdateResult UpdateCurrencyRates();

    SettingsStore& Settings() { return settings_; }
    // The local-machine hive, opened at its first use.
    Registry& LocalMachine();
    const StartupPaths& Paths() const { return paths_; }
    const std::filesystem::path& ProgramFolder() const { return paths_.programFolder; }
    const std::u16string& CommandLine() const { return commandLine_; }
    // The grid window while it runs, null otherwise.
    Dialog* MainWindow() const { return mainWindow_; }

    // The silent update run of a fresh application object, which reads the store
    // as it is now: what the connection watcher runs each time the computer goes
    // online.
    static void RunSilentUpdate();

protected:
    // The steps that other parts of the program fill in. The silent currency
    // update run, instead of every other step.
    virtual void RunConnectUpdate();
    // The first start after an installation: the language picker and, in the
    // user's own installation in their home only, the removal of the other
    // languages' files.
    virtual void InstallLanguageFiles();
    // The language picker alone, for a user whose store names no usable
    // language: the choice is stored for this user, no file is removed.
    virtual void RunLanguagePicker();
    // The rubric grid window, run modally once the language is loaded.
    virtual void RunMainWindow();

private:
    // The device window's size and place on the desktop, as the program left
    // them when it last ended (section "Settings").
    void RestoreWindowPlacement();
    void SaveWindowPlacement();
    // Reads and deletes the local-machine first-start marker; true when it was
    // set and nonzero and this user could delete it from a folder they may write.
    bool TakeFirstStartMarker();

    std::u16string commandLine_;
    StartupPaths paths_;
    Registry userHive_;
    SettingsStore settings_;
    std::unique_ptr<Registry> localMachine_;
    Dialog* mainWindow_ = nullptr;
    int exitStatus_ = 0;
};

// The application object of the running program, or null when none exists.
CDivaderarApp* TheApp();

// The program's arguments (without the program's own name) as one text.
std::u16string CommandLineOf(int argc, const char* const* argv);

// The address under which the browser opens a help page: a file:// URL of
// folder + "Help/" + page, percent-encoded, with "#" + anchor when one is given.
std::u16string HelpPageAddress(const std::filesystem::path& programFolder, std::u16string_view page,
                               std::u16string_view anchor);

} // namespace kvx
