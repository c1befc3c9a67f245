#pragma once

// The automatic update on a desktop: while the automatic update is on, an XDG
// autostart entry starts a windowless watcher at each login ("AppRunUpdateConnect
// --watch") that runs the connection update whenever the computer goes online.
// These are the pieces; AutomaticUpdate.h puts them to work, and nothing else
// of the program calls them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr std::string_view kWatchArgument = "--watch";
inline constexpr std::string_view kAutostartEntryName = "kvx-divaderar-update.desktop";

// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
std::filesystem::path AutostartFolder();
// The watcher's pid file, which is also its lock: "watch.pid" in the user's
// configuration folder, beside the settings store. It is one place whatever the
// session sets: $XDG_RUNTIME_DIR is missing or another one in some sessions
// (su, cron, a login without systemd), and a lock there would let a second
// watcher run beside the first.
std::filesystem::path WatcherPidFile();
// Where older versions kept the pid file: in $XDG_RUNTIME_DIR, when set.
std::optional<std::filesystem::path> OldWatcherPidFile();

// The text of the autostart entry that runs programFile as the watcher.
std::string AutostartEntryText(const std::filesystem::path& programFile);
// Writes the autostart entry (ReplaceFileContents: a symbolic link in its place
// is replaced, never followed) and starts the watcher at once, detached.
bool StartConnectionWatcher(const std::filesystem::path& programFile);
// Stops the running watcher (only the pid its file names, and only when that
// process runs programFile, /proc/<pid>/exe, with the watcher's arguments) and
// removes the autostart entry; with everyEntry, every autostart entry whose
// command names programFile goes too.
void StopConnectionWatcher(const std::filesystem::path& programFile, bool everyEntry);

// A default route exists (IPv4 or IPv6): the computer is online.
bool HasDefaultRoute();

// Holds the lock that makes this process the user's one watcher, and its pid
// file; nothing when another watcher holds it. A pid file that a dead watcher
// left (it holds no lock) is taken over, and one of an older version's place
// that names no running watcher is removed. The file goes when the lock ends,
// and when SIGTERM or SIGHUP ends the process (EndCleanlyOnSignals).
class WatcherLock {
public:
    static std::optional<WatcherLock> Take(const std::filesystem::path& pidFile);
    WatcherLock(WatcherLock&& other) noexcept;
    WatcherLock& operator=(WatcherLock&&) = delete;
    ~WatcherLock();

    const std::filesystem::path& PidFile() const { return pidFile_; }

private:
    WatcherLock(int fd, std::filesystem::path pidFile) : fd_(fd), pidFile_(std::move(pidFile)) {}
    int fd_ = -1;
    std::filesystem::path pidFile_;
};

// From now on SIGTERM and SIGHUP end the process without leaving files behind:
// the pid file of `lock` and the ".part" files of its running downloads go
// first, then the signal ends the process as it would have.
void EndCleanlyOnSignals(const WatcherLock& lock);

// What the watcher needs of the system, replaceable for tests.
struct WatcherSystem {
    std::function<bool()> online;
    // Waits for the next look at the connection (a minute when polled).
    std::function<void()> wait;
    std::function<void()> runUpdate;
    // False ends the watch.
    std::function<bool()> keepWatching;
};

// Turns reports of the connection into updates: the first report of online, and
// each one after a report of offline, runs the update. A report that arrives
// while the update runs (its waits handle events) only counts as the state.
class OnlineEdge {
public:
    explicit OnlineEdge(std::function<void()> runUpdate) : runUpdate_(std::move(runUpdate)) {}
    void Report(bool online);

private:
    std::function<void()> runUpdate_;
    bool wasOnline_ = false;
    bool updating_ = false;
};

// Polls: runs the update at the start when online, and each time the connection
// turns from offline to online.
void WatchConnection(const WatcherSystem& system);

} // namespace kvx
