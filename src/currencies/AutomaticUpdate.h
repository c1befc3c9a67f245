#pragma once

// The automatic update of the currency rates: while it is on, the program is
// registered to be started with "AppRunUpdateConnect" whenever the device meets
// a desktop computer; started so, it waits for the connection, updates the rates
// and ends, without a window.

#include "settings/StoredNames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class NotificationService;
class SettingsStore;

inline constexpr std::u16string_view kConnectUpdateArgument = u"AppRunUpdateConnect";
// The handles of the three registrations ("SyncAuto", "SyncAutoRNDIS",
// "SyncAutoSyncEnd"); 0 means none. A non-zero "SyncAuto" means that the
// automatic update is on.
bool IsAutoUpdateOn(const SettingsStore& settings);

// Registers the program for the three connection events and stores each handle
// the service gave; a failed registration leaves its value 0.
void RegisterAutoUpdate(SettingsStore& settings, NotificationService& service,
                        std::u16string_view programFile);
// Cancels the three stored registrations and sets their values to 0.
void UnregisterAutoUpdate(SettingsStore& settings, NotificationService& service);
// Cancels the stored registrations, then every registration of the service whose
// program has the same file name as `programFile` (letter case aside), whether or
// not the settings know of it. Stops quietly when the registrations cannot be
// listed.
void PurgeAutoUpdateRegistrations(SettingsStore& settings, NotificationService& service,
                                  std::u16string_view programFile);

// What the connection run needs of the system, replaceable for tests. Times are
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

// The run started with "AppRunUpdateConnect". It ends at once when the last
// update is less than six hours old (a time in the future does not count); otherwise it waits up to
// 60 s for a peer, then tries to update the rates, trying again every two seconds or so for 30 s.
// True when the rates were updated.
bool RunConnectUpdate(const SettingsStore& settings, const ConnectUpdateSystem& system);

// The full path of the running program file, the one the registrations start.
std::u16string RunningProgramFile();

} // namespace kvx
