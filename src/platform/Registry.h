#pragma once

#include "platform/Expected.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvx {

// One hive of the registry (current user or local machine), kept in one SQLite
// database file. Keys are paths of components separated by backslashes
// ("Software\Tervaluna\KVX Divaderar\NonAffichage\LEN"), compared without regard
// to ASCII letter case as the pocket computer's registry does. Every write is its
// own transaction; the database runs in WAL mode with a busy timeout so that two
// running copies of the program keep each other's writes.
//
// Failures are never thrown: a read that fails gives nothing, a write that fails
// returns false. A file that SQLite finds damaged is moved aside (never deleted),
// reported once on stderr and replaced by a fresh, empty database; inside a
// transaction that fails the whole transaction first, and only the outermost
// call moves the file and runs the transaction again on the fresh database.
//
// One registry may be used from several threads: each call holds the
// registry's lock, a transaction for the whole of its writes, so that the one
// SQLite connection is never used by two threads at once and another thread's
// write never joins, or is rolled back with, a transaction that is not its own.
class Registry {
public:
    // Why a transaction failed.
    enum class WriteFailure {
        InUse,       // another program held the store for the whole busy timeout
        NotWritable, // read-only file or folder, full disk, a store that cannot be opened
        Cancelled,   // the wait for the store was given up (CancellationScope)
        Other,
    };

    explicit Registry(std::filesystem::path databaseFile);
    // How long a write waits for another process that holds the database; the
    // default is thirty seconds. A write that still fails returns false and is
    // reported on standard error. A write inside a CancellationScope stops
    // waiting as soon as its work is given up.
    Registry(std::filesystem::path databaseFile, std::chrono::milliseconds busyTimeout);
    // A registry opened for a reader that starts often and briefly (kvx): the file
    // is opened as it is, without the integrity check, the switch to WAL and the
    // schema that a writer's first opening makes sure of, and never created. A
    // missing file reads as empty; damage shows when a read meets it.
    enum class Opening { ForWriting, ForReading };
    Registry(std::filesystem::path databaseFile, Opening opening);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    const std::filesystem::path& DatabaseFile() const { return databaseFile_; }

    std::optional<std::u16string> ReadString(std::u16string_view key, std::u16string_view name);
    std::optional<int32_t> ReadInt(std::u16string_view key, std::u16string_view name);
    std::optional<std::vector<uint8_t>> ReadBinary(std::u16string_view key,
                                                   std::u16string_view name);

    // Writes create the key and its parents as needed.
    bool WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value);
    bool WriteInt(std::u16string_view key, std::u16string_view name, int32_t value);
    bool WriteBinary(std::u16string_view key, std::u16string_view name,
                     const std::vector<uint8_t>& value);

    // Deleting a value or a key that does not exist succeeds.
    bool DeleteValue(std::u16string_view key, std::u16string_view name);
    // Removes the key with all its values and nested keys.
    bool RemoveKey(std::u16string_view key);

    // Runs the writes that `writes` makes on this registry as one transaction:
    // all of them are stored or, when one fails or `writes` returns false, none,
    // and the result says why. Other processes, and the other threads of this
    // one, wait for the store meanwhile, so keep it short. `writes` may run twice:
    // again on a fresh database when the first run found the file damaged.
    using WriteResult = Expected<void, WriteFailure>;
    WriteResult WriteInOneTransaction(const std::function<bool()>& writes);

    // Names of the values of one key, in the order they were first written.
    std::vector<std::u16string> ValueNames(std::u16string_view key);
    // The string values of one key, read in one query for a reader that asks for
    // many of them; Find answers as ReadString would for the same name.
    class StringValues {
    public:
        std::optional<std::u16string_view> Find(std::u16string_view name) const;

    private:
        friend class Registry;
        // By the name as the store folds it, sorted.
        std::vector<std::pair<std::string, std::u16string>> values_;
    };
    StringValues ReadStringValues(std::u16string_view key);

private:
    struct Database;
    std::filesystem::path databaseFile_;
    std::unique_ptr<Database> db_;
};

// Where the hives live: the current user's in the user's configuration folder,
// the local machine's in the program folder.
std::filesystem::path CurrentUserHiveFile();
std::filesystem::path LocalMachineHiveFile(const std::filesystem::path& programFolder);

} // namespace kvx
