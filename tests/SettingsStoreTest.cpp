/*
 * Tests the settings store on a registry-like hive kept in a SQLite file inside a per-test
 * temporary folder. Each test opens a Registry on that file, wraps it in a SettingsStore, and
 * works through the store, sometimes reading the hive directly to see where values landed. Reads
 * of absent values must give the caller's default. Stores reopened on the same file must see
 * earlier writes. Two forked processes writing to one section at once must both keep every value.
 */
#include "settings/SettingsStore.h"

#include "platform/Registry.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;

// The store's Root() must equal this key, and direct hive reads prefix section names with it and a
// backslash.
const std::u16string kRoot = u"Software\\Tervaluna\\KVX Divaderar";

// Appends the decimal number to the prefix; for example, u"SortRub#" and 7 give u"SortRub#7".
std::u16string Numbered(std::u16string_view prefix, int n) {
    return std::u16string(prefix) + FromUtf8(std::to_string(n));
}

class SettingsStoreTest : public testing::Test {
protected:
    test::TempFolder temp;
    // The file sits in the fixture's own temporary folder, so every test starts from a store with
    // nothing in it.
    fs::path file = temp / "current-user.sqlite";
};

TEST_F(SettingsStoreTest, EveryValueOfAnEmptyStoreReadsAsItsDefault) {
    enum class Kind { String, Int, Binary };
    struct Case {
        std::u16string section;
        std::u16string name;
        Kind kind;
        int32_t defaultInt = 0;
        std::u16string defaultString = {};
    };
    // Cases that give no default read against 0 or the empty string; for example, TMP.ViewResult
    // must read back its own default of 2.
    std::vector<Case> cases = {
        {u"Settings", u"LanguageDLLName", Kind::String},
        {u"Settings", u"LastCurrencyUpdate", Kind::Binary},
        {u"Settings", u"SyncAuto", Kind::Int, 0},
        {u"Settings", u"SyncAutoRNDIS", Kind::Int, 0},
        {u"Settings", u"SyncAutoSyncEnd", Kind::Int, 0},
        {u"Settings", u"LEN.From", Kind::String, 0, u"Meter"},
        {u"Settings", u"TMP.ViewResult", Kind::Int, 2},
        {u"Currencies", u"USD", Kind::String},
        {u"Currencies", u"DEM", Kind::String},
        {u"NonAffichage\\LEN", u"Count", Kind::Int, 0},
        {u"NonAffichage\\LEN", u"Item0", Kind::String},
    };
    // Each SortRub# position gets its own position as its default, so SortRub#5 must read 5; a
    // store that ignored the name and returned one shared value would fail all but one of them.
    for (int position = 0; position < 23; ++position)
        cases.push_back({u"SortedRubrics", Numbered(u"SortRub#", position), Kind::Int, position});

    const auto expectDefaults = [&](SettingsStore& store) {
        for (const auto& c : cases) {
            // The trace names the section and value of any failing expectation, since all cases
            // share the same few EXPECT lines.
            SCOPED_TRACE(ToUtf8(c.section + u"/" + c.name));
            switch (c.kind) {
            case Kind::String:
                EXPECT_EQ(store.ReadString(c.section, c.name, c.defaultString), c.defaultString);
                break;
            case Kind::Int:
                EXPECT_EQ(store.ReadInt(c.section, c.name, c.defaultInt), c.defaultInt);
                break;
            case Kind::Binary:
                // Binary reads take no default; an absent value reads as nullopt.
                EXPECT_EQ(store.ReadBinary(c.section, c.name), std::nullopt);
                break;
            }
        }
    };

    Registry hive(file);
    SettingsStore store(hive);
    {
        SCOPED_TRACE("no settings at all");
        expectDefaults(store);
    }
    // Values of similar names, of the wrong type or in neighbouring keys are not
    // the ones asked for.
    ASSERT_TRUE(store.WriteInt(u"Settings", u"LanguageDLLName", 5));
    ASSERT_TRUE(store.WriteString(u"Settings", u"LastCurrencyUpdate", u"yesterday"));
    ASSERT_TRUE(store.WriteString(u"Settings", u"SyncAuto", u"12"));
    // NonAffichage is the parent of the key asked for and NonAffichage\LEN\Deeper is its child, so
    // neither Count may be seen as NonAffichage\LEN/Count.
    ASSERT_TRUE(store.WriteInt(u"NonAffichage", u"Count", 3));
    ASSERT_TRUE(store.WriteInt(u"NonAffichage\\LEN\\Deeper", u"Count", 4));
    ASSERT_TRUE(store.WriteInt(u"SortedRubrics2", u"SortRub#0", 9));
    ASSERT_TRUE(store.WriteString(u"Currencies", u"USD.", u"1.1"));
    {
        SCOPED_TRACE("other settings present");
        // The same defaults as on the empty store must still come back.
        expectDefaults(store);
    }
}

// A value other than the default, of the type that a write of the value takes.
std::u16string OtherThan(const std::u16string& fallback) {
    // Appending a letter makes the string always differ, e.g. "Meter" becomes "Meterx".
    return fallback + u"x";
}
int32_t OtherThan(int32_t fallback) {
    // For example, a default of 640 is written as 657.
    return fallback + 17;
}
// An optional int has no value to offset, so a fixed number is written and read back as an
// optional holding -3.
int32_t OtherThan(const std::optional<int32_t>&) {
    return -3;
}
// A fixed three-byte value, compared as an optional holding those bytes.
stored::Bytes OtherThan(const std::optional<stored::Bytes>&) {
    return {1, 2, 3};
}

// Every typed value reads its default from an empty store and reads back what was
// written, under the section and name that the stores of earlier versions use.
TEST_F(SettingsStoreTest, EveryTypedValueReadsItsDefaultThenWhatWasWritten) {
    Registry hive(file);
    SettingsStore settings(hive);
    std::vector<std::u16string> places;
    // The generic lambda is called once per stored value descriptor, whatever its value type; the
    // order of the calls is recorded in places.
    stored::ForEachStoredValue([&](const auto& value) {
        const std::string name = ToUtf8(value.name);
        EXPECT_EQ(settings.Read(value), value.fallback) << name;
        const auto written = OtherThan(value.fallback);
        ASSERT_TRUE(settings.Write(value, written)) << name;
        // The written value is converted to the fallback's type, so an optional fallback compares
        // with an optional holding what was written.
        EXPECT_EQ(settings.Read(value), decltype(value.fallback)(written)) << name;
        places.push_back(value.section + u"|" + value.name);
    });
    // The section and name of each descriptor, in the order ForEachStoredValue visits them.
    const std::vector<std::u16string> expected = {
        u"Settings|LanguageDLLName",
        u"Settings|LastCurrencyUpdate",
        u"Settings|SyncAuto",
        u"Settings|SyncAutoRNDIS",
        u"Settings|SyncAutoSyncEnd",
        u"Settings|WindowLeft",
        u"Settings|WindowTop",
        u"Settings|WindowWidth",
        u"Settings|WindowHeight",
        u"Settings|WindowMaximised",
        u"Settings|ServerAddress",
        u"Settings|LEN.From",
        u"Settings|LEN.To",
        u"Settings|TME.From.1",
        u"Settings|TME.To.1",
        u"Settings|LEN.ViewResult",
        u"Settings|LEN.PrecisionResult",
        u"Settings|TME.CurrentSousRubric",
        u"Currencies|USD",
        u"Settings|RatesDate",
        u"Settings|RatesSource",
        u"CurrencyDates|USD",
        u"CurrencySources|USD",
        u"SortedRubrics|SortRub#3",
        u"NonAffichage\\LEN|Count",
        u"NonAffichage\\LEN|Item0",
        u"Settings|KeepHistory",
        u"History|Row0",
        u"Favourites|Row0",
    };
    EXPECT_EQ(places, expected);
}

TEST_F(SettingsStoreTest, AFailedWriteInATransactionKeepsNoneOfItsWrites) {
    Registry hive(file);
    SettingsStore settings(hive);
    ASSERT_TRUE(settings.Write(stored::WindowWidth(), 800));
    // Both writes succeed, but the trailing false makes the lambda fail, so the call must return
    // false and keep neither write: width stays at the 800 written before, and height reads 640.
    EXPECT_FALSE(settings.WriteInOneTransaction([&] {
        return settings.Write(stored::WindowWidth(), 1024) &&
               settings.Write(stored::WindowHeight(), 768) && false;
    }));
    EXPECT_EQ(settings.Read(stored::WindowWidth()), 800);
    EXPECT_EQ(settings.Read(stored::WindowHeight()), 640);
}

TEST_F(SettingsStoreTest, SectionsAreKeysBelowTheCompanyRoot) {
    Registry hive(file);
    SettingsStore store(hive);
    // Until SetRegistryKey is called, sections are placed under the Tervaluna company key.
    EXPECT_EQ(store.Root(), kRoot);
    ASSERT_TRUE(store.WriteInt(u"NonAffichage\\LEN", u"Count", 2));
    ASSERT_TRUE(store.WriteString(u"Settings", u"LanguageDLLName", u"german.so"));
    EXPECT_EQ(hive.ReadInt(kRoot + u"\\NonAffichage\\LEN", u"Count"), 2);
    EXPECT_EQ(hive.ReadString(kRoot + u"\\Settings", u"LanguageDLLName"), u"german.so");

    // Only the company part of the root changes. The Count of 2 written under the first root is
    // not seen here, so the read gives its default of -1.
    store.SetRegistryKey(u"Someone Else");
    EXPECT_EQ(store.Root(), u"Software\\Someone Else\\KVX Divaderar");
    EXPECT_EQ(store.ReadInt(u"NonAffichage\\LEN", u"Count", -1), -1);
    ASSERT_TRUE(store.WriteInt(u"NonAffichage\\LEN", u"Count", 7));

    // Back under the first root, Count reads 2 again: the write of 7 went only under the other
    // company's root.
    store.SetRegistryKey(u"Tervaluna");
    EXPECT_EQ(store.ReadInt(u"NonAffichage\\LEN", u"Count", -1), 2);
}

TEST_F(SettingsStoreTest, BinaryValuesRoundTripByteForByte) {
    // The empty value and values holding zero bytes must keep their exact length and content.
    const std::vector<std::vector<uint8_t>> values = {
        {},
        {0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0x00, 0x80, 0x3E, 0x0D, 0x0A, 0x00, 0xFF, 0x01},
    };
    {
        Registry hive(file);
        SettingsStore store(hive);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(store.WriteBinary(u"Settings", Numbered(u"Bytes", int(i)), values[i]));
    }
    // The first store and hive were destroyed at the end of the block, so these reads must come
    // from the file itself.
    Registry hive(file);
    SettingsStore store(hive);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store.ReadBinary(u"Settings", Numbered(u"Bytes", int(i))), values[i]) << i;
}

TEST_F(SettingsStoreTest, RemoveSectionTakesNestedKeysAndLeavesSiblings) {
    Registry hive(file);
    SettingsStore store(hive);
    ASSERT_TRUE(store.WriteInt(u"NonAffichage\\LEN", u"Count", 1));
    ASSERT_TRUE(store.WriteString(u"NonAffichage\\LEN", u"Item0", u"Meile"));
    ASSERT_TRUE(store.WriteString(u"NonAffichage\\LEN\\Old", u"Item0", u"Elle"));
    ASSERT_TRUE(store.WriteInt(u"NonAffichage\\TMP", u"Count", 1));
    ASSERT_TRUE(store.WriteString(u"Settings", u"LEN.From", u"Meter"));

    // Unlike the other calls, RemoveSection takes the full key path including the root.
    EXPECT_TRUE(store.RemoveSection(kRoot + u"\\NonAffichage\\LEN"));
    EXPECT_EQ(store.ReadInt(u"NonAffichage\\LEN", u"Count", 0), 0);
    EXPECT_EQ(store.ReadString(u"NonAffichage\\LEN", u"Item0"), u"");
    // The nested Old key goes with its parent.
    EXPECT_EQ(store.ReadString(u"NonAffichage\\LEN\\Old", u"Item0"), u"");
    // The sibling key under NonAffichage keeps its value.
    EXPECT_EQ(store.ReadInt(u"NonAffichage\\TMP", u"Count", 0), 1);
    EXPECT_EQ(store.ReadString(u"Settings", u"LEN.From"), u"Meter");
}

TEST_F(SettingsStoreTest, DeleteValueRemovesOnlyThatValue) {
    Registry hive(file);
    SettingsStore store(hive);
    ASSERT_TRUE(store.WriteString(u"Currencies", u"USD", u"1.1"));
    ASSERT_TRUE(store.WriteString(u"Currencies", u"GBP", u"-0.85"));
    EXPECT_TRUE(store.DeleteValue(u"Currencies", u"USD"));
    EXPECT_TRUE(store.DeleteValue(u"Currencies", u"USD")) << "a missing value is no error";
    EXPECT_EQ(store.ReadString(u"Currencies", u"USD", u"none"), u"none");
    // Only the deleted name leaves the section's list of value names.
    EXPECT_EQ(store.ValueNames(u"Currencies"), std::vector<std::u16string>{u"GBP"});
}

// Two running copies of the program (the silent update run and the window) write
// to one section at the same moment; neither may lose the other's values.
TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceKeepEachOthersValues) {
    constexpr int kWritesEach = 100;
    int startSignal[2];
    ASSERT_EQ(::pipe(startSignal), 0);
    // Each child closes its own copy of the write end first; otherwise its read could never see
    // end-of-file, because the child would still hold the pipe open for writing.
    const auto writeAll = [&](std::u16string_view prefix) {
        ::close(startSignal[1]);
        char ignored;
        [[maybe_unused]] auto started = ::read(startSignal[0], &ignored, 1); // waits for the start
        // Each child opens its own Registry after the fork, so the two processes share only the
        // file.
        Registry hive(file);
        SettingsStore store(hive);
        int failures = 0;
        for (int i = 0; i < kWritesEach; ++i) {
            if (!store.WriteString(u"Currencies", Numbered(prefix, i), Numbered(u"rate ", i)))
                ++failures;
        }
        ::_exit(failures == 0 ? 0 : 1);
    };
    pid_t children[2] = {};
    const std::u16string prefixes[2] = {u"A", u"B"};
    for (int c = 0; c < 2; ++c) {
        // A child runs writeAll, which ends in _exit, so it never returns to this loop or to the
        // test framework's teardown.
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0)
            writeAll(prefixes[c]);
    }
    ::close(startSignal[0]);
    ::close(startSignal[1]); // both children start writing now
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status of 1 means at least one WriteString in that child returned false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }

    Registry hive(file);
    SettingsStore store(hive);
    for (const auto& prefix : prefixes) {
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(store.ReadString(u"Currencies", Numbered(prefix, i)), Numbered(u"rate ", i))
                << ToUtf8(Numbered(prefix, i));
    }
    // Exactly 200 names: each child's 100 values survive, and nothing else is in the section.
    EXPECT_EQ(store.ValueNames(u"Currencies").size(), size_t(2 * kWritesEach));
}

} // namespace
} // namespace kvx
