#include "platform/Registry.h"

#include "platform/Cancellation.h"
#include "platform/Files.h"
#include "platform/ProgramInfo.h"
#include "platform/Text.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <thread>
#include <utility>

namespace kvx {

namespace {

// Long enough for another copy of the program to finish a save of every hidden
// list; a write that still finds the store locked is reported, never dropped in
// silence.
constexpr std::chrono::milliseconds kDefaultBusyTimeout{30000};

// Value types as stored in the "type" column.
enum class ValueType : int { String = 1, Int = 2, Binary = 3 };

constexpr const char* kCreateSchema = "CREATE TABLE IF NOT EXISTS registry_value ("
                                      " key_fold TEXT NOT NULL,"
                                      " name_fold TEXT NOT NULL,"
                                      " key TEXT NOT NULL,"
                                      " name TEXT NOT NULL,"
                                      " type INTEGER NOT NULL,"
                                      " data,"
                                      " PRIMARY KEY (key_fold, name_fold))";

bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Registry::WriteFailure FailureOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CancellationRequested() ? Registry::WriteFailure::Cancelled
                                       : Registry::WriteFailure::InUse;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
        return Registry::WriteFailure::NotWritable;
    default:
        return Registry::WriteFailure::Other;
    }
}

// Keys are compared by their components: "A\\B\\" and "a\b" name the same key.
std::u16string NormaliseKey(std::u16string_view key) {
    std::u16string out;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = key.size();
        if (end > start) {
            if (!out.empty())
                out.push_back(u'\\');
            out.append(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// Strings are written as Utf16LittleEndianBytes so that every code unit,
// including an unpaired surrogate, comes back as it was written; this reads
// them back.
std::u16string Utf16OfBytes(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

// A prepared statement that is finalised whatever way its scope is left, so
// that a connection can always be closed after a failure. One borrowed from a
// connection's cache is only reset, with its bindings cleared, for the next use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    Statement(sqlite3_stmt* cached, int prepareResult)
        : stmt_(cached), rc_(prepareResult), owned_(false) {}
    ~Statement() {
        if (stmt_ == nullptr)
            return;
        if (owned_) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepared() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int PrepareResult() const { return rc_ == SQLITE_OK ? SQLITE_ERROR : rc_; }

    void BindText(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void BindBlob(int index, const std::vector<uint8_t>& bytes) {
        // A null pointer would bind NULL; an empty value stays an empty blob.
        static const uint8_t kNothing = 0;
        const void* data = bytes.empty() ? &kNothing : bytes.data();
        sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }

    int Step() { return sqlite3_step(stmt_); }

    int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::vector<uint8_t> ColumnBlob(int column) const {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        if (data == nullptr || size <= 0)
            return {};
        return std::vector<uint8_t>(data, data + size);
    }
    std::string ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        if (text == nullptr || size <= 0)
            return {};
        return std::string(text, static_cast<size_t>(size));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
    bool owned_ = true;
};

int Execute(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    if (!statement.Prepared())
        return statement.PrepareResult();
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = statement.Step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string TimestampForFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// A hive holds a few pages, yet SQLite's page cache starts every connection with a
// block of twenty: pages are allocated as they are read instead. (SQLite takes
// this only before its first use; later calls change nothing.)
void AllocatePagesAsRead() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
    (void)configured;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

} // namespace

struct Registry::Database {
    std::filesystem::path file;
    std::chrono::milliseconds busyTimeout;
    sqlite3* db = nullptr;
    // The connection is opened without SQLite's own mutex: every call of the
    // registry holds this lock, a transaction for the whole of its writes, which
    // call the registry again on the same thread.
    std::recursive_mutex lock;
    bool openFailureReported = false;
    bool givenUp = false;    // a damaged file that could not be moved aside
    bool forReading = false; // see Registry::Opening::ForReading
    // Inside WriteInOneTransaction: writes join the open transaction, and the
    // first one that fails dooms it.
    bool inTransaction = false;
    std::thread::id transactionOwner;
    bool transactionFailed = false;
    int failedWriteResult = SQLITE_OK; // of the statement that doomed the transaction
    std::chrono::steady_clock::time_point busySince;

    Database(std::filesystem::path databaseFile, std::chrono::milliseconds timeout)
        : file(std::move(databaseFile)), busyTimeout(timeout) {}
    ~Database() { Close(); }

    // The statements that every read and write runs, prepared once per
    // connection: storing thousands of values in one transaction would otherwise
    // spend most of its time compiling the same SQL again. Keyed by the SQL text's
    // address, as each is a literal of this file.
    std::map<const char*, sqlite3_stmt*> cachedStatements;

    Statement CachedStatement(const char* sql) {
        auto found = cachedStatements.find(sql);
        if (found != cachedStatements.end())
            return Statement(found->second, SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK || stmt == nullptr) {
            sqlite3_finalize(stmt);
            return Statement(nullptr, rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
        cachedStatements.emplace(sql, stmt);
        return Statement(stmt, SQLITE_OK);
    }

    void Close() {
        for (const auto& [sql, stmt] : cachedStatements)
            sqlite3_finalize(stmt);
        cachedStatements.clear();
        if (db != nullptr)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    // SQLite's own busy timeout sleeps through the whole wait; this one looks
    // between short naps whether the thread's work was given up.
    static int WaitWhileBusy(void* data, int attempt) {
        auto* self = static_cast<Database*>(data);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0)
            self->busySince = now;
        if (CancellationRequested() || now - self->busySince >= self->busyTimeout)
            return 0;
        const auto nap = std::min(std::chrono::milliseconds(1 + attempt), kLongestNap);
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(nap, self->busyTimeout));
        return 1;
    }
    static constexpr std::chrono::milliseconds kLongestNap{20};

    void ReportOpenFailureOnce(const std::string& reason) {
        if (openFailureReported)
            return;
        openFailureReported = true;
        std::fprintf(stderr, "%s: the registry file %s cannot be used (%s).\n", kProgramNameUtf8,
                     file.c_str(), reason.c_str());
    }

    // A write that reached the database and was not stored: the caller learns it
    // from the result, the user from standard error.
    void ReportWriteFailure(int rc) const {
        std::fprintf(stderr, "%s: a setting could not be stored in %s (%s).\n", kProgramNameUtf8,
                     file.c_str(), sqlite3_errstr(rc));
    }

    std::string LastError() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs the first statements on a fresh connection: they find out whether
    // SQLite takes the file for a sound database at all.
    int Initialise(std::string& reason) {
        int rc = Execute(db, "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK) {
            reason = LastError();
            return rc;
        }
        {
            Statement check(db, "PRAGMA quick_check(1)");
            if (!check.Prepared()) {
                reason = LastError();
                return check.PrepareResult();
            }
            rc = check.Step();
            if (rc == SQLITE_ROW) {
                const std::string verdict = check.ColumnText(0);
                if (verdict != "ok") {
                    reason = verdict;
                    return SQLITE_CORRUPT;
                }
            } else if (rc != SQLITE_DONE) {
                reason = LastError();
                return rc;
            }
        }
        // Another process may be switching a new file to WAL at the same moment;
        // either way the file stays usable, only less concurrent.
        const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
        for (;;) {
            rc = Execute(db, "PRAGMA journal_mode=WAL");
            if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (IsDamage(rc)) {
            reason = LastError();
            return rc;
        }
        rc = Execute(db, kCreateSchema);
        if (rc != SQLITE_OK)
            reason = LastError();
        return rc;
    }

    bool EnsureOpen() {
        if (db != nullptr)
            return true;
        // SQLite would take an empty name for a private temporary database.
        if (givenUp || file.empty())
            return false;
        AllocatePagesAsRead();
        if (forReading)
            return OpenForReading();
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
            int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
            if (rc != SQLITE_OK) {
                ReportOpenFailureOnce(LastError());
                Close();
                return false;
            }
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_handler(db, &Database::WaitWhileBusy, this);
            std::string reason;
            rc = Initialise(reason);
            if (rc == SQLITE_OK)
                return true;
            if (!IsDamage(rc)) {
                ReportOpenFailureOnce(reason);
                Close();
                return false;
            }
            if (!SetAside(reason))
                return false;
        }
        return false;
    }

    // A store that exists, opened with no statement run: a reader's work starts
    // with its first query.
    bool OpenForReading() {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            givenUp = true; // every value reads as absent, with no further look
            return false;
        }
        const int rc = sqlite3_open_v2(file.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            ReportOpenFailureOnce(LastError());
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, &Database::WaitWhileBusy, this);
        // The WAL and its index stay beside the store when the reader closes it
        // last, emptied once their frames are in the store: creating and deleting
        // both files was a tenth of every conversion's time. A writer that closes
        // the store last still deletes them, and a damaged store is set aside
        // with them.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        Execute(db, "PRAGMA journal_size_limit = 0");
        // All reads in one transaction: one look at the WAL and its locks instead
        // of one per value, and one consistent view of the store besides.
        Execute(db, "BEGIN");
        return true;
    }

    // A reader's write first ends the transaction of its reads.
    void EndReadingSnapshot() {
        if (forReading && db != nullptr && !sqlite3_get_autocommit(db))
            Execute(db, "COMMIT");
    }

    std::filesystem::path UnusedAsideName() const {
        const std::filesystem::path base = WithSuffix(file, ".damaged-" + TimestampForFileName());
        std::filesystem::path aside = base;
        for (int n = 1; Exists(aside) || Exists(WithSuffix(aside, "-wal")); ++n)
            aside = WithSuffix(base, "-" + std::to_string(n));
        return aside;
    }

    // Moves a damaged file and its WAL companions out of the way, never deleting
    // them: the user's settings may still be recoverable from them.
    bool SetAside(const std::string& reason) {
        if (db != nullptr) {
            // Closing would otherwise checkpoint the WAL into the damaged file.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Close();
        }
        const std::filesystem::path aside = UnusedAsideName();
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        bool moved = !ec;
        // A WAL left behind would be replayed into the fresh database.
        for (const char* companion : {"-wal", "-shm"}) {
            const auto from = WithSuffix(file, companion);
            if (!moved || !Exists(from))
                continue;
            std::filesystem::rename(from, WithSuffix(aside, companion), ec);
            if (ec && std::string(companion) == "-wal")
                moved = false;
        }
        if (!moved) {
            givenUp = true;
            std::fprintf(stderr,
                         "%s: the registry file %s is damaged (%s) and could not be "
                         "moved aside; settings are not kept.\n",
                         kProgramNameUtf8, file.c_str(), reason.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "%s: the registry file %s is damaged (%s); it was moved to %s "
                     "and a new one started.\n",
                     kProgramNameUtf8, file.c_str(), reason.c_str(), aside.c_str());
        return true;
    }

    // Runs one operation; a damaged file found on the way is set aside and the
    // operation runs once more on the fresh database. Inside a transaction the
    // connection stays as it is, however damaged, until the transaction has
    // rolled back: the damage dooms the transaction, whose outermost call
    // recovers.
    int Run(const std::function<int(sqlite3*)>& operation) {
        if (inTransaction)
            return RunInTransaction(operation);
        int rc = SQLITE_CANTOPEN;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!EnsureOpen())
                return SQLITE_CANTOPEN;
            rc = operation(db);
            if (!IsDamage(rc))
                return rc;
            if (!SetAside(sqlite3_errstr(rc)))
                return rc;
        }
        return rc;
    }

    int RunInTransaction(const std::function<int(sqlite3*)>& operation) {
        assert(transactionOwner == std::this_thread::get_id());
        if (db == nullptr)
            return SQLITE_CANTOPEN;
        const int rc = operation(db);
        if (IsDamage(rc))
            DoomTransaction(rc);
        return rc;
    }

    void DoomTransaction(int rc) {
        if (transactionFailed)
            return;
        transactionFailed = true;
        failedWriteResult = rc;
    }

    // A write as a transaction of its own that holds the write lock from its
    // start, so that a writer in another process makes it wait, not fail.
    bool Write(const std::function<int(sqlite3*)>& change) {
        if (inTransaction)
            return JoinTransaction(change);
        bool reached = false;
        const int rc = Run([&](sqlite3* connection) {
            reached = true;
            EndReadingSnapshot();
            int result = Execute(connection, "BEGIN IMMEDIATE");
            if (result != SQLITE_OK)
                return result;
            result = change(connection);
            if (result == SQLITE_OK || result == SQLITE_DONE)
                result = Execute(connection, "COMMIT");
            if (result != SQLITE_OK)
                Execute(connection, "ROLLBACK");
            return result;
        });
        // A database that cannot be opened was reported once already.
        if (rc != SQLITE_OK && reached)
            ReportWriteFailure(rc);
        return rc == SQLITE_OK;
    }

    bool JoinTransaction(const std::function<int(sqlite3*)>& change) {
        assert(transactionOwner == std::this_thread::get_id());
        if (transactionFailed || db == nullptr)
            return false;
        const int rc = change(db);
        if (rc == SQLITE_OK || rc == SQLITE_DONE)
            return true;
        DoomTransaction(rc);
        return false;
    }

    // A write refused before it reaches the database still dooms the
    // transaction it is part of.
    bool Refuse() {
        if (inTransaction)
            transactionFailed = true;
        return false;
    }

    Registry::WriteResult WriteTogether(const std::function<bool()>& writes) {
        if (inTransaction) {
            if (writes() && !transactionFailed)
                return Succeeded();
            return Failed(Registry::WriteFailure::Other);
        }
        bool reached = false;
        // The caller gave the writes up without a failed one: nothing to report.
        bool abandoned = false;
        const int rc = Run([&](sqlite3* connection) {
            reached = true;
            EndReadingSnapshot();
            abandoned = false;
            failedWriteResult = SQLITE_OK;
            int result = Execute(connection, "BEGIN IMMEDIATE");
            if (result != SQLITE_OK)
                return result;
            inTransaction = true;
            transactionOwner = std::this_thread::get_id();
            transactionFailed = false;
            const bool wrote = writes();
            inTransaction = false;
            transactionOwner = {};
            abandoned = !wrote && !transactionFailed;
            if (!wrote || transactionFailed) {
                Execute(connection, "ROLLBACK");
                // A damaged file found inside goes back to Run, which sets it
                // aside now that nothing uses the connection any more.
                return IsDamage(failedWriteResult) ? failedWriteResult : SQLITE_ABORT;
            }
            result = Execute(connection, "COMMIT");
            if (result != SQLITE_OK)
                Execute(connection, "ROLLBACK");
            return result;
        });
        if (rc == SQLITE_OK)
            return Succeeded();
        if (abandoned)
            return Failed(Registry::WriteFailure::Other);
        if (reached)
            ReportWriteFailure(rc);
        return Failed(FailureOf(failedWriteResult != SQLITE_OK ? failedWriteResult : rc));
    }

    struct StoredValue {
        ValueType type;
        int64_t number = 0;
        std::vector<uint8_t> bytes;
    };

    std::optional<StoredValue> Read(std::u16string_view key, std::u16string_view name) {
        std::optional<StoredValue> value;
        Run([&](sqlite3*) {
            Statement query = CachedStatement("SELECT type, data FROM registry_value"
                                              " WHERE key_fold = ?1 AND name_fold = ?2");
            if (!query.Prepared())
                return query.PrepareResult();
            query.BindText(1, ToUtf8(FoldAsciiCase(NormaliseKey(key))));
            query.BindText(2, ToUtf8(FoldAsciiCase(name)));
            const int rc = query.Step();
            if (rc != SQLITE_ROW)
                return rc;
            const auto type = static_cast<ValueType>(query.ColumnInt(0));
            if (type == ValueType::Int)
                value = StoredValue{type, query.ColumnInt(1), {}};
            else
                value = StoredValue{type, 0, query.ColumnBlob(1)};
            return SQLITE_OK;
        });
        return value;
    }

    bool Store(std::u16string_view key, std::u16string_view name, ValueType type,
               const std::function<void(Statement&, int)>& bindData) {
        const std::u16string normalised = NormaliseKey(key);
        return Write([&](sqlite3*) {
            Statement upsert = CachedStatement(
                "INSERT INTO registry_value (key_fold, name_fold, key, name, type, data)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                " ON CONFLICT (key_fold, name_fold)"
                " DO UPDATE SET type = excluded.type, data = excluded.data");
            if (!upsert.Prepared())
                return upsert.PrepareResult();
            upsert.BindText(1, ToUtf8(FoldAsciiCase(normalised)));
            upsert.BindText(2, ToUtf8(FoldAsciiCase(name)));
            upsert.BindText(3, ToUtf8(normalised));
            upsert.BindText(4, ToUtf8(name));
            upsert.BindInt(5, static_cast<int>(type));
            bindData(upsert, 6);
            return upsert.Step();
        });
    }
};

Registry::Registry(std::filesystem::path databaseFile)
    : Registry(std::move(databaseFile), kDefaultBusyTimeout) {}

Registry::Registry(std::filesystem::path databaseFile, std::chrono::milliseconds busyTimeout)
    : databaseFile_(std::move(databaseFile)),
      db_(std::make_unique<Database>(databaseFile_, busyTimeout)) {
    db_->EnsureOpen();
}

Registry::Registry(std::filesystem::path databaseFile, Opening opening)
    : databaseFile_(std::move(databaseFile)),
      db_(std::make_unique<Database>(databaseFile_, kDefaultBusyTimeout)) {
    db_->forReading = opening == Opening::ForReading;
    db_->EnsureOpen();
}

Registry::~Registry() = default;

std::optional<std::u16string> Registry::ReadString(std::u16string_view key,
                                                   std::u16string_view name) {
    const std::lock_guard hold(db_->lock);
    auto value = db_->Read(key, name);
    if (!value || value->type != ValueType::String)
        return std::nullopt;
    return Utf16OfBytes(value->bytes);
}

std::optional<int32_t> Registry::ReadInt(std::u16string_view key, std::u16string_view name) {
    const std::lock_guard hold(db_->lock);
    auto value = db_->Read(key, name);
    if (!value || value->type != ValueType::Int)
        return std::nullopt;
    return static_cast<int32_t>(value->number);
}

std::optional<std::vector<uint8_t>> Registry::ReadBinary(std::u16string_view key,
                                                         std::u16string_view name) {
    const std::lock_guard hold(db_->lock);
    auto value = db_->Read(key, name);
    if (!value || value->type != ValueType::Binary)
        return std::nullopt;
    return std::move(value->bytes);
}

bool Registry::WriteString(std::u16string_view key, std::u16string_view name,
                           std::u16string_view value) {
    const std::lock_guard hold(db_->lock);
    const auto bytes = Utf16LittleEndianBytes(value);
    return db_->Store(key, name, ValueType::String,
                      [&](Statement& statement, int index) { statement.BindBlob(index, bytes); });
}

bool Registry::WriteInt(std::u16string_view key, std::u16string_view name, int32_t value) {
    const std::lock_guard hold(db_->lock);
    return db_->Store(key, name, ValueType::Int,
                      [&](Statement& statement, int index) { statement.BindInt(index, value); });
}

bool Registry::WriteBinary(std::u16string_view key, std::u16string_view name,
                           const std::vector<uint8_t>& value) {
    const std::lock_guard hold(db_->lock);
    return db_->Store(key, name, ValueType::Binary,
                      [&](Statement& statement, int index) { statement.BindBlob(index, value); });
}

Registry::WriteResult Registry::WriteInOneTransaction(const std::function<bool()>& writes) {
    const std::lock_guard hold(db_->lock);
    return db_->WriteTogether(writes);
}

bool Registry::DeleteValue(std::u16string_view key, std::u16string_view name) {
    const std::lock_guard hold(db_->lock);
    return db_->Write([&](sqlite3* connection) {
        Statement remove(connection,
                         "DELETE FROM registry_value WHERE key_fold = ?1 AND name_fold = ?2");
        if (!remove.Prepared())
            return remove.PrepareResult();
        remove.BindText(1, ToUtf8(FoldAsciiCase(NormaliseKey(key))));
        remove.BindText(2, ToUtf8(FoldAsciiCase(name)));
        return remove.Step();
    });
}

bool Registry::RemoveKey(std::u16string_view key) {
    const std::lock_guard hold(db_->lock);
    const std::u16string normalised = NormaliseKey(key);
    // The empty path names the whole hive; wiping it is never what a caller means.
    if (normalised.empty())
        return db_->Refuse();
    const std::string folded = ToUtf8(FoldAsciiCase(normalised));
    return db_->Write([&](sqlite3* connection) {
        Statement remove(connection, "DELETE FROM registry_value WHERE key_fold = ?1"
                                     " OR substr(key_fold, 1, length(?2)) = ?2");
        if (!remove.Prepared())
            return remove.PrepareResult();
        remove.BindText(1, folded);
        remove.BindText(2, folded + "\\");
        return remove.Step();
    });
}

std::vector<std::u16string> Registry::ValueNames(std::u16string_view key) {
    const std::lock_guard hold(db_->lock);
    std::vector<std::u16string> names;
    db_->Run([&](sqlite3* connection) {
        names.clear();
        Statement query(connection,
                        "SELECT name FROM registry_value WHERE key_fold = ?1 ORDER BY rowid");
        if (!query.Prepared())
            return query.PrepareResult();
        query.BindText(1, ToUtf8(FoldAsciiCase(NormaliseKey(key))));
        int rc = SQLITE_ROW;
        while ((rc = query.Step()) == SQLITE_ROW)
            names.push_back(FromUtf8(query.ColumnText(0)));
        if (rc != SQLITE_DONE)
            names.clear();
        return rc;
    });
    return names;
}

Registry::StringValues Registry::ReadStringValues(std::u16string_view key) {
    const std::lock_guard hold(db_->lock);
    StringValues read;
    auto& values = read.values_;
    db_->Run([&](sqlite3* connection) {
        values.clear();
        Statement query(connection, "SELECT name_fold, type, data FROM registry_value"
                                    " WHERE key_fold = ?1");
        if (!query.Prepared())
            return query.PrepareResult();
        query.BindText(1, ToUtf8(FoldAsciiCase(NormaliseKey(key))));
        int rc = SQLITE_ROW;
        while ((rc = query.Step()) == SQLITE_ROW) {
            if (static_cast<ValueType>(query.ColumnInt(1)) == ValueType::String)
                values.emplace_back(query.ColumnText(0), Utf16OfBytes(query.ColumnBlob(2)));
        }
        if (rc != SQLITE_DONE)
            values.clear();
        return rc;
    });
    std::sort(values.begin(), values.end());
    return read;
}

std::optional<std::u16string_view> Registry::StringValues::Find(std::u16string_view name) const {
    const std::string folded = ToUtf8(FoldAsciiCase(name));
    const auto found =
        std::lower_bound(values_.begin(), values_.end(), folded,
                         [](const std::pair<std::string, std::u16string>& value,
                            const std::string& wanted) { return value.first < wanted; });
    if (found == values_.end() || found->first != folded)
        return std::nullopt;
    return found->second;
}

std::filesystem::path CurrentUserHiveFile() {
    return UserConfigFolder() / "current-user.sqlite";
}

std::filesystem::path LocalMachineHiveFile(const std::filesystem::path& programFolder) {
    return programFolder / "local-machine.sqlite";
}

} // namespace kvx
