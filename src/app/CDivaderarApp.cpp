#include "app/CDivaderarApp.h"

#include "app/CRubricsDlg.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/RatesUpdate.h"
#include "language/CLangueDlg.h"
#include "language/InstallLanguageFiles.h"
#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/WaitForWork.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kvx {

namespace {

using stored::kCompany;
constexpr std::u16string_view kFirstStartMarker = stored::kNewInstall;

CDivaderarApp* gApp = nullptr;

bool IsUnreserved(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '.' || ch == '_' || ch == '~';
}

// Percent-encodes the UTF-8 bytes of a text, keeping the unreserved characters
// and those of keep.
std::u16string PercentEncoded(std::string_view utf8, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (const char c : utf8) {
        const auto ch = static_cast<unsigned char>(c);
        if (IsUnreserved(ch) || keep.find(c) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back(u'%');
            out.push_back(kHex[ch >> 4]);
            out.push_back(kHex[ch & 0x0F]);
        }
    }
    return out;
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// The installation of one user, in that user's home (README: ~/.local): the only
// kind whose other languages' files the first start may remove. Writing alone
// does not say so: root can write a folder installed for every user, and a
// folder shared by a group may be writable by each of its members.
bool IsOwnFolderInHome(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path home = std::filesystem::weakly_canonical(HomeFolder(), ec);
    // A home of "/" (some service accounts) would hold every folder.
    if (ec || home.empty() || home == home.root_path())
        return false;
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec)
        return false;
    const std::filesystem::path inside = real.lexically_relative(home);
    if (inside.empty() || *inside.begin() == "..")
        return false;
    struct stat status {};
    return ::stat(real.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

} // namespace

StartupPaths StartupPaths::OfRunningProgram() {
    StartupPaths paths;
    paths.programFolder = ProgramFolderOfRunningProgram();
    paths.userHiveFile = CurrentUserHiveFile();
    paths.localMachineHiveFile = LocalMachineHiveFile(paths.programFolder);
    return paths;
}

CDivaderarApp::CDivaderarApp(std::u16string commandLine, StartupPaths paths)
    : commandLine_(std::move(commandLine)), paths_(std::move(paths)),
      userHive_(paths_.userHiveFile), settings_(userHive_, kCompany) {
    gApp = this;
}

CDivaderarApp::~CDivaderarApp() {
    if (gApp == this)
        gApp = nullptr;
}

bool CDivaderarApp::InitInstance() {
    exitStatus_ = 0;
    settings_.SetRegistryKey(kCompany);

    // The platform starts the program with this argument when the device meets a
    // desktop computer: the rates are updated without any window.
    if (IsConnectUpdateRun(commandLine_)) {
        RunConnectUpdate();
        return false;
    }

    if (TakeFirstStartMarker())
        InstallLanguageFiles();
    else if (!NamesUsableLanguageModule(settings_, paths_.programFolder))
        // Another user of the same program folder, a user whose damaged store was
        // set aside, any user of a folder installed for all: the program is sound,
        // only this user has not chosen yet. The choice goes into this user's
        // store; the other languages' files stay for the other users.
        RunLanguagePicker();

    if (!Language().LoadLanguage(settings_, paths_.programFolder)) {
        exitStatus_ = 1;
        return false;
    }

    RunMainWindow();
    // Every write of the store is its own transaction: nothing is left to flush
    // when the window has closed.
    return false;
}

bool CDivaderarApp::TakeFirstStartMarker() {
    // Without its database the local machine holds no marker; the file is not
    // created for a mere look.
    std::error_code ec;
    if (!localMachine_ && !std::filesystem::exists(paths_.localMachineHiveFile, ec))
        return false;
    // The marker is taken only by a user who may write the folder; a folder that
    // root installed for every user keeps it, and each user just picks.
    if (!IsWritableFolder(paths_.programFolder))
        return false;
    Registry& hive = LocalMachine();
    const auto marker = hive.ReadInt(stored::ProgramKey(), kFirstStartMarker);
    if (!marker || *marker == 0)
        return false;
    // Deleted before the work starts, so that an interrupted first start is not
    // repeated; a marker that cannot be deleted would make every start a first one.
    return hive.DeleteValue(stored::ProgramKey(), kFirstStartMarker);
}

Registry& CDivaderarApp::LocalMachine() {
    if (!localMachine_)
        localMachine_ = std::make_unique<Registry>(paths_.localMachineHiveFile);
    return *localMachine_;
}

void CDivaderarApp::RunConnectUpdate() {
    RunOnce(settings_, paths_.localMachineHiveFile,
            [this] { return UpdateCurrencyRates().HasValue(); });
}

void CDivaderarApp::RunSilentUpdate() {
    CDivaderarApp update{std::u16string(kConnectUpdateArgument)};
    update.InitInstance();
}

void CDivaderarApp::InstallLanguageFiles() {
    // Any other folder keeps all languages for its other users (root's first
    // start of a system-wide installation included); the choice goes into this
    // user's store only.
    if (!IsOwnFolderInHome(paths_.programFolder)) {
        RunLanguagePicker();
        return;
    }
    kvx::InstallLanguageFiles(settings_, paths_.programFolder, [this] { RunLanguagePicker(); });
}

void CDivaderarApp::RunLanguagePicker() {
    CLangueDlg picker(settings_, paths_.programFolder);
    picker.DoModal();
}

void CDivaderarApp::RunMainWindow() {
    auto grid = std::make_unique<CRubricsDlg>(*this);
    mainWindow_ = grid.get();
    RestoreWindowPlacement();
    grid->DoModal();
    SaveWindowPlacement();
    mainWindow_ = nullptr;
    // The window goes, and the catalogue with it, before the program ends.
    grid.reset();
}

// Nothing stored (a first start) gives the window its first size, fitted into
// the screen it opens on.
void CDivaderarApp::RestoreWindowPlacement() {
    const std::optional<int32_t> left = settings_.Read(stored::WindowLeft());
    const std::optional<int32_t> top = settings_.Read(stored::WindowTop());
    const int32_t width = settings_.Read(stored::WindowWidth());
    const int32_t height = settings_.Read(stored::WindowHeight());
    if (!left || !top || width <= 0 || height <= 0) {
        DeviceScreen::Instance().FitFirstPlacement();
        return;
    }
    DeviceScreen::Instance().RestorePlacement(WindowPlacement{
        QRect(*left, *top, width, height), settings_.Read(stored::WindowMaximised()) == 1});
}

void CDivaderarApp::SaveWindowPlacement() {
    const DeviceScreen* screen = DeviceScreen::Existing();
    if (!screen)
        return;
    const WindowPlacement placement = screen->Placement();
    // A place off every screen would only be moved back at the next start.
    if (!IsOnAScreen(placement.normal))
        return;
    (void)settings_.WriteInOneTransaction([&] {
        return settings_.Write(stored::WindowLeft(), placement.normal.left()) &&
               settings_.Write(stored::WindowTop(), placement.normal.top()) &&
               settings_.Write(stored::WindowWidth(), placement.normal.width()) &&
               settings_.Write(stored::WindowHeight(), placement.normal.height()) &&
               settings_.Write(stored::WindowMaximised(), placement.maximised ? 1 : 0);
    });
}

void CDivaderarApp::ShowHelp(std::u16string_view anchor) {
    const std::u16string page = Language().GetText(2);
    RunShellRequest(
        {ShellRequest::Kind::OpenInBrowser, HelpPageAddress(paths_.programFolder, page, anchor)});
}

bool CDivaderarApp::OpenWithShell(std::u16string_view target) {
    return RunShellRequest({ShellRequest::Kind::OpenTarget, std::u16string(target)});
}

RatesUpdateResult CDivaderarApp::UpdateCurrencyRates() {
    // The window stays drawn while the rates download; the silent run has no
    // window but waits the same way.
    return kvx::UpdateCurrencyRates(settings_, DownloadWhileWaiting);
}

CDivaderarApp* TheApp() {
    return gApp;
}

std::u16string CommandLineOf(int argc, const char* const* argv) {
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.push_back(u' ');
        line += FromUtf8(argv[i]);
    }
    return line;
}

std::u16string HelpPageAddress(const std::filesystem::path& programFolder, std::u16string_view page,
                               std::u16string_view anchor) {
    std::u16string file = TextFromPath(programFolder);
    if (file.empty() || file.back() != u'/')
        file.push_back(u'/');
    file += u"Help/";
    file += page;
    std::u16string address = u"file://" + PercentEncoded(ToUtf8(file), "/");
    if (!anchor.empty())
        address += u"#" + PercentEncoded(ToUtf8(anchor), "");
    return address;
}

} // namespace kvx
