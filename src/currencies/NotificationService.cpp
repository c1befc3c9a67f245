#include "currencies/NotificationService.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace kvx {

namespace {

std::optional<int32_t> ReadNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A tab or a line break inside a text would break its line apart.
bool FitsOnOneField(std::u16string_view text) {
    return text.find_first_of(u"\t\r\n") == std::u16string_view::npos;
}

std::optional<NotificationRegistration> ParseLine(std::string_view line) {
    std::string_view fields[4];
    for (size_t i = 0; i < 3; ++i) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[3] = line;
    const auto handle = ReadNumber(fields[0]);
    const auto event = ReadNumber(fields[1]);
    if (!handle || !event || *handle <= 0)
        return std::nullopt;
    return NotificationRegistration{*handle, *event, FromUtf8(fields[2]), FromUtf8(fields[3])};
}

} // namespace

FileNotificationService::FileNotificationService(std::filesystem::path file)
    : file_(std::move(file)) {}

std::optional<std::vector<NotificationRegistration>> FileNotificationService::Load() const {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec))
        return ec ? std::nullopt : std::optional(std::vector<NotificationRegistration>{});
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<NotificationRegistration> registrations;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that is not a registration (damaged, or written by a later
        // version) is passed over rather than losing the others.
        if (auto registration = ParseLine(line))
            registrations.push_back(std::move(*registration));
    }
    if (in.bad())
        return std::nullopt;
    return registrations;
}

bool FileNotificationService::Save(
    const std::vector<NotificationRegistration>& registrations) const {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::string text;
    for (const NotificationRegistration& r : registrations)
        text += std::to_string(r.handle) + '\t' + std::to_string(r.event) + '\t' +
                ToUtf8(r.application) + '\t' + ToUtf8(r.arguments) + '\n';
    return ReplaceFileContents(file_, text, 0600);
}

int32_t FileNotificationService::Register(int32_t event, std::u16string_view application,
                                          std::u16string_view arguments) {
    if (!FitsOnOneField(application) || !FitsOnOneField(arguments))
        return 0;
    auto registrations = Load();
    if (!registrations)
        return 0;
    int32_t highest = 0;
    for (const NotificationRegistration& r : *registrations)
        highest = std::max(highest, r.handle);
    if (highest == std::numeric_limits<int32_t>::max())
        return 0;
    const int32_t handle = highest + 1;
    registrations->push_back(
        {handle, event, std::u16string(application), std::u16string(arguments)});
    return Save(*registrations) ? handle : 0;
}

void FileNotificationService::Cancel(int32_t handle) {
    auto registrations = Load();
    if (!registrations)
        return;
    const auto kept = std::remove_if(registrations->begin(), registrations->end(),
                                     [&](const auto& r) { return r.handle == handle; });
    if (kept == registrations->end())
        return;
    registrations->erase(kept, registrations->end());
    Save(*registrations);
}

std::optional<std::vector<int32_t>> FileNotificationService::ListHandles() {
    const auto registrations = Load();
    if (!registrations)
        return std::nullopt;
    std::vector<int32_t> handles;
    for (const NotificationRegistration& r : *registrations)
        handles.push_back(r.handle);
    return handles;
}

std::optional<NotificationRegistration> FileNotificationService::Read(int32_t handle) {
    const auto registrations = Load();
    if (!registrations)
        return std::nullopt;
    for (const NotificationRegistration& r : *registrations)
        if (r.handle == handle)
            return r;
    return std::nullopt;
}

std::filesystem::path DefaultNotificationFile() {
    return UserConfigFolder() / "Notifications";
}

} // namespace kvx
