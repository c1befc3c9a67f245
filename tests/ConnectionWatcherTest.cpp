#include "currencies/ConnectionWatcher.h"

#include "currencies/AutomaticUpdate.h"
#include "currencies/NetworkInformationModule.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "platform/Files.h"
#include "platform/HelperModule.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsAlive(pid_t pid) {
    // A child that ended is reaped here, so that it does not linger as a zombie.
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0 || (::kill(pid, 0) == 0 && errno != ESRCH);
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds patience = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A copy of the real program in a folder of the test's own: the program file a
// watcher runs, which StopConnectionWatcher checks.
fs::path CopyOfProgram(const fs::path& folder) {
    const fs::path program = folder / "bin" / "KVX Divaderar";
    fs::create_directories(program.parent_path());
    fs::copy_file(fs::path(KVX_PROGRAM_DIR) / "KVX Divaderar", program,
                  fs::copy_options::overwrite_existing);
    return program;
}

// A process of the watcher's own command line that is no watcher: a shell
// script that writes its pid where the watcher's goes.
pid_t StartImpostor(const fs::path& folder) {
    const fs::path script = folder / "impostor";
    std::ofstream(script) << "#!/bin/sh\necho $$ > \"$1\"\n"
                             "exec /bin/sh -c 'while :; do sleep 0.1; done' sh \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    std::string file = script.string(), pidFile = WatcherPidFile().string(),
                connect = "AppRunUpdateConnect", watch = "--watch";
    char* argv[] = {file.data(), pidFile.data(), connect.data(), watch.data(), nullptr};
    pid_t pid = 0;
    fs::create_directories(WatcherPidFile().parent_path());
    if (posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv, environ) != 0)
        return 0;
    return pid;
}

// The pid of the watcher once its pid file names a process that runs with the
// watcher's arguments; 0 when none comes.
pid_t RunningWatcher() {
    pid_t pid = 0;
    const bool found = WaitFor([&] {
        pid = std::atoi(ReadText(WatcherPidFile()).c_str());
        return pid > 0 && ReadText("/proc/" + std::to_string(pid) + "/cmdline").find("--watch") !=
                              std::string::npos;
    });
    return found ? pid : 0;
}

// The watcher of the real program runs its silent update when online: its
// server refuses, so that no test reaches out of the computer.
void KeepTheWatchersUpdateAtHome() {
    ::setenv("KVX_SERVER_URL", "http://127.0.0.1:9", 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
}

TEST(ConnectionWatcherTest, RunsTheUpdateEachTimeTheComputerGoesOnline) {
    const bool script[] = {true, true, false, false, true, false, true, true};
    size_t step = 0;
    std::vector<size_t> updates;
    WatchConnection({
        [&] { return script[step]; },
        [&] { ++step; },
        [&] { updates.push_back(step); },
        [&] { return step < std::size(script); },
    });
    EXPECT_EQ(updates, (std::vector<size_t>{0, 4, 6}));
}

// Reports as Qt's network information delivers them, some while the update runs
// (its waits handle events): only a turn to online outside an update counts.
TEST(ConnectionWatcherTest, ReportsDuringAnUpdateStartNoSecondOne) {
    int updates = 0;
    OnlineEdge* self = nullptr;
    OnlineEdge edge([&] {
        ++updates;
        self->Report(false);
        self->Report(true);
    });
    self = &edge;
    edge.Report(false);
    edge.Report(true);
    EXPECT_EQ(updates, 1);
    edge.Report(true);
    EXPECT_EQ(updates, 1);
    edge.Report(false);
    edge.Report(true);
    EXPECT_EQ(updates, 2);
}

TEST(ConnectionWatcherTest, OnlyOneWatcherHoldsTheLock) {
    test::TempFolder folder;
    const fs::path pidFile = folder / "run" / "watch.pid";
    {
        auto first = WatcherLock::Take(pidFile);
        ASSERT_TRUE(first);
        EXPECT_EQ(ReadText(pidFile), std::to_string(::getpid()) + "\n");
        EXPECT_FALSE(WatcherLock::Take(pidFile));
    }
    EXPECT_TRUE(WatcherLock::Take(pidFile));
}

TEST(ConnectionWatcherTest, TheAutostartEntryQuotesTheProgramFile) {
    const std::string text = AutostartEntryText("/opt/KVX Divaderar/a$b\"c%d\\e");
    EXPECT_NE(text.find("\nExec=\"/opt/KVX Divaderar/a\\\\$b\\\\\"c%%d\\\\\\\\e\" "
                        "AppRunUpdateConnect --watch\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n"));
}

// With temporary XDG folders: the check box's start writes the entry and starts
// the watcher (a copy of the program), and the stop and the purge take both
// away, leaving other programs' entries and processes alone.
TEST(ConnectionWatcherTest, StartAndStopManageTheEntryAndTheWatcherProcess) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    KeepTheWatchersUpdateAtHome();
    const fs::path program = CopyOfProgram(folder.Path());

    ASSERT_TRUE(StartConnectionWatcher(program));
    const fs::path entry = folder / "config" / "autostart" / "kvx-divaderar-update.desktop";
    EXPECT_EQ(ReadText(entry), AutostartEntryText(program));
    pid_t pid = RunningWatcher();
    ASSERT_GT(pid, 0);

    StopConnectionWatcher(program, false);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));

    // The purge: every entry that runs this program file goes, whatever its name.
    std::ofstream(folder / "config" / "autostart" / "old-name.desktop")
        << AutostartEntryText(program);
    std::ofstream(folder / "config" / "autostart" / "other.desktop")
        << AutostartEntryText("/usr/bin/other");
    ASSERT_TRUE(StartConnectionWatcher(program));
    ASSERT_GT(pid = RunningWatcher(), 0);
    StopConnectionWatcher(program, true);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(folder / "config" / "autostart" / "old-name.desktop"));
    EXPECT_TRUE(fs::exists(folder / "config" / "autostart" / "other.desktop"));

    // Neither a pid file naming a process that is no watcher, nor one naming a
    // process that only has the watcher's arguments, gets a signal.
    std::ofstream(WatcherPidFile()) << ::getpid() << "\n";
    StopConnectionWatcher(program, true);
    const pid_t impostor = StartImpostor(folder.Path());
    ASSERT_GT(impostor, 0);
    ASSERT_TRUE(WaitFor([&] { return RunningWatcher() == impostor; }));
    StopConnectionWatcher(program, true);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsAlive(impostor));
    ::kill(impostor, SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(impostor); }));
}

// Written through a temporary file and a rename: a symbolic link planted in the
// place of the autostart entry or of the registrations file (or of the temporary
// name older versions used) is replaced, and the file it points to stays as it was.
TEST(ConnectionWatcherTest, FilesAreReplacedNeverWrittenThroughASymbolicLink) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const fs::path victim = folder / "victim";
    const std::string kept = "not yours\n";
    std::ofstream(victim) << kept;
    const fs::path entry = AutostartFolder() / kAutostartEntryName;
    const fs::path registrations = folder / "config" / "Notifications";
    struct Case {
        const char* what;
        fs::path link;
        fs::path written;
        std::function<void()> write;
    };
    FileNotificationService notifications(registrations);
    const Case cases[] = {
        {"autostart entry", entry, entry, [] { StartConnectionWatcher("/bin/true"); }},
        {"registrations", registrations, registrations,
         [&] { notifications.Register(kSyncEndEvent, u"/opt/kvx", u"AppRunUpdateConnect"); }},
        {"registrations' old temporary name", fs::path(registrations.string() + ".part"),
         registrations,
         [&] { notifications.Register(kSyncEndEvent, u"/opt/kvx", u"AppRunUpdateConnect"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.link.parent_path());
        std::error_code ec;
        fs::remove(c.written, ec);
        fs::create_symlink(victim, c.link);
        c.write();
        EXPECT_EQ(ReadText(victim), kept);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.written)));
        EXPECT_NE(ReadText(c.written).find("/"), std::string::npos) << "the file was written";
        fs::remove(c.link, ec);
    }
}

// The switch of the automatic update drives the watcher: on, the entry is
// written and the watcher runs; off, both are gone and no registration is left.
TEST(ConnectionWatcherTest, TheSwitchStartsTheWatcherAndStopsIt) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    KeepTheWatchersUpdateAtHome();
    const fs::path program = CopyOfProgram(folder.Path());
    Registry hive(folder / "user.sqlite");
    SettingsStore settings(hive);
    FileNotificationService notifications(folder / "config" / "Notifications");
    AutomaticUpdate update(settings, notifications, TextFromPath(program));

    update.SetEnabled(true);
    EXPECT_TRUE(update.IsEnabled());
    EXPECT_EQ(notifications.ListHandles().value().size(), 3u);
    const fs::path entry = folder / "config" / "autostart" / "kvx-divaderar-update.desktop";
    EXPECT_EQ(ReadText(entry), AutostartEntryText(program));
    const pid_t pid = RunningWatcher();
    ASSERT_GT(pid, 0);

    update.SetEnabled(false);
    EXPECT_FALSE(update.IsEnabled());
    EXPECT_TRUE(notifications.ListHandles().value().empty());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
}

// The watcher's reports come from a helper module of its own, which the program
// itself must not link: Qt Network would map its libraries into every start.
TEST(ConnectionWatcherTest, TheNetworkInformationLivesInAHelperModuleOnly) {
    EXPECT_NE(LoadHelperFunction<KvxWatchReachabilityFunction>(kNetworkInformationModule,
                                                               kKvxWatchReachabilityExport),
              nullptr);
    const std::string program = ReadText(fs::path(KVX_PROGRAM_DIR) / "KVX Divaderar");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.find("libQt6Network"), std::string::npos);
    EXPECT_NE(program.find("libQt6Core"), std::string::npos) << "the libraries are named";
}

// A watcher that ends at once (as a second one does) is collected, not left a
// zombie child of the window for as long as the window is open.
TEST(ConnectionWatcherTest, AWatcherThatEndsLeavesNoZombie) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const fs::path program = folder / "ends-at-once";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    fs::permissions(program, fs::perms::owner_all);

    // Counts our children of that name, running or ended but not collected:
    // posix_spawn returns once the script runs, so the first count is not zero.
    const auto children = [] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // The name is in parentheses, then the state and the parent's pid.
            const std::string stat = ReadText(entry.path() / "stat");
            const size_t close = stat.rfind(')');
            if (stat.find("(ends-at-once)") == std::string::npos || close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            count += parent == ::getpid();
        }
        return count;
    };
    ASSERT_TRUE(StartConnectionWatcher(program));
    ASSERT_TRUE(StartConnectionWatcher(program));
    EXPECT_TRUE(WaitFor([&] { return children() == 0; })) << children() << " left";
}

// The program file itself, started without any display: the silent run updates
// the rates from the loopback server and ends; a watcher that finds another one
// running ends at once.
class ProgramWithoutDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        // A copy of the program in a folder of the test's own, whose local
        // machine names a desktop peer: the run finds its connection at once.
        fs::create_directories(folder_ / "program");
        fs::copy_file(fs::path(KVX_PROGRAM_DIR) / "KVX Divaderar", program_);
        Registry localMachine(LocalMachineHiveFile(folder_ / "program/"));
        localMachine.WriteBinary(u"Comm\\Tcpip\\Hosts\\ppp_peer", u"ipaddr", {192, 168, 55, 100});
    }

    void TearDown() override {
        for (const pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("KVX_SERVER_URL");
    }

    // Starts the program; 0 when it cannot start.
    pid_t Start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), program_.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return 0;
        return pid;
    }

    // A watcher started by Start, ended by a signal: whether the signal ended it.
    bool EndedBy(pid_t pid, int signalNumber) {
        ::kill(pid, signalNumber);
        int status = 0;
        if (!WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }))
            return false;
        std::erase(started_, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
    }

    pid_t StartWatcher() {
        const pid_t pid = Start({"AppRunUpdateConnect", "--watch"});
        if (pid > 0)
            started_.push_back(pid);
        return pid;
    }

    int Run(std::vector<std::string> arguments, std::chrono::seconds patience) {
        const pid_t pid = Start(std::move(arguments));
        if (pid == 0)
            return -1;
        int status = 0;
        if (!WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, patience)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }

    test::TempFolder folder_;
    fs::path program_ = folder_ / "program" / "KVX Divaderar";
    std::vector<pid_t> started_;
};

// A pid that no process has any more.
pid_t DeadPid() {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return 0;
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(ProgramWithoutDisplayTest, TheSilentRunUpdatesTheRatesAndEnds) {
    test::OneShotServer server(test::Response("200 OK", "USD;0.91\n"));
    ::setenv("KVX_SERVER_URL", server.Address().c_str(), 1);
    EXPECT_EQ(Run({"AppRunUpdateConnect"}, 20s), 0);
    ::unsetenv("KVX_SERVER_URL");
    EXPECT_TRUE(server.Request().starts_with("GET /cvf/CurrenciesUpdate.cvf HTTP/1.1\r\n"));
    Registry user(CurrentUserHiveFile());
    SettingsStore settings(user);
    EXPECT_EQ(settings.ReadString(stored::kCurrencies, u"USD"), u"0.91");
    EXPECT_TRUE(ReadLastCurrencyUpdate(settings));
}

TEST_F(ProgramWithoutDisplayTest, ASecondWatcherEndsAtOnce) {
    const auto lock = WatcherLock::Take(WatcherPidFile());
    ASSERT_TRUE(lock);
    EXPECT_EQ(Run({"AppRunUpdateConnect", "--watch"}, 10s), 0);
}

// The lock is in the configuration folder, whatever XDG_RUNTIME_DIR says: a
// watcher started where it names a missing folder keeps a second one, started
// without it, from running, and the missing folder is not made.
TEST_F(ProgramWithoutDisplayTest, OneWatcherWhateverTheRuntimeFolder) {
    KeepTheWatchersUpdateAtHome();
    const fs::path missing = folder_ / "run" / "user" / "1000";
    ::setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
    const pid_t first = StartWatcher();
    ASSERT_GT(first, 0);
    ASSERT_EQ(RunningWatcher(), first);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Run({"AppRunUpdateConnect", "--watch"}, 10s), 0);
    EXPECT_TRUE(IsAlive(first));
    EXPECT_FALSE(fs::exists(folder_ / "run"));
}

// A pid file that a killed watcher left is taken over at the next start, and
// one in the place older versions used is removed.
TEST_F(ProgramWithoutDisplayTest, AStalePidFileGoesAtTheNextStart) {
    KeepTheWatchersUpdateAtHome();
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    fs::create_directories(folder_ / "runtime");
    const fs::path old = folder_ / "runtime" / "kvx-divaderar-watch.pid";
    const pid_t dead = DeadPid();
    ASSERT_GT(dead, 0);
    fs::create_directories(WatcherPidFile().parent_path());
    for (const fs::path& file : {WatcherPidFile(), old})
        std::ofstream(file) << dead << "\n";
    const pid_t watcher = StartWatcher();
    ASSERT_GT(watcher, 0);
    EXPECT_EQ(RunningWatcher(), watcher);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(old); }));
}

// SIGTERM (a stop, a logout) and SIGHUP (the session's end) take the pid file
// and the part file of the download under way with them; a part file that a
// killed download left before goes at the start.
TEST_F(ProgramWithoutDisplayTest, TermAndHangUpLeaveNoPidFileAndNoPartFile) {
    const auto partFiles = [](const fs::path& cache) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(cache, ec))
            if (entry.path().extension() == ".part")
                found.push_back(entry.path());
        return found;
    };
    // One user per signal, so that both watchers wait for their downloads at once.
    struct User {
        int signalNumber = 0;
        fs::path home, pidFile, cache, leftover;
        std::unique_ptr<test::OneShotServer> server;
        pid_t watcher = 0;
    };
    User users[2];
    users[0].signalNumber = SIGTERM;
    users[0].home = folder_ / "term";
    users[1].signalNumber = SIGHUP;
    users[1].home = folder_ / "hang-up";
    for (User& user : users) {
        // The download hangs, as on a network that drops its packets.
        user.server = std::make_unique<test::OneShotServer>(test::Response("200 OK", "USD;0.91\n"),
                                                            true, test::OneShotServer::kNever);
        ::setenv("KVX_SERVER_URL", user.server->Address().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (user.home / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (user.home / "cache").c_str(), 1);
        user.pidFile = WatcherPidFile();
        user.cache = UserCacheFolder();
        fs::create_directories(user.cache);
        user.leftover = user.cache / "CurrenciesUpdate.cvf-killed.part";
        std::ofstream(user.leftover) << "USD;0.9";
        fs::last_write_time(user.leftover, fs::file_time_type::clock::now() - 1h);
        user.watcher = StartWatcher();
        ASSERT_GT(user.watcher, 0);
    }
    for (User& user : users) {
        SCOPED_TRACE(user.signalNumber);
        ASSERT_TRUE(WaitFor(
            [&] { return partFiles(user.cache).size() == 1 && !fs::exists(user.leftover); }, 15s))
            << partFiles(user.cache).size() << " part files";
        EXPECT_EQ(std::atoi(ReadText(user.pidFile).c_str()), user.watcher);
        EXPECT_TRUE(EndedBy(user.watcher, user.signalNumber));
        EXPECT_FALSE(fs::exists(user.pidFile));
        EXPECT_TRUE(partFiles(user.cache).empty());
    }
}

} // namespace
} // namespace kvx
