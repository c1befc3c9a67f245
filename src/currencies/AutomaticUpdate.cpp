#include "currencies/AutomaticUpdate.h"

#include "currencies/ConnectionWatcher.h"
#include "currencies/NetworkInformationModule.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "platform/Download.h"
#include "platform/Files.h"
#include "platform/HelperModule.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace kvx {

namespace {

constexpr int64_t kMinimumInterval = 6 * 60 * 60;
constexpr int64_t kConnectionPatience = 60;
constexpr int64_t kDownloadPatience = 30;
constexpr int64_t kRetryPause = 2;

struct StoredRegistration {
    std::u16string_view value;
    int32_t event;
};
constexpr StoredRegistration kRegistrations[] = {
    {stored::kSyncAuto, kSerialConnectionEvent},
    {stored::kSyncAutoRndis, kNetworkConnectionEvent},
    {stored::kSyncAutoSyncEnd, kSyncEndEvent},
};

// The file name of a path given with '/' or '\' separators, in ASCII upper case.
std::u16string UpperFileName(std::u16string_view path) {
    const size_t slash = path.find_last_of(u"/\\");
    if (slash != std::u16string_view::npos)
        path.remove_prefix(slash + 1);
    std::u16string upper;
    for (const char16_t c : path)
        upper.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c);
    return upper;
}

// A desktop address recorded in the local machine's keys, as a connection
// program may leave it, or else any network that is up. The hive is opened at
// its first look, and never created for it.
bool IsDesktopPeerPresent(const std::filesystem::path& localMachineHiveFile,
                          std::unique_ptr<Registry>& localMachine) {
    std::error_code ec;
    if (!localMachine && std::filesystem::exists(localMachineHiveFile, ec))
        localMachine = std::make_unique<Registry>(localMachineHiveFile);
    if (localMachine) {
        for (const std::u16string_view key : stored::kPeerKeys) {
            const auto address = localMachine->ReadBinary(key, stored::kPeerAddress);
            if (address && address->size() <= 8 &&
                std::any_of(address->begin(), address->end(), [](uint8_t b) { return b != 0; }))
                return true;
        }
    }
    return HasDefaultRoute();
}

} // namespace

AutomaticUpdate::AutomaticUpdate(SettingsStore& settings)
    : settings_(settings),
      ownNotifications_(std::make_unique<FileNotificationService>(DefaultNotificationFile())),
      notifications_(*ownNotifications_), programFile_(RunningProgramFile()) {}

AutomaticUpdate::AutomaticUpdate(SettingsStore& settings, NotificationService& notifications,
                                 std::u16string programFile)
    : settings_(settings), notifications_(notifications), programFile_(std::move(programFile)) {}

AutomaticUpdate::~AutomaticUpdate() = default;

bool AutomaticUpdate::IsEnabled() const {
    return settings_.Read(stored::AutoUpdateRegistration(stored::kSyncAuto)) != 0;
}

void AutomaticUpdate::SetEnabled(bool on) {
    if (on == IsEnabled())
        return;
    if (!on) {
        Unregister();
        StopConnectionWatcher(PathFromText(programFile_), false);
        return;
    }
    Register();
    // The desktop has no service that starts the program at a connection: the
    // watcher, started now and at each login, does it.
    if (IsEnabled())
        StartConnectionWatcher(PathFromText(programFile_));
}

void AutomaticUpdate::Purge() {
    if (IsEnabled())
        Unregister();
    if (const auto handles = notifications_.ListHandles()) {
        const std::u16string program = UpperFileName(programFile_);
        for (const int32_t handle : *handles) {
            const auto registration = notifications_.Read(handle);
            if (registration && !program.empty() &&
                UpperFileName(registration->application).find(program) != std::u16string::npos)
                notifications_.Cancel(handle);
        }
    }
    StopConnectionWatcher(PathFromText(programFile_), true);
}

void AutomaticUpdate::Register() {
    for (const StoredRegistration& registration : kRegistrations) {
        const int32_t handle =
            notifications_.Register(registration.event, programFile_, kConnectUpdateArgument);
        if (handle != 0)
            settings_.Write(stored::AutoUpdateRegistration(registration.value), handle);
    }
}

void AutomaticUpdate::Unregister() {
    for (const StoredRegistration& registration : kRegistrations) {
        const int32_t handle = settings_.Read(stored::AutoUpdateRegistration(registration.value));
        if (handle != 0)
            notifications_.Cancel(handle);
        settings_.Write(stored::AutoUpdateRegistration(registration.value), 0);
    }
}

bool IsConnectUpdateRun(std::u16string_view commandLine) {
    return commandLine.find(kConnectUpdateArgument) != std::u16string_view::npos;
}

bool IsWatcherRun(std::u16string_view commandLine) {
    return IsConnectUpdateRun(commandLine) &&
           commandLine.find(u"--watch") != std::u16string_view::npos;
}

bool RunOnce(const SettingsStore& settings, const ConnectUpdateSystem& system) {
    // A last update in the future (the clock was set back since) proves nothing
    // about the rates' age; trusting it would hold every update off until the
    // clock catches up.
    const int64_t now = system.now();
    const int64_t last = ReadLastCurrencyUpdate(settings).value_or(0);
    if (last <= now && last > now - kMinimumInterval)
        return false;

    system.sleep(500);
    const int64_t connectionDeadline = system.now() + kConnectionPatience;
    for (;;) {
        if (system.now() >= connectionDeadline)
            return false;
        const bool connected = system.peerPresent();
        system.sleep(500);
        system.handlePendingEvent();
        system.sleep(500);
        if (connected)
            break;
    }

    system.sleep(2000);
    const int64_t downloadDeadline = system.now() + kDownloadPatience;
    if (system.updateRates())
        return true;
    for (;;) {
        if (system.now() >= downloadDeadline)
            return false;
        const int64_t pauseStart = system.now();
        while (system.now() < pauseStart + kRetryPause) {
            system.handlePendingEvent();
            system.sleep(1000);
        }
        if (system.updateRates())
            return true;
    }
}

bool RunOnce(const SettingsStore& settings, const std::filesystem::path& localMachineHiveFile,
             std::function<bool()> updateRates) {
    std::unique_ptr<Registry> localMachine;
    const ConnectUpdateSystem system{
        CurrentUnixTime,
        [](int milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        },
        [&] { return IsDesktopPeerPresent(localMachineHiveFile, localMachine); },
        [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        },
        std::move(updateRates),
    };
    return RunOnce(settings, system);
}

int RunWatcher(const std::function<void()>& runOnce) {
    const auto lock = WatcherLock::Take(WatcherPidFile());
    if (!lock)
        return 0;
    EndCleanlyOnSignals(*lock);
    // A download of an earlier watcher or run that was killed left its part file.
    RemoveLeftoverPartFiles(UserCacheFolder());
    OnlineEdge edge(runOnce);
    const auto watch = LoadHelperFunction<KvxWatchReachabilityFunction>(
        kNetworkInformationModule, kKvxWatchReachabilityExport);
    const auto report = [](void* context, bool online) {
        static_cast<OnlineEdge*>(context)->Report(online);
    };
    if (watch && QCoreApplication::instance() && watch(report, &edge))
        return QCoreApplication::exec();
    // Without a backend: a look at the routing table once a minute.
    WatchConnection({
        HasDefaultRoute,
        [] { std::this_thread::sleep_for(std::chrono::minutes(1)); },
        runOnce,
        [] { return true; },
    });
    return 0;
}

std::u16string RunningProgramFile() {
    std::error_code ec;
    const auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string() : TextFromPath(file);
}

} // namespace kvx
