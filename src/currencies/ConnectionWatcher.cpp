#include "currencies/ConnectionWatcher.h"

#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kConnectArgument = "AppRunUpdateConnect";

// An argument of an Exec key: quoted, with the characters the desktop entry
// format reserves escaped, then the backslashes escaped again for the string.
std::string ExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (const char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process is a watcher of this program: its command line ends with the two
// arguments, so a pid reused by another process is never signalled.
bool IsWatcherProcess(pid_t pid) {
    const std::string cmdline = ReadText("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string tail =
        std::string(kConnectArgument) + '\0' + std::string(kWatchArgument) + '\0';
    return cmdline.size() > tail.size() && cmdline.ends_with(tail);
}

bool EntryNamesProgram(const fs::path& entry, const std::string& execArgument) {
    std::istringstream lines(ReadText(entry));
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with("Exec=") && line.find(execArgument) != std::string::npos)
            return true;
    return false;
}

// A default route in a routing table of /proc: IPv4 destination 00000000, IPv6
// destination ::/0 on an interface other than the loopback.
bool HasIpv4DefaultRoute() {
    std::istringstream table(ReadText("/proc/net/route"));
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway;
        unsigned flags = 0;
        if (fields >> interface >> destination >> gateway >> std::hex >> flags &&
            destination == "00000000" && (flags & 0x1) && interface != "lo")
            return true;
    }
    return false;
}

bool HasIpv6DefaultRoute() {
    std::istringstream table(ReadText("/proc/net/ipv6_route"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, nextHop, metric, refs, use, flags,
            interface;
        if (fields >> destination >> length >> source >> sourceLength >> nextHop >> metric >>
                refs >> use >> flags >> interface &&
            destination == std::string(32, '0') && length == "00" && interface != "lo" &&
            (std::stoul(flags, nullptr, 16) & 0x1) && !(std::stoul(flags, nullptr, 16) & 0x200))
            return true;
    }
    return false;
}

} // namespace

fs::path AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return fs::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".config" / "autostart";
}

fs::path WatcherPidFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return fs::path(runtime) / "kvx-divaderar-watch.pid";
    return UserConfigFolder() / "watch.pid";
}

std::string AutostartEntryText(const fs::path& programFile) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=KVX Divaderar currency rates\n"
           "Comment=Updates the currency rates whenever the computer goes online\n"
           "Exec=" +
           ExecArgument(programFile.string()) + " " + std::string(kConnectArgument) + " " +
           std::string(kWatchArgument) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool StartConnectionWatcher(const fs::path& programFile) {
    std::error_code ec;
    fs::create_directories(AutostartFolder(), ec);
    const fs::path entry = AutostartFolder() / kAutostartEntryName;
    {
        std::ofstream out(entry, std::ios::binary | std::ios::trunc);
        out << AutostartEntryText(programFile);
        if (!out.flush())
            return false;
    }
    // Started in a session of its own, so that it outlives the window; a second
    // watcher ends at once, so starting one more is harmless.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const std::string program = programFile.string();
    std::string connect(kConnectArgument), watch(kWatchArgument);
    char* argv[] = {const_cast<char*>(program.c_str()), connect.data(), watch.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // The watcher stays this process's child: its exit status has to be
    // collected, or a watcher that ends (a second one does at once) would linger
    // as a zombie for as long as the window is open.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void StopConnectionWatcher(const fs::path& programFile, bool everyEntry) {
    std::error_code ec;
    fs::remove(AutostartFolder() / kAutostartEntryName, ec);
    if (everyEntry) {
        for (const auto& entry : fs::directory_iterator(AutostartFolder(), ec)) {
            if (entry.path().extension() == ".desktop" &&
                EntryNamesProgram(entry.path(), ExecArgument(programFile.string())))
                fs::remove(entry.path(), ec);
        }
    }
    const std::string text = ReadText(WatcherPidFile());
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (pid > 1 && end != text.c_str() && IsWatcherProcess(static_cast<pid_t>(pid)))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

bool HasDefaultRoute() {
    return HasIpv4DefaultRoute() || HasIpv6DefaultRoute();
}

std::optional<WatcherLock> WatcherLock::Take(const fs::path& pidFile) {
    std::error_code ec;
    fs::create_directories(pidFile.parent_path(), ec);
    const int fd = ::open(pidFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        ::close(fd);
        return std::nullopt;
    }
    return WatcherLock(fd);
}

WatcherLock::WatcherLock(WatcherLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

WatcherLock::~WatcherLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

void OnlineEdge::Report(bool online) {
    const bool turnedOnline = online && !wasOnline_;
    wasOnline_ = online;
    if (!turnedOnline || updating_)
        return;
    updating_ = true;
    runUpdate_();
    updating_ = false;
}

void WatchConnection(const WatcherSystem& system) {
    OnlineEdge edge(system.runUpdate);
    while (system.keepWatching()) {
        edge.Report(system.online());
        system.wait();
    }
}

} // namespace kvx
