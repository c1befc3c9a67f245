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

Registry::StringValues SettingsStore::ReadStringValues(std::u16string_view section) const {
    return hive_.ReadStringValues(KeyOf(section));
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

std::u16string SettingsStore::Read(const stored::Value<std::u16string>& value) const {
    return ReadString(value.section, value.name, value.fallback);
}

int32_t SettingsStore::Read(const stored::Value<int32_t>& value) const {
    return ReadInt(value.section, value.name, value.fallback);
}

std::optional<int32_t>
SettingsStore::Read(const stored::Value<std::optional<int32_t>>& value) const {
    if (auto number = hive_.ReadInt(KeyOf(value.section), value.name))
        return number;
    return value.fallback;
}

std::optional<stored::Bytes>
SettingsStore::Read(const stored::Value<std::optional<stored::Bytes>>& value) const {
    if (auto bytes = ReadBinary(value.section, value.name))
        return bytes;
    return value.fallback;
}

bool SettingsStore::Write(const stored::Value<std::u16string>& value, std::u16string_view text) {
    return WriteString(value.section, value.name, text);
}

bool SettingsStore::Write(const stored::Value<int32_t>& value, int32_t number) {
    return WriteInt(value.section, value.name, number);
}

bool SettingsStore::Write(const stored::Value<std::optional<int32_t>>& value, int32_t number) {
    return WriteInt(value.section, value.name, number);
}

bool SettingsStore::Write(const stored::Value<std::optional<stored::Bytes>>& value,
                          const stored::Bytes& bytes) {
    return WriteBinary(value.section, value.name, bytes);
}

Registry::WriteResult SettingsStore::WriteInOneTransaction(const std::function<bool()>& writes) {
    return hive_.WriteInOneTransaction(writes);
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
