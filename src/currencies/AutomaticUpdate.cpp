#include "currencies/AutomaticUpdate.h"

#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <filesystem>
#include <system_error>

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

} // namespace

bool IsAutoUpdateOn(const SettingsStore& settings) {
    return settings.ReadInt(stored::kSettings, stored::kSyncAuto, 0) != 0;
}

void RegisterAutoUpdate(SettingsStore& settings, NotificationService& service,
                        std::u16string_view programFile) {
    for (const StoredRegistration& registration : kRegistrations) {
        const int32_t handle =
            service.Register(registration.event, programFile, kConnectUpdateArgument);
        if (handle != 0)
            settings.WriteInt(stored::kSettings, registration.value, handle);
    }
}

void UnregisterAutoUpdate(SettingsStore& settings, NotificationService& service) {
    for (const StoredRegistration& registration : kRegistrations) {
        const int32_t handle = settings.ReadInt(stored::kSettings, registration.value, 0);
        if (handle != 0)
            service.Cancel(handle);
        settings.WriteInt(stored::kSettings, registration.value, 0);
    }
}

void PurgeAutoUpdateRegistrations(SettingsStore& settings, NotificationService& service,
                                  std::u16string_view programFile) {
    if (IsAutoUpdateOn(settings))
        UnregisterAutoUpdate(settings, service);
    const auto handles = service.ListHandles();
    if (!handles)
        return;
    const std::u16string program = UpperFileName(programFile);
    for (const int32_t handle : *handles) {
        const auto registration = service.Read(handle);
        if (!registration)
            continue;
        if (!program.empty() &&
            UpperFileName(registration->application).find(program) != std::u16string::npos)
            service.Cancel(handle);
    }
}

bool RunConnectUpdate(const SettingsStore& settings, const ConnectUpdateSystem& system) {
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

std::u16string RunningProgramFile() {
    std::error_code ec;
    const auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string() : TextFromPath(file);
}

} // namespace kvx
