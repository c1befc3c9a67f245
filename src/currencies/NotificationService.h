#pragma once

// The registrations that have the program started with a command line when an
// event of the system occurs: the automatic update asks for one at each event
// that means the device met a desktop computer. The desktop has no such service
// of its own, so the program keeps the registrations in a file of the user's
// configuration folder, where whatever starts it at those events finds them.
// AutomaticUpdate.h alone makes and cancels them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The events the automatic update registers for.
inline constexpr int32_t kSerialConnectionEvent = 9;   // a cable or cradle connection
inline constexpr int32_t kNetworkConnectionEvent = 14; // a USB network connection
inline constexpr int32_t kSyncEndEvent = 2;            // a synchronisation has ended

struct NotificationRegistration {
    int32_t handle = 0;
    int32_t event = 0;
    std::u16string application; // the full path of the program to start
    std::u16string arguments;   // its command line
};

class NotificationService {
public:
    virtual ~NotificationService() = default;

    // The handle of the new registration, never 0; 0 when it failed.
    virtual int32_t Register(int32_t event, std::u16string_view application,
                             std::u16string_view arguments) = 0;
    // Cancelling a registration that does not exist is harmless.
    virtual void Cancel(int32_t handle) = 0;
    // Nothing when the registrations cannot be read.
    virtual std::optional<std::vector<int32_t>> ListHandles() = 0;
    virtual std::optional<NotificationRegistration> Read(int32_t handle) = 0;
};

// The registrations as lines of a UTF-8 text file: handle, event, application
// and arguments, separated by tabs. Each change rewrites the file under another
// name and renames it over the old one, so that a failed write leaves the
// previous registrations whole. A missing file holds no registration.
class FileNotificationService : public NotificationService {
public:
    explicit FileNotificationService(std::filesystem::path file);

    int32_t Register(int32_t event, std::u16string_view application,
                     std::u16string_view arguments) override;
    void Cancel(int32_t handle) override;
    std::optional<std::vector<int32_t>> ListHandles() override;
    std::optional<NotificationRegistration> Read(int32_t handle) override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::optional<std::vector<NotificationRegistration>> Load() const;
    bool Save(const std::vector<NotificationRegistration>& registrations) const;

    std::filesystem::path file_;
};

// "Notifications" in the user's configuration folder.
std::filesystem::path DefaultNotificationFile();

} // namespace kvx
