/*
 * Tests for Registry, a typed value store kept in an SQLite file and addressed by
 * backslash-separated key paths and value names. Each test opens a Registry on a file in a fresh
 * TempFolder, writes and reads values, and sometimes reopens the file to check what was kept on
 * disk. Other tests fork processes, run a second thread, or alter the file through a RawConnection
 * that plays another program. Damage and lock cases capture standard error and count report
 * phrases with CountOccurrences. They also count the set-aside copies that SetAsideCopies finds
 * beside the database file.
 */
#include "platform/Registry.h"

#include "platform/Text.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <atomic>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Key path used by most tests; other tests spell it with different case and separators to check
// that the registry treats those spellings as the same key.
const std::u16string kSettings = u"Software\\Tervaluna\\KVX Divaderar\\Settings";

using test::ReadBytes;

// Replaces the whole content of the file with the given bytes. Binary mode keeps the bytes exactly
// as given, and truncation drops any longer old content. Used to plant damaged bytes where a
// Registry will open its file.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Files beside the database that hold a damaged copy.
std::vector<fs::path> SetAsideCopies(const fs::path& databaseFile) {
    // Collects the files whose names start with the database file name plus ".damaged-". Tests
    // expect to find exactly one such copy after a recovery.
    std::vector<fs::path> found;
    // For hive.sqlite the prefix is "hive.sqlite.damaged-", so only copies of this particular file
    // are counted.
    const std::string prefix = databaseFile.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(databaseFile.parent_path())) {
        const std::string name = entry.path().filename().string();
        // The -wal and -shm files that may sit beside a set-aside copy are skipped, so they are
        // not counted as extra copies.
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    return found;
}

// Counts matches with overlap, because each new search starts one past the previous match. For
// example, "aa" is found twice in "aaa". Tests use this to check that a report was written exactly
// once.
size_t CountOccurrences(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// A plain SQLite connection of the test, playing another program.
class RawConnection {
public:
    // The result of the open call is not checked here; failures show up instead when Execute
    // asserts on each statement.
    explicit RawConnection(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    void Execute(const char* sql) {
        char* error = nullptr;
        // ASSERT_EQ in a void member returns only from Execute, not from the calling test,
        // although it still marks that test as failed. SQLite's error text is added to the failure
        // message.
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    }

private:
    // Owned by this object and closed in the destructor; copying is deleted so that the handle is
    // closed only once.
    sqlite3* db_ = nullptr;
};

TEST(RegistryTest, EveryTypeRoundTripsExactlyThroughAReopenedFile) {
    TempFolder temp;
    // The folders on this path do not exist yet, so the first write must create them along with
    // the file.
    const fs::path file = temp / "not/yet/there/hive.sqlite";
    // These strings cover the empty string, non-ASCII text, a surrogate pair, a lone surrogate and
    // an embedded NUL. They show whether UTF-16 text survives a round trip unit for unit.
    const std::pair<const char16_t*, std::u16string> strings[] = {
        {u"empty", u""},
        {u"accented", u"Länge 1 € = 1.95583 DEM"},
        {u"surrogate pair", u"\U0001D11E"},
        {u"lone surrogate", std::u16string(1, char16_t(0xD800)) + u"x"},
        {u"embedded nul", std::u16string(u"a\0b", 3)},
    };
    // Both ends of the int32 range, plus -1 and 0, to check the sign and width of stored integers.
    const std::pair<const char16_t*, int32_t> ints[] = {
        {u"min", INT32_MIN}, {u"minus one", -1}, {u"zero", 0}, {u"max", INT32_MAX}};
    std::vector<uint8_t> everyByte(256);
    // Fills the vector with the values 0 through 255, one of each byte.
    std::iota(everyByte.begin(), everyByte.end(), 0);
    // Zero bytes at the start, middle and end, plus an empty value, check that binary values are
    // neither cut short nor mistaken for absent.
    const std::pair<const char16_t*, std::vector<uint8_t>> binaries[] = {
        {u"no bytes", {}},
        {u"one zero", {0}},
        {u"zeros around", {0, 0, 7, 0, 0, 0, 0, 0}},
        {u"every byte", everyByte},
    };
    {
        // This scope closes the writer before the second Registry opens, so the reads below come
        // from the file and not from an open connection.
        Registry hive(file);
        for (const auto& [name, value] : strings)
            ASSERT_TRUE(hive.WriteString(kSettings, name, value));
        for (const auto& [name, value] : ints)
            ASSERT_TRUE(hive.WriteInt(kSettings, name, value));
        for (const auto& [name, value] : binaries)
            ASSERT_TRUE(hive.WriteBinary(kSettings, name, value));
    }
    Registry hive(file);
    for (const auto& [name, value] : strings) {
        EXPECT_EQ(hive.ReadString(kSettings, name), value) << ToUtf8(name);
        // Reading a value as the wrong type yields nullopt rather than a converted value.
        EXPECT_EQ(hive.ReadInt(kSettings, name), std::nullopt) << "string read as integer";
        EXPECT_EQ(hive.ReadBinary(kSettings, name), std::nullopt) << "string read as bytes";
    }
    for (const auto& [name, value] : ints) {
        EXPECT_EQ(hive.ReadInt(kSettings, name), value) << ToUtf8(name);
        EXPECT_EQ(hive.ReadString(kSettings, name), std::nullopt) << "integer read as string";
    }
    for (const auto& [name, value] : binaries)
        EXPECT_EQ(hive.ReadBinary(kSettings, name), value) << ToUtf8(name);
}

TEST(RegistryTest, OverwritingAValueReplacesItsTypeAndValue) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    ASSERT_TRUE(hive.WriteString(kSettings, u"LEN.From", u"Meter"));
    // A differently cased name overwrites the same value; it replaces both the old type and the
    // old content.
    ASSERT_TRUE(hive.WriteInt(kSettings, u"len.from", 3));
    EXPECT_EQ(hive.ReadString(kSettings, u"LEN.From"), std::nullopt);
    EXPECT_EQ(hive.ReadInt(kSettings, u"LEN.From"), 3);
    // Only one name remains, spelled as it was first written ("LEN.From"), not as it was later
    // rewritten.
    EXPECT_EQ(hive.ValueNames(kSettings), std::vector<std::u16string>{u"LEN.From"});
}

TEST(RegistryTest, KeysAndNamesIgnoreAsciiCaseAndStraySeparators) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    ASSERT_TRUE(hive.WriteString(kSettings, u"LanguageDLLName", u"english.so"));
    // A key made of one non-ASCII capital letter; its lowercase form is checked below to show that
    // it is not folded.
    ASSERT_TRUE(hive.WriteString(u"Ä", u"x", u"upper"));

    // Each of these paths reaches the same key: lower case, leading and trailing backslashes, and
    // a doubled separator.
    const std::pair<std::u16string, std::u16string> sameValue[] = {
        {u"software\\tervaluna\\kvx divaderar\\settings", u"languagedllname"},
        {u"\\Software\\Tervaluna\\KVX Divaderar\\Settings\\", u"LANGUAGEDLLNAME"},
        {u"Software\\\\Tervaluna\\KVX Divaderar\\SETTINGS", u"LanguageDLLName"},
    };
    for (const auto& [key, name] : sameValue)
        EXPECT_EQ(hive.ReadString(key, name), u"english.so") << ToUtf8(key);

    // Near misses that must not match: the parent key, a longer key name, a longer value name, and
    // a non-ASCII letter in a different case.
    const std::pair<std::u16string, std::u16string> otherValue[] = {
        {u"Software\\Tervaluna\\KVX Divaderar", u"LanguageDLLName"}, // the parent key
        {u"Software\\Tervaluna\\KVX Divaderar\\Settings2", u"LanguageDLLName"},
        {u"Software\\Tervaluna\\KVX Divaderar\\Settings", u"LanguageDLLName2"},
        {u"ä", u"x"}, // only ASCII letters are folded
    };
    for (const auto& [key, name] : otherValue)
        EXPECT_EQ(hive.ReadString(key, name), std::nullopt) << ToUtf8(key) << " " << ToUtf8(name);
}

TEST(RegistryTest, ValueNamesKeepTheOrderOfFirstWriting) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    // Writes four names in the order Item0, Count, Item1, Item2.
    for (const char16_t* name : {u"Item0", u"Count", u"Item1", u"Item2"})
        ASSERT_TRUE(hive.WriteString(kSettings, name, u"v"));
    // A value in a nested key must not appear among the names of the parent key.
    ASSERT_TRUE(hive.WriteString(kSettings + u"\\Nested", u"Inner", u"v"));
    ASSERT_TRUE(hive.WriteInt(kSettings, u"COUNT", 2)); // rewritten: keeps place and spelling
    // The deleted name is matched in a different case.
    ASSERT_TRUE(hive.DeleteValue(kSettings, u"item1"));
    ASSERT_TRUE(hive.WriteString(kSettings, u"Item1", u"again")); // deleted: now the newest
    EXPECT_EQ(hive.ValueNames(kSettings),
              (std::vector<std::u16string>{u"Item0", u"Count", u"Item2", u"Item1"}));
    // A key that was never written lists no names, and this is not an error.
    EXPECT_TRUE(hive.ValueNames(kSettings + u"\\Missing").empty());
}

TEST(RegistryTest, StringValuesOfAKeyReadAtOnceAnswerAsEachReadWould) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    ASSERT_TRUE(hive.WriteString(kSettings, u"USD", u"1.08"));
    ASSERT_TRUE(hive.WriteString(kSettings, u"gbp", u"0.85"));
    ASSERT_TRUE(hive.WriteString(kSettings, u"Empty", u""));
    ASSERT_TRUE(hive.WriteString(kSettings, u"Odd",
                                 std::u16string{u'a', 0xD800, u'b'})); // a lone surrogate
    ASSERT_TRUE(hive.WriteInt(kSettings, u"Count", 3));
    ASSERT_TRUE(hive.WriteString(kSettings + u"\\Nested", u"CHF", u"0.95"));

    // One snapshot of the key, requested with different case and a trailing separator, answers all
    // the lookups below.
    const Registry::StringValues values =
        hive.ReadStringValues(u"software\\TERVALUNA\\kvx divaderar\\settings\\");
    for (const char16_t* name :
         {u"USD", u"usd", u"GBP", u"Empty", u"odd", u"Count", u"CHF", u"Missing", u""}) {
        const std::optional<std::u16string> one = hive.ReadString(kSettings, name);
        const auto atOnce = values.Find(name);
        // For each name, Find must report a value exactly when ReadString does, and with the same
        // text.
        EXPECT_EQ(atOnce.has_value(), one.has_value()) << ToUtf8(name);
        if (atOnce && one) {
            // Find returns a view, which is copied into a string here to compare it with
            // ReadString's result.
            EXPECT_EQ(std::u16string(*atOnce), *one) << ToUtf8(name);
        }
    }
    EXPECT_EQ(values.Find(u"GBP"), std::u16string_view(u"0.85"));
    EXPECT_EQ(values.Find(u"Count"), std::nullopt); // an integer is no string
    // A Registry with an empty path yields an empty set of values, not a failure.
    EXPECT_EQ(Registry("").ReadStringValues(kSettings).Find(u"USD"), std::nullopt);
}

TEST(RegistryTest, RemovingAKeyTakesItsNestedKeysAndLeavesItsSiblings) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    const std::u16string hidden = u"Software\\Tervaluna\\KVX Divaderar\\NonAffichage";
    ASSERT_TRUE(hive.WriteInt(hidden + u"\\LEN", u"Count", 1));
    ASSERT_TRUE(hive.WriteString(hidden + u"\\LEN", u"Item0", u"Meile"));
    ASSERT_TRUE(hive.WriteString(hidden + u"\\LEN\\Deeper", u"x", u"nested"));
    // LENX starts with the same letters as LEN. Removing LEN must match whole path parts, not a
    // string prefix, so LENX must survive.
    ASSERT_TRUE(hive.WriteString(hidden + u"\\LENX", u"x", u"sibling with the same start"));
    ASSERT_TRUE(hive.WriteInt(hidden + u"\\TMP", u"Count", 4));
    ASSERT_TRUE(hive.WriteInt(hidden, u"Top", 5));

    // The key to remove is given in lower case, so it matches by folding.
    EXPECT_TRUE(hive.RemoveKey(u"software\\tervaluna\\kvx divaderar\\nonaffichage\\len"));
    EXPECT_EQ(hive.ReadInt(hidden + u"\\LEN", u"Count"), std::nullopt);
    EXPECT_EQ(hive.ReadString(hidden + u"\\LEN", u"Item0"), std::nullopt);
    EXPECT_EQ(hive.ReadString(hidden + u"\\LEN\\Deeper", u"x"), std::nullopt);
    EXPECT_EQ(hive.ReadString(hidden + u"\\LENX", u"x"), u"sibling with the same start");
    EXPECT_EQ(hive.ReadInt(hidden + u"\\TMP", u"Count"), 4);
    EXPECT_EQ(hive.ReadInt(hidden, u"Top"), 5);

    // Removing a key that is already gone still reports success.
    EXPECT_TRUE(hive.RemoveKey(hidden + u"\\LEN")) << "a missing key is no error";
    EXPECT_TRUE(hive.DeleteValue(hidden, u"Missing")) << "a missing value is no error";
    // The empty path would be the whole hive.
    EXPECT_FALSE(hive.RemoveKey(u""));
    // A lone separator reduces to the empty path once stray separators are dropped, so it is
    // refused as well.
    EXPECT_FALSE(hive.RemoveKey(u"\\"));
    // The refused removals left the value in the parent key untouched.
    EXPECT_EQ(hive.ReadInt(hidden, u"Top"), 5);
}

TEST(RegistryTest, OneTransactionStoresAllOfItsWritesOrNone) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    const std::u16string key = u"Software\\Tervaluna\\KVX Divaderar\\Rates";
    ASSERT_TRUE(hive.WriteString(key, u"USD", u"old"));

    // The callable returns whether to keep its writes; true commits all of them together.
    EXPECT_TRUE(hive.WriteInOneTransaction([&] {
        return hive.RemoveKey(key) && hive.WriteString(key, u"USD", u"0.9") &&
               hive.WriteString(key, u"GBP", u"1.2");
    }));
    // A separate Registry on the same file sees the committed writes, so they reached the file.
    Registry reader(temp / "hive.sqlite");
    EXPECT_EQ(reader.ReadString(key, u"USD"), u"0.9");
    EXPECT_EQ(reader.ReadString(key, u"GBP"), u"1.2");

    // A refusal halfway leaves what was stored before.
    EXPECT_FALSE(hive.WriteInOneTransaction([&] {
        hive.RemoveKey(key);
        hive.WriteString(key, u"USD", u"half");
        return false;
    }));
    // So does a write that fails inside: the empty key path is refused.
    EXPECT_FALSE(hive.WriteInOneTransaction([&] {
        hive.WriteString(key, u"USD", u"half");
        hive.RemoveKey(u"");
        return true;
    }));
    EXPECT_EQ(reader.ReadString(key, u"USD"), u"0.9");
    EXPECT_EQ(reader.ReadString(key, u"GBP"), u"1.2");
    EXPECT_TRUE(hive.WriteString(key, u"EUR", u"1")) << "the store is usable afterwards";
}

// Two copies of the program writing at once (the silent update run and the
// window): each write waits for the other's, none is lost.
TEST(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    TempFolder temp;
    const fs::path file = temp / "hive.sqlite";
    { Registry(file).WriteInt(kSettings, u"Shared", -1); }
    constexpr int kWrites = 1000;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Child branch: it writes, then ends with an exit status that the parent checks.
        if (child == 0) {
            Registry hive(file);
            bool all = true;
            const std::u16string own = u"P" + FromUtf8(std::to_string(process)) + u"-";
            for (int i = 0; i < kWrites; ++i) {
                const std::u16string number = FromUtf8(std::to_string(i));
                // Different names in turn with one name both processes write.
                all = (i % 2 == 0 ? hive.WriteInt(kSettings, own + number, i)
                                  : hive.WriteInt(kSettings, u"Shared", process * kWrites + i)) &&
                      all;
            }
            // _exit ends the child without running atexit handlers or static destructors, which
            // belong to the parent's test process.
            _exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    Registry hive(file);
    for (int process = 0; process < 2; ++process) {
        const std::u16string own = u"P" + FromUtf8(std::to_string(process)) + u"-";
        // Only even i went to the per-process names; the odd ones went to Shared.
        for (int i = 0; i < kWrites; i += 2)
            ASSERT_EQ(hive.ReadInt(kSettings, own + FromUtf8(std::to_string(i))), i)
                << "process " << process << ", write " << i;
    }
    // The shared name holds the last write of one of them.
    const auto shared = hive.ReadInt(kSettings, u"Shared");
    ASSERT_TRUE(shared.has_value());
    // The last odd i is kWrites - 1 = 999. Process 0 writes 0 * 1000 + 999 = 999 and process 1
    // writes 1000 + 999 = 1999, so Shared holds one of those two.
    EXPECT_TRUE(*shared == kWrites - 1 || *shared == 2 * kWrites - 1) << *shared;
    // Each process writes 500 own names, giving 1000 names, plus the one Shared name: 1001 = 1 +
    // kWrites.
    EXPECT_EQ(hive.ValueNames(kSettings).size(), 1u + kWrites);
}

// Another program holding the write lock longer than a few seconds: the write
// waits for it (the old five seconds dropped it), and one that waits in vain is
// reported to the caller and on standard error.
TEST(RegistryTest, WriteWaitsForALongLockAndReportsOneThatNeverEnds) {
    TempFolder temp;
    const fs::path file = temp / "hive.sqlite";
    Registry hive(file);
    ASSERT_TRUE(hive.WriteInt(kSettings, u"Count", 1));
    {
        // BEGIN IMMEDIATE with an uncommitted insert of one six-column row keeps the write lock
        // held on this connection.
        RawConnection other(file);
        other.Execute("BEGIN IMMEDIATE; INSERT INTO registry_value VALUES"
                      " ('x', 'y', 'x', 'y', 2, 0);");
        // The lock is released only after 6.5 seconds, so the write below must wait at least that
        // long before it succeeds.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(6500));
            other.Execute("COMMIT");
        });
        EXPECT_TRUE(hive.WriteInt(kSettings, u"Count", 2));
        release.join();
    }
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), 2);

    // A Registry that waits at most 100 ms for a lock.
    Registry impatient(file, std::chrono::milliseconds(100));
    RawConnection other(file);
    other.Execute("BEGIN IMMEDIATE; INSERT INTO registry_value VALUES"
                  " ('x2', 'y', 'x2', 'y', 2, 0);");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(impatient.WriteInt(kSettings, u"Count", 3));
    // The transaction fails too, and it writes its own report, so two reports are expected.
    EXPECT_FALSE(impatient.WriteInOneTransaction(
        [&] { return impatient.WriteInt(kSettings, u"Count", 4); }));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOccurrences(report, "could not be stored"), 2u) << report;
    // Rolling back releases the lock; the value is still 2, so neither failed call stored
    // anything.
    other.Execute("ROLLBACK");
    EXPECT_EQ(impatient.ReadInt(kSettings, u"Count"), 2);
}

// Writes a sound database of several pages, so that cutting it loses data pages.
std::string SoundDatabaseBytes(const fs::path& file) {
    {
        // Twenty values of 1000 characters each make the file large enough that cutting it loses
        // data and not only the header.
        Registry hive(file);
        for (int i = 0; i < 20; ++i)
            hive.WriteString(kSettings, u"Value" + FromUtf8(std::to_string(i)),
                             std::u16string(1000, u'x'));
    }
    // The Registry is closed before the read, so the bytes are the file as it was left on closing.
    return ReadBytes(file);
}

TEST(RegistryTest, DamagedFileIsSetAsideReportedOnceAndReplaced) {
    struct Case {
        const char* name;
        // Plain function pointer; the capture-free lambdas below convert to it.
        std::string (*bytes)(const fs::path& scratch);
    };
    const Case cases[] = {
        {"garbage", [](const fs::path&) { return std::string(5000, 'g'); }},
        {"cut in the middle",
         [](const fs::path& scratch) {
             // The sound file is built at a separate scratch path, so the file under test holds
             // only the damaged bytes.
             const std::string sound = SoundDatabaseBytes(scratch);
             return sound.substr(0, sound.size() / 2);
         }},
        {"cut inside the header",
         [](const fs::path& scratch) { return SoundDatabaseBytes(scratch).substr(0, 60); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path file = temp / "hive.sqlite";
        const std::string damaged = c.bytes(temp / "scratch.sqlite");
        WriteBytes(file, damaged);

        testing::internal::CaptureStderr();
        {
            // Reads find nothing in the damaged file, but a write succeeds, which means a fresh
            // file took its place.
            Registry hive(file);
            EXPECT_EQ(hive.ReadString(kSettings, u"Value1"), std::nullopt);
            EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
            EXPECT_TRUE(hive.WriteInt(kSettings, u"Count", 7));
            EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), 7);
        }
        const std::string report = testing::internal::GetCapturedStderr();
        // Opening, two reads and two writes together produce exactly one damage report.
        EXPECT_EQ(CountOccurrences(report, "is damaged"), 1u) << report;

        const auto copies = SetAsideCopies(file);
        ASSERT_EQ(copies.size(), 1u);
        // The set-aside copy holds exactly the damaged bytes, unchanged.
        EXPECT_EQ(ReadBytes(copies.front()), damaged);
        EXPECT_EQ(Registry(file).ReadInt(kSettings, u"Count"), 7) << "the fresh file is kept";
    }
}

TEST(RegistryTest, DamageFoundWhileInUseSetsTheFileAsideAtThatStatement) {
    TempFolder temp;
    const fs::path file = temp / "hive.sqlite";
    Registry hive(file);
    ASSERT_TRUE(hive.WriteInt(kSettings, u"Count", 1));
    {
        // Another program points the table at pages that do not exist.
        RawConnection other(file);
        // Moving each table's root page 10000 pages further points it past the end of the file.
        other.Execute("PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_master SET rootpage = rootpage + 10000;"
                      "PRAGMA writable_schema = OFF;");
        // Changing schema_version makes the open connection reload the altered schema on its next
        // statement.
        other.Execute("PRAGMA schema_version = 1000");
    }
    testing::internal::CaptureStderr();
    // The first statement to meet the damage returns nothing; the write on the next line already
    // succeeds on a fresh file.
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
    EXPECT_TRUE(hive.WriteInt(kSettings, u"Count", 2));
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), 2);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOccurrences(report, "is damaged"), 1u) << report;
    EXPECT_EQ(SetAsideCopies(file).size(), 1u);
}

// The file is damaged under a store that is open, and the damage is met inside
// a transaction: the whole transaction fails on the damaged file, which is set
// aside only once the transaction has rolled back and let go of the connection,
// and the transaction runs again, whole, on the fresh file.
TEST(RegistryTest, DamageMetInsideATransactionFailsItWholeAndOnlyTheOutermostCallRecovers) {
    struct Case {
        const char* name;
        // Reports the case in which the damage is met first.
        bool readFirst; // the damage is met by a read, or by a write joining the transaction
    };
    for (const Case c : {Case{"read", true}, Case{"write", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path file = temp / "hive.sqlite";
        Registry hive(file);
        ASSERT_TRUE(hive.WriteInt(kSettings, u"Old", 1));
        {
            // Another program leaves the table pointing at pages that do not exist.
            RawConnection other(file);
            other.Execute("PRAGMA writable_schema = ON;"
                          "UPDATE sqlite_master SET rootpage = rootpage + 10000;"
                          "PRAGMA writable_schema = OFF;");
            other.Execute("PRAGMA schema_version = 1000");
        }
        testing::internal::CaptureStderr();
        int runs = 0;
        std::vector<std::optional<int32_t>> read;
        // The outer transaction contains a nested one; per the test name, only this outermost call
        // recovers from the damage and runs again.
        const Registry::WriteResult written = hive.WriteInOneTransaction([&] {
            // Counts how many times the callable is run.
            ++runs;
            if (c.readFirst)
                read.push_back(hive.ReadInt(kSettings, u"Old"));
            return hive.WriteInt(kSettings, u"First", 1) &&
                   hive.WriteInOneTransaction(
                           [&] { return hive.WriteInt(kSettings, u"Nested", 2); })
                       .HasValue() &&
                   hive.WriteInt(kSettings, u"Last", 3);
        });
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(written);
        EXPECT_EQ(runs, 2) << "once on the damaged file, once on the fresh one";
        if (c.readFirst) {
            // Both reads return nothing. The first meets the damage; the second runs on the fresh
            // file, where Old no longer exists.
            EXPECT_EQ(read, (std::vector<std::optional<int32_t>>{std::nullopt, std::nullopt}));
        }
        EXPECT_EQ(CountOccurrences(report, "is damaged"), 1u) << report;
        ASSERT_EQ(SetAsideCopies(file).size(), 1u);

        Registry reader(file);
        EXPECT_EQ(reader.ReadInt(kSettings, u"First"), 1);
        EXPECT_EQ(reader.ReadInt(kSettings, u"Nested"), 2);
        EXPECT_EQ(reader.ReadInt(kSettings, u"Last"), 3);
        // Only First, Nested and Last remain; Old and any writes of the failed run are gone.
        EXPECT_EQ(reader.ValueNames(kSettings).size(), 3u) << "nothing of the damaged run";
        EXPECT_TRUE(hive.WriteInt(kSettings, u"After", 4)) << "the store is usable afterwards";
    }
}

// The update writes from a worker thread while the window's thread reads and
// writes the same store: a write of another thread waits for a transaction to
// end instead of joining it, and is not rolled back with it.
TEST(RegistryTest, AnotherThreadsWriteNeverJoinsATransaction) {
    TempFolder temp;
    Registry hive(temp / "hive.sqlite");
    // Set once the transaction has written, to release the other thread's write.
    std::atomic<bool> inside = false;
    std::atomic<bool> otherDone = false;
    std::thread other([&] {
        // Spins until the transaction is active, so that the other thread's write overlaps it.
        while (!inside)
            std::this_thread::yield();
        EXPECT_TRUE(hive.WriteInt(kSettings, u"Other", 7));
        otherDone = true;
    });
    const Registry::WriteResult abandoned = hive.WriteInOneTransaction([&] {
        EXPECT_TRUE(hive.WriteInt(kSettings, u"Mine", 1));
        inside = true;
        // Gives the other thread 200 ms to try its write while the transaction is still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(otherDone) << "the other thread wrote inside this transaction";
        // Refusing the transaction rolls back Mine; Other must survive because it waited instead
        // of joining.
        return false;
    });
    other.join();
    ASSERT_FALSE(abandoned);
    // A refusal by the callable is reported with the cause Other.
    EXPECT_EQ(abandoned.GetCause(), Registry::WriteFailure::Other);
    Registry reader(temp / "hive.sqlite");
    EXPECT_EQ(reader.ReadInt(kSettings, u"Mine"), std::nullopt);
    EXPECT_EQ(reader.ReadInt(kSettings, u"Other"), 7);
}

TEST(RegistryTest, LockedFileIsLeftInPlaceAndUsedOnceFree) {
    TempFolder temp;
    const fs::path file = temp / "hive.sqlite";
    auto other = std::make_unique<RawConnection>(file);
    // An exclusive transaction left open keeps all other connections out of the file, whether they
    // read or write.
    other->Execute("CREATE TABLE other_program (x); BEGIN EXCLUSIVE;"
                   "INSERT INTO other_program VALUES (1);");

    testing::internal::CaptureStderr();
    // Waits at most 50 ms for a lock.
    Registry hive(file, std::chrono::milliseconds(50));
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
    EXPECT_FALSE(hive.WriteInt(kSettings, u"Count", 1));
    EXPECT_FALSE(hive.WriteInt(kSettings, u"Count", 2));
    const std::string report = testing::internal::GetCapturedStderr();
    // The failed read and the two failed writes together produce one report, and it is not a
    // damage report.
    EXPECT_EQ(CountOccurrences(report, "KVX Divaderar:"), 1u) << report;
    EXPECT_EQ(CountOccurrences(report, "is damaged"), 0u) << report;
    EXPECT_TRUE(SetAsideCopies(file).empty());

    // Committing and closing the connection free the file, so the next write succeeds on the same
    // file, which was not set aside.
    other->Execute("COMMIT");
    other.reset();
    EXPECT_TRUE(hive.WriteInt(kSettings, u"Count", 3));
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), 3);
    EXPECT_TRUE(SetAsideCopies(file).empty());
}

TEST(RegistryTest, FolderInPlaceOfTheFileIsNeverMoved) {
    TempFolder temp;
    const fs::path file = temp / "folder.sqlite";
    // A folder with content sits where the database file should be.
    fs::create_directories(file / "inside");
    testing::internal::CaptureStderr();
    Registry hive(file);
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
    EXPECT_FALSE(hive.WriteInt(kSettings, u"Count", 1));
    // The captured report is discarded; this test checks only that nothing was moved.
    testing::internal::GetCapturedStderr();
    // The folder and its content are still in place.
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_TRUE(SetAsideCopies(file).empty());
}

// kvx opens the store only to read it: what a running window has written (still
// in its WAL) is seen, and a missing store stays missing.
TEST(RegistryTest, ReaderSeesWhatAWriterHoldsAndCreatesNothing) {
    TempFolder folder;
    const fs::path file = folder / "settings" / "user.sqlite";
    {
        // Opening for reading a store that does not exist answers with nothing.
        Registry reader(file, Registry::Opening::ForReading);
        EXPECT_EQ(reader.ReadString(kSettings, u"LanguageDLLName"), std::nullopt);
    }
    // Opening for reading creates neither the file nor its folder.
    EXPECT_FALSE(fs::exists(file.parent_path()));

    Registry writer(file);
    ASSERT_TRUE(writer.WriteString(kSettings, u"LanguageDLLName", u"english.so"));
    {
        Registry reader(file, Registry::Opening::ForReading);
        EXPECT_EQ(reader.ReadString(kSettings, u"languagedllname"), u"english.so");
        EXPECT_EQ(reader.ReadInt(kSettings, u"Absent"), std::nullopt);
        // A store opened for reading still accepts this write, and the writer sees it.
        EXPECT_TRUE(reader.WriteInt(kSettings, u"Written", 7));
    }
    EXPECT_EQ(writer.ReadInt(kSettings, u"Written"), 7);
}

// A reader leaves the WAL and its index beside the store for the next one, but
// never a frame to replay: closing the store last, it moves what a writer left in
// the WAL into the store and empties the WAL.
TEST(RegistryTest, AReaderThatClosesLastLeavesAnEmptyWal) {
    TempFolder folder;
    const fs::path file = folder / "user.sqlite";
    const fs::path wal = file.native() + "-wal";
    const fs::path shm = file.native() + "-shm";
    ASSERT_TRUE(Registry(file).WriteInt(kSettings, u"Count", 1));
    // A writer that closes last leaves no WAL file.
    EXPECT_FALSE(fs::exists(wal));
    { Registry(file, Registry::Opening::ForReading).ReadInt(kSettings, u"Count"); }
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_TRUE(fs::exists(shm));

    {
        // The writer is held in a pointer so that it can be closed while the reader is still open.
        auto writer = std::make_unique<Registry>(file);
        ASSERT_TRUE(writer->WriteInt(kSettings, u"Count", 2));
        Registry reader(file, Registry::Opening::ForReading);
        EXPECT_EQ(reader.ReadInt(kSettings, u"Count"), 2);
        writer.reset();
        // With the reader still open, the WAL keeps the writer's frames.
        EXPECT_GT(fs::file_size(wal), 0u);
    }
    // The reader closed last and emptied the WAL into the store.
    EXPECT_EQ(fs::file_size(wal), 0u);
    // The store alone holds the value, with no WAL to replay.
    fs::remove(wal);
    fs::remove(shm);
    EXPECT_EQ(Registry(file, Registry::Opening::ForReading).ReadInt(kSettings, u"Count"), 2);

    // A writer that closes last deletes both, as before.
    ASSERT_TRUE(Registry(file).WriteInt(kSettings, u"Count", 3));
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(shm));
}

TEST(RegistryTest, ReaderOfADamagedFileReadsNothing) {
    TempFolder folder;
    const fs::path file = folder / "user.sqlite";
    // 4096 bytes that do not form a database; the reader must return nothing for them.
    WriteBytes(file, std::string(4096, 'x'));
    Registry reader(file, Registry::Opening::ForReading);
    EXPECT_EQ(reader.ReadString(kSettings, u"LanguageDLLName"), std::nullopt);
}

TEST(RegistryTest, EmptyPathKeepsNothing) {
    Registry hive("");
    // With an empty path, writes fail and reads return nothing.
    EXPECT_FALSE(hive.WriteInt(kSettings, u"Count", 1));
    EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
}

TEST(RegistryTest, UnreadableFileIsNeverMoved) {
    // The superuser can open a file that has no permissions, so the test would not be meaningful
    // for that user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    TempFolder temp;
    const fs::path file = temp / "private.sqlite";
    ASSERT_TRUE(Registry(file).WriteInt(kSettings, u"Count", 1));
    const std::string before = ReadBytes(file);
    // With all permissions removed, opening the file fails, and that failure must not count as
    // damage.
    fs::permissions(file, fs::perms::none);
    testing::internal::CaptureStderr();
    {
        Registry hive(file);
        EXPECT_EQ(hive.ReadInt(kSettings, u"Count"), std::nullopt);
        EXPECT_FALSE(hive.WriteInt(kSettings, u"Count", 2));
    }
    testing::internal::GetCapturedStderr();
    // Permissions are restored so that ReadBytes and the folder cleanup can read and remove the
    // file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(SetAsideCopies(file).empty());
    // The file is unchanged, and no copy of it was set aside.
    EXPECT_EQ(ReadBytes(file), before);
}

} // namespace
} // namespace kvx
