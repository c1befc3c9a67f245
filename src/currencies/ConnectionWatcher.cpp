#include "currencies/ConnectionWatcher.h"

#include "platform/Download.h"
#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The process runs the program file: the same file, or, when the file was
// replaced since the process started (an update of the program), the same path.
bool RunsProgram(const fs::path& processFolder, const fs::path& programFile) {
    std::error_code ec;
    if (fs::equivalent(processFolder / "exe", programFile, ec))
        return true;
    std::string running = fs::read_symlink(processFolder / "exe", ec).string();
    if (ec)
        return false;
    constexpr std::string_view kDeleted = " (deleted)";
    if (running.ends_with(kDeleted))
        running.resize(running.size() - kDeleted.size());
    return running == fs::weakly_canonical(programFile, ec).string() && !ec;
}

// The process is a watcher of this program: it runs the program file and its
// command line ends with the two arguments. A pid reused by another process, or
// a process that only calls itself so, is never signalled.
bool IsWatcherProcess(pid_t pid, const fs::path& programFile) {
    const fs::path folder = "/proc/" + std::to_string(pid);
    const std::string cmdline = ReadText(folder / "cmdline");
    const std::string tail =
        std::string(kConnectArgument) + '\0' + std::string(kWatchArgument) + '\0';
    return cmdline.size() > tail.size() && cmdline.ends_with(tail) &&
           RunsProgram(folder, programFile);
}

std::optional<pid_t> PidInFile(const fs::path& file) {
    const std::string text = ReadText(file);
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (pid <= 1 || end == text.c_str() || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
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
    return UserConfigFolder() / "watch.pid";
}

std::optional<fs::path> OldWatcherPidFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return fs::path(runtime) / "kvx-divaderar-watch.pid";
    return std::nullopt;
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
    if (!ReplaceFileContents(AutostartFolder() / kAutostartEntryName,
                             AutostartEntryText(programFile), 0644))
        return false;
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
    // A watcher of an older version may still run, with its pid file in the old place.
    std::vector<fs::path> pidFiles{WatcherPidFile()};
    if (const auto old = OldWatcherPidFile())
        pidFiles.push_back(*old);
    for (const fs::path& pidFile : pidFiles) {
        const auto pid = PidInFile(pidFile);
        if (pid && IsWatcherProcess(*pid, programFile))
            ::kill(*pid, SIGTERM);
    }
}

bool HasDefaultRoute() {
    return HasIpv4DefaultRoute() || HasIpv6DefaultRoute();
}

namespace {

// The same file as the path names still: a watcher that ended removed its file
// between our open and our lock, and a lock on that orphan would guard nothing.
bool StillNamedBy(int fd, const fs::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// An older version's pid file that names no running process is a leftover.
void RemoveStaleOldPidFile() {
    const auto old = OldWatcherPidFile();
    if (!old)
        return;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(*old, ec)))
        return;
    const auto pid = PidInFile(*old);
    if (!pid || !IsRunning(*pid))
        fs::remove(*old, ec);
}

// The pid file of the process's lock, for the signals' clean-up.
std::string gSignalPidFile;
int gSignalPipe[2] = {-1, -1};

void OnEndingSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

std::optional<WatcherLock> WatcherLock::Take(const fs::path& pidFile) {
    // The configuration folder is the program's own; the lock never creates
    // anything outside it.
    std::error_code ec;
    fs::create_directories(pidFile.parent_path(), ec);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(pidFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return std::nullopt;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (!StillNamedBy(fd, pidFile)) {
            ::close(fd);
            continue;
        }
        // Whatever pid the file held, its watcher is gone: it held the lock.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            ::close(fd);
            return std::nullopt;
        }
        RemoveStaleOldPidFile();
        return WatcherLock(fd, pidFile);
    }
    return std::nullopt;
}

WatcherLock::WatcherLock(WatcherLock&& other) noexcept
    : fd_(other.fd_), pidFile_(std::move(other.pidFile_)) {
    other.fd_ = -1;
}

WatcherLock::~WatcherLock() {
    if (fd_ < 0)
        return;
    // Removed while still locked: a watcher starting meanwhile finds the file
    // gone after its lock and opens a new one.
    if (StillNamedBy(fd_, pidFile_))
        ::unlink(pidFile_.c_str());
    ::close(fd_);
}

void EndCleanlyOnSignals(const WatcherLock& lock) {
    if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC) != 0)
        return;
    gSignalPidFile = lock.PidFile().string();
    // The clean-up runs on a thread of its own, outside the handler, where it
    // may take locks and walk lists; the handler only passes the signal on.
    std::thread([] {
        unsigned char number = 0;
        while (::read(gSignalPipe[0], &number, 1) < 0 && errno == EINTR) {
        }
        ::unlink(gSignalPidFile.c_str());
        RemoveOwnPartFiles();
        ::signal(number, SIG_DFL);
        ::raise(number);
        ::_exit(128 + number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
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
