#pragma once

#include "platform/Registry.h"
#include "settings/StoredNames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The per-user store of every setting, two levels deep: sections (keys below the
// root, a backslash in a section name naming a nested key) holding named string,
// integer and binary values. Missing settings are never errors: every read has a
// default. A write that fails is lost; its result tells the caller, which may say so.
class SettingsStore {
public:
    // The root is "Software\<company>\KVX Divaderar" in the given hive.
    explicit SettingsStore(Registry& currentUserHive,
                           std::u16string_view company = stored::kCompany);

    const std::u16string& Root() const { return root_; }
    // The file of the store, for a connection of another thread.
    const std::filesystem::path& StoreFile() const { return hive_.DatabaseFile(); }
    void SetRegistryKey(std::u16string_view company);

    std::u16string ReadString(std::u16string_view section, std::u16string_view name,
                              std::u16string_view defaultValue = {}) const;
    int32_t ReadInt(std::u16string_view section, std::u16string_view name,
                    int32_t defaultValue) const;
    std::optional<std::vector<uint8_t>> ReadBinary(std::u16string_view section,
                                                   std::u16string_view name) const;
    // Every string value of a section in one read, for a reader of many of them.
    Registry::StringValues ReadStringValues(std::u16string_view section) const;

    bool WriteString(std::u16string_view section, std::u16string_view name,
                     std::u16string_view value);
    bool WriteInt(std::u16string_view section, std::u16string_view name, int32_t value);
    bool WriteBinary(std::u16string_view section, std::u16string_view name,
                     const std::vector<uint8_t>& bytes);

    // The typed values of StoredNames.h: a read gives the value's default while it
    // is absent (or stored with another type).
    std::u16string Read(const stored::Value<std::u16string>& value) const;
    int32_t Read(const stored::Value<int32_t>& value) const;
    std::optional<int32_t> Read(const stored::Value<std::optional<int32_t>>& value) const;
    std::optional<stored::Bytes>
    Read(const stored::Value<std::optional<stored::Bytes>>& value) const;

    bool Write(const stored::Value<std::u16string>& value, std::u16string_view text);
    bool Write(const stored::Value<int32_t>& value, int32_t number);
    bool Write(const stored::Value<std::optional<int32_t>>& value, int32_t number);
    bool Write(const stored::Value<std::optional<stored::Bytes>>& value,
               const stored::Bytes& bytes);

    template <typename T> bool Delete(const stored::Value<T>& value) {
        return DeleteValue(value.section, value.name);
    }

    // Runs the writes that `writes` makes on this store as one transaction: all of
    // them are stored or, when one fails or `writes` returns false, none.
    Registry::WriteResult WriteInOneTransaction(const std::function<bool()>& writes);

    bool DeleteValue(std::u16string_view section, std::u16string_view name);
    // Takes the key's full path below the current-user hive, as
    // "Software\Tervaluna\KVX Divaderar\NonAffichage\LEN".
    bool RemoveSection(std::u16string_view fullKeyPath);

    // Names of a section's values, in the order they were first written.
    std::vector<std::u16string> ValueNames(std::u16string_view section) const;

private:
    std::u16string KeyOf(std::u16string_view section) const;
    Registry& hive_;
    std::u16string root_;
};

} // namespace kvx
