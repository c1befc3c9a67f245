#pragma once

// The automatic update of the currency rates, whole: its switch, and the runs
// that the switch leads to. While it is on, the program is registered to be
// started with "AppRunUpdateConnect" at each event that means the device met a
// desktop computer, and, since a desktop has no service that starts a program
// at a connection, an XDG autostart entry starts a windowless watcher
// ("AppRunUpdateConnect --watch") at each login that runs the update whenever
// the computer goes online. A run started so waits for the connection, updates
// the rates and ends, without a window.
//
// The registrations file (NotificationService.h), the watcher's pieces
// (ConnectionWatcher.h) and the network information module serve this module
// alone; the rest of the program goes through the functions below.

#include "settings/StoredNames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kvx {

class NotificationService;
class SettingsStore;

inline constexpr std::u16string_view kConnectUpdateArgument = u"AppRunUpdateConnect";

// The switch. The store keeps the handles of the three registrations
// ("SyncAuto", "SyncAutoRNDIS", "SyncAutoSyncEnd"; 0 means none): a non-zero
// "SyncAuto" means that the automatic update is on.
class AutomaticUpdate {
public:
    // The program's own: the registrations file of the user's configuration
    // folder, and the running program file as the program to start.
    explicit AutomaticUpdate(SettingsStore& settings);
    // Other registrations and another program file (tests, demonstrations).
    AutomaticUpdate(SettingsStore& settings, NotificationService& notifications,
                    std::u16string programFile);
    ~AutomaticUpdate();
    AutomaticUpdate(const AutomaticUpdate&) = delete;
    AutomaticUpdate& operator=(const AutomaticUpdate&) = delete;

    bool IsEnabled() const;
    // On: registers the program for the three connection events and stores each
    // handle the service gave (a failed registration leaves its value as it
    // was); once "SyncAuto" is stored, writes the autostart entry and starts the
    // watcher. Off: cancels the stored registrations, sets their values to 0,
    // removes the autostart entry and stops the watcher. Asking for the state in
    // force changes nothing.
    void SetEnabled(bool on);
    // The clean-up of every trace, whether or not the store knows of it: switches
    // off, cancels every registration whose program has the program's file name
    // (letter case aside) and removes every autostart entry that starts the
    // program file.
    void Purge();

private:
    void Register();
    void Unregister();

    SettingsStore& settings_;
    std::unique_ptr<NotificationService> ownNotifications_;
    NotificationService& notifications_;
    std::u16string programFile_;
};

// The command line asks for the silent update run ("AppRunUpdateConnect"), and
// for the connection watcher (with "--watch" as well).
bool IsConnectUpdateRun(std::u16string_view commandLine);
bool IsWatcherRun(std::u16string_view commandLine);

// What the silent run needs of the system, replaceable for tests. Times are
// whole seconds of the clock that "LastCurrencyUpdate" is written with.
struct ConnectUpdateSystem {
    std::function<int64_t()> now;
    std::function<void(int milliseconds)> sleep;
    // True when a desktop computer (a network peer) is reachable.
    std::function<bool()> peerPresent;
    // Handles one pending event of the program, if any.
    std::function<void()> handlePendingEvent;
    std::function<bool()> updateRates;
};

// The silent run started with "AppRunUpdateConnect". It ends at once when the
// last update is less than six hours old (a time in the future does not count);
// otherwise it waits up to 60 s for a peer, then tries to update the rates,
// trying again every two seconds or so for 30 s. True when the rates were
// updated.
bool RunOnce(const SettingsStore& settings, const ConnectUpdateSystem& system);
// The same on this computer: a peer is present when the local machine's hive
// records a desktop's address, as a connection program may leave it, or when a
// network is up; the waits handle the events of Qt's event loop. updateRates
// downloads and stores the rates.
bool RunOnce(const SettingsStore& settings, const std::filesystem::path& localMachineHiveFile,
             std::function<bool()> updateRates);

// The connection watcher: the user's only one (a second ends at once). It calls
// runOnce, a silent run, each time the computer goes online, as Qt's network
// information reports it when its module and a backend of it load (in Qt's
// event loop), else as a look at the routing table once a minute finds it. Runs
// until it is stopped; SIGTERM and SIGHUP end it without leaving its pid file or
// a download's part file behind. Returns the exit status.
int RunWatcher(const std::function<void()>& runOnce);

// The full path of the running program file, the one the registrations start.
std::u16string RunningProgramFile();

} // namespace kvx
