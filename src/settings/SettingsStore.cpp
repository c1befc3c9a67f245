#include "settings/SettingsStore.h"

#include "platform/Registry.h"
#include "settings/StoredNames.h"

namespace kvx {

SettingsStore::SettingsStore(Registry& currentUserHive, std::u16string_view company)
    : hive_(currentUserHive) {
    SetRegistryKey(company);
}

void SettingsStore::SetRegistryKey(std::u16string_view company) {
    root_ = stored::ProgramKey(company);
}

std::u16string SettingsStore::KeyOf(std::u16string_view section) const {
    if (section.empty())
        return root_;
    return root_ + u"\\" + std::u16string(section);
}

std::u16string SettingsStore::ReadString(std::u16string_view section, std::u16string_view name,
                                         std::u16string_view defaultValue) const {
    if (auto value = hive_.ReadString(KeyOf(section), name))
        return std::move(*value);
    return std::u16string(defaultValue);
}

int32_t SettingsStore::ReadInt(std::u16string_view section, std::u16string_view name,
                               int32_t defaultValue) const {
    return hive_.ReadInt(KeyOf(section), name).value_or(defaultValue);
}

std::optional<std::vector<uint8_t>> SettingsStore::ReadBinary(std::u16string_view section,
                                                              std::u16string_view name) const {
    return hive_.ReadBinary(KeyOf(section), name);
}

bool SettingsStore::WriteString(std::u16string_view section, std::u16string_view name,
                                std::u16string_view value) {
    return hive_.WriteString(KeyOf(section), name, value);
}

bool SettingsStore::WriteInt(std::u16string_view section, std::u16string_view name, int32_t value) {
    return hive_.WriteInt(KeyOf(section), name, value);
}

bool SettingsStore::WriteBinary(std::u16string_view section, std::u16string_view name,
                                const std::vector<uint8_t>& bytes) {
    return hive_.WriteBinary(KeyOf(section), name, bytes);
}

bool SettingsStore::DeleteValue(std::u16string_view section, std::u16string_view name) {
    return hive_.DeleteValue(KeyOf(section), name);
}

bool SettingsStore::RemoveSection(std::u16string_view fullKeyPath) {
    return hive_.RemoveKey(fullKeyPath);
}

std::vector<std::u16string> SettingsStore::ValueNames(std::u16string_view section) const {
    return hive_.ValueNames(KeyOf(section));
}

} // namespace kvx
