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
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
// the watcher (here a script that acts as one), and the stop and the purge take
// both away, leaving other programs' entries alone.
TEST(ConnectionWatcherTest, StartAndStopManageTheEntryAndTheWatcherProcess) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    fs::create_directories(folder / "runtime");
    const fs::path program = folder / "bin" / "KVX Divaderar";
    fs::create_directories(program.parent_path());
    // Its command line ends with the watcher's arguments, as the real one's does.
    std::ofstream(program) << "#!/bin/sh\necho $$ > \"$XDG_RUNTIME_DIR/kvx-divaderar-watch.pid\"\n"
                              "exec /bin/sh -c 'while :; do sleep 0.1; done' sh \"$@\"\n";
    fs::permissions(program, fs::perms::owner_all);

    ASSERT_TRUE(StartConnectionWatcher(program));
    const fs::path entry = folder / "config" / "autostart" / "kvx-divaderar-update.desktop";
    EXPECT_EQ(ReadText(entry), AutostartEntryText(program));
    pid_t pid = 0;
    ASSERT_TRUE(WaitFor([&] { return (pid = std::atoi(ReadText(WatcherPidFile()).c_str())) > 0; }));
    ASSERT_TRUE(WaitFor([&] {
        return ReadText("/proc/" + std::to_string(pid) + "/cmdline").find("--watch") !=
               std::string::npos;
    }));

    StopConnectionWatcher(program, false);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));

    // The purge: every entry that runs this program file goes, whatever its name.
    std::ofstream(folder / "config" / "autostart" / "old-name.desktop")
        << AutostartEntryText(program);
    std::ofstream(folder / "config" / "autostart" / "other.desktop")
        << AutostartEntryText("/usr/bin/other");
    fs::remove(WatcherPidFile());
    ASSERT_TRUE(StartConnectionWatcher(program));
    ASSERT_TRUE(WaitFor([&] { return (pid = std::atoi(ReadText(WatcherPidFile()).c_str())) > 0; }));
    ASSERT_TRUE(WaitFor([&] {
        return ReadText("/proc/" + std::to_string(pid) + "/cmdline").find("--watch") !=
               std::string::npos;
    }));
    StopConnectionWatcher(program, true);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(folder / "config" / "autostart" / "old-name.desktop"));
    EXPECT_TRUE(fs::exists(folder / "config" / "autostart" / "other.desktop"));

    // A pid file naming a process that is no watcher signals nothing.
    std::ofstream(WatcherPidFile()) << ::getpid() << "\n";
    StopConnectionWatcher(program, true);
    SUCCEED() << "still running";
}

// The switch of the automatic update drives the watcher: on, the entry is
// written and the watcher runs; off, both are gone and no registration is left.
TEST(ConnectionWatcherTest, TheSwitchStartsTheWatcherAndStopsIt) {
    test::TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    fs::create_directories(folder / "runtime");
    const fs::path program = folder / "bin" / "KVX Divaderar";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\necho $$ > \"$XDG_RUNTIME_DIR/kvx-divaderar-watch.pid\"\n"
                              "exec /bin/sh -c 'while :; do sleep 0.1; done' sh \"$@\"\n";
    fs::permissions(program, fs::perms::owner_all);
    Registry hive(folder / "user.sqlite");
    SettingsStore settings(hive);
    FileNotificationService notifications(folder / "config" / "Notifications");
    AutomaticUpdate update(settings, notifications, TextFromPath(program));

    update.SetEnabled(true);
    EXPECT_TRUE(update.IsEnabled());
    EXPECT_EQ(notifications.ListHandles().value().size(), 3u);
    const fs::path entry = folder / "config" / "autostart" / "kvx-divaderar-update.desktop";
    EXPECT_EQ(ReadText(entry), AutostartEntryText(program));
    pid_t pid = 0;
    ASSERT_TRUE(WaitFor([&] { return (pid = std::atoi(ReadText(WatcherPidFile()).c_str())) > 0; }));
    ASSERT_TRUE(WaitFor([&] {
        return ReadText("/proc/" + std::to_string(pid) + "/cmdline").find("--watch") !=
               std::string::npos;
    }));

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
        // A copy of the program in a folder of the test's own, whose local
        // machine names a desktop peer: the run finds its connection at once.
        fs::create_directories(folder_ / "program");
        fs::copy_file(fs::path(KVX_PROGRAM_DIR) / "KVX Divaderar", program_);
        Registry localMachine(LocalMachineHiveFile(folder_ / "program/"));
        localMachine.WriteBinary(u"Comm\\Tcpip\\Hosts\\ppp_peer", u"ipaddr", {192, 168, 55, 100});
    }

    int Run(std::vector<std::string> arguments, std::chrono::seconds patience) {
        arguments.insert(arguments.begin(), program_.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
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
};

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

} // namespace
} // namespace kvx
