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
// The watcher's pid file: in $XDG_RUNTIME_DIR, else the user's configuration folder.
std::filesystem::path WatcherPidFile();

// The text of the autostart entry that runs programFile as the watcher.
std::string AutostartEntryText(const std::filesystem::path& programFile);
// Writes the autostart entry and starts the watcher at once, detached.
bool StartConnectionWatcher(const std::filesystem::path& programFile);
// Stops the running watcher (only the pid its file names, and only when that
// process is a watcher) and removes the autostart entry; with everyEntry, every
// autostart entry whose command names programFile goes too.
void StopConnectionWatcher(const std::filesystem::path& programFile, bool everyEntry);

// A default route exists (IPv4 or IPv6): the computer is online.
bool HasDefaultRoute();

// Holds the lock that makes this process the user's one watcher, and its pid
// file; nothing when another watcher holds it.
class WatcherLock {
public:
    static std::optional<WatcherLock> Take(const std::filesystem::path& pidFile);
    WatcherLock(WatcherLock&& other) noexcept;
    WatcherLock& operator=(WatcherLock&&) = delete;
    ~WatcherLock();

private:
    explicit WatcherLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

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
