#include "custom/CustomUnitsFile.h"

#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

using test::ReadBytes;

using test::Utf16Bytes;

// Lowers the largest file this process may write for its lifetime; writing past
// it fails the way a full disk does (the signal it would raise is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class CustomUnitsFileTest : public ::testing::Test {
protected:
    size_t FilesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_.Path()), {}));
    }

    test::TempFolder folder_;
    fs::path file_ = CustomUnitsFilePath(folder_.Path());
};

TEST_F(CustomUnitsFileTest, LiesInTheDocumentsFolderAndHasNoPathWithoutOne) {
    EXPECT_EQ(file_, folder_.Path() / "KVX Divaderar Custom.dat");
    EXPECT_TRUE(CustomUnitsFilePath(std::nullopt).empty());
    EXPECT_FALSE(ReadCustomUnitsFile({}).has_value());
    EXPECT_FALSE(WriteCustomUnitsFile({}, u"CUS;a;$;$"));
    EXPECT_FALSE(ReadCustomUnitsFile(file_).has_value());
}

TEST_F(CustomUnitsFileTest, ReadsEveryCodeUnitDroppingOnlyALeadingMarkOfALongerText) {
    const std::u16string longLine = u"CUS;" + std::u16string(300, u'é') + u";$;$";
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"mark dropped", "\xFF\xFE" + Utf16Bytes(u"CUS;Ö;$;$"), u"CUS;Ö;$;$"},
        {"swapped mark dropped", "\xFE\xFF" + Utf16Bytes(u"A"), u"A"},
        {"mark alone kept", "\xFF\xFE", u"\uFEFF"},
        {"mark only at the start", Utf16Bytes(u"A\uFEFF"), u"A\uFEFF"},
        {"line over 255 units whole", Utf16Bytes(longLine + u"\r\nB"), longLine + u"\r\nB"},
        {"lone surrogates kept",
         Utf16Bytes(u"a") + std::string("\x00\xD8", 2) + Utf16Bytes(u"b") + "\x01\xDC",
         std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC01)}},
        {"odd byte kept", Utf16Bytes(u"AB") + "C", u"ABC"},
    };
    for (const Case& c : cases) {
        WriteBytes(file_, c.bytes);
        const auto read = ReadCustomUnitsFile(file_);
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_EQ(read->text, c.text) << c.what;
        EXPECT_TRUE(read->complete) << c.what;
    }
}

TEST_F(CustomUnitsFileTest, ALongerFileThanTheLimitIsReadInPartAndSaysSo) {
    for (const auto& [bytes, complete] : {std::pair{Utf16Bytes(u"abcdef"), false},
                                          {Utf16Bytes(u"abcd") + "e", false},
                                          {Utf16Bytes(u"abcd"), true}}) {
        WriteBytes(file_, bytes);
        const auto read = ReadCustomUnitsFile(file_, 4);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text, u"abcd");
        EXPECT_EQ(read->complete, complete) << bytes.size();
    }
}

TEST_F(CustomUnitsFileTest, SaysWhenTheFileIsNotUtf16LittleEndian) {
    // What an editor saves when told nothing: the box would show it as CJK text.
    for (const auto& [bytes, notUtf16] :
         {std::pair{std::string("CUS;Whole;$;$\r\nCUS;Half;$*2;$/2\r\n"), true},
          {"\xEF\xBB\xBF"
           "CUS;Whole;$;$\n",
           true},
          {Utf16Bytes(u"CUS;Whole;$;$\n"), false},
          {"\xFF\xFE" + Utf16Bytes(u"CUS;\u00C9t\u00E9;$;$\n"), false},
          {"\xFF\xFE", false},
          {"", false}}) {
        WriteBytes(file_, bytes);
        const auto read = ReadCustomUnitsFile(file_);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->notUtf16, notUtf16) << bytes;
    }
}

TEST_F(CustomUnitsFileTest, WritesExactlyTheCodeUnitsAndReadsThemBack) {
    const std::u16string text = u"* Mes unités\nCUS;Fuß;$/0.3048;$*0.3048\nCUS;\U0001F600;$;$\n";
    WriteBytes(file_, "old content that is longer than the new one, by far, by far, by far");
    ASSERT_TRUE(WriteCustomUnitsFile(file_, text));
    EXPECT_EQ(ReadBytes(file_), Utf16Bytes(text));
    EXPECT_EQ(ReadCustomUnitsFile(file_)->text, text);
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
}

TEST_F(CustomUnitsFileTest, AnEmptyTextDeletesTheFileAndAMissingFileIsNoError) {
    WriteBytes(file_, Utf16Bytes(u"CUS;a;$;$"));
    EXPECT_TRUE(WriteCustomUnitsFile(file_, u""));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(WriteCustomUnitsFile(file_, u""));
}

TEST_F(CustomUnitsFileTest, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string old = Utf16Bytes(u"CUS;Old;$;$");
    WriteBytes(file_, old);
    {
        // The disk fills up after 16 bytes of the new text.
        FileSizeLimit limit(16);
        EXPECT_FALSE(WriteCustomUnitsFile(file_, u"CUS;New and much longer;$*2;$/2"));
    }
    EXPECT_EQ(ReadBytes(file_), old);
    EXPECT_EQ(FilesInFolder(), 1u) << "the partial temporary file is removed";

    // A folder that can't exist: its parent is a regular file.
    const fs::path blocked = CustomUnitsFilePath(file_);
    EXPECT_FALSE(WriteCustomUnitsFile(blocked, u"CUS;a;$;$"));
    EXPECT_EQ(ReadBytes(file_), old);
}

// The box shows every line end as its block break U+2029; the stretch the user
// edited comes from the box, everything else keeps the file's own characters.
TEST(MergeEditedTextTest, KeepsTheFileWhereTheUserDidNotEdit) {
    constexpr char16_t kBreak = 0x2029;
    const std::u16string b(1, kBreak);
    struct Case {
        const char* what;
        std::u16string original;
        std::u16string shownAtLoad;
        std::u16string shownNow;
        std::u16string expected;
    };
    const std::u16string nbsp = u"CUS;a\u00A0b;$;$";
    const Case cases[] = {
        {"unchanged CR LF, NBSP, U+2028", nbsp + u"\r\nCUS;c\u2028d;$;$\r\n",
         nbsp + b + u"CUS;c\u2028d;$;$" + b, nbsp + b + u"CUS;c\u2028d;$;$" + b,
         nbsp + u"\r\nCUS;c\u2028d;$;$\r\n"},
        {"a line added in CR LF file", u"CUS;a;$;$\r\nCUS;b;$;$\r\n",
         u"CUS;a;$;$" + b + u"CUS;b;$;$" + b,
         u"CUS;a;$;$" + b + u"CUS;n;$;$" + b + u"CUS;b;$;$" + b,
         u"CUS;a;$;$\r\nCUS;n;$;$\r\nCUS;b;$;$\r\n"},
        {"mixed line ends outside the edit stay", u"A\r\nB\nC\rD",
         u"A" + b + u"B" + b + u"C" + b + u"D", u"A" + b + u"B" + b + u"X" + b + u"D",
         u"A\r\nB\nX\rD"},
        {"an edit in an LF file", u"A\nB\n", u"A" + b + u"B" + b, u"A" + b + u"B2" + b + u"C",
         u"A\nB2\nC"},
        {"everything deleted", u"A\r\nB", u"A" + b + u"B", u"", u""},
        {"a new file", u"", u"", u"CUS;x;$;$" + b, u"CUS;x;$;$\n"},
        {"a paragraph separator of the file", u"A\u2029B", u"A" + b + u"B", u"A" + b + u"B",
         u"A\u2029B"},
        {"a box that changed more than line ends", u"A\tB", u"A B", u"A B" + b, u"A B\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeEditedText(c.original, c.shownAtLoad, c.shownNow), c.expected) << c.what;
}

// A save killed by the system leaves its temporary file; the next save removes
// it, but never a young one that may belong to a save running elsewhere.
TEST_F(CustomUnitsFileTest, StaleTemporaryFilesGoAtTheNextSave) {
    const fs::path stale = folder_ / ".KVX Divaderar Custom.dat.Ab12Cd";
    const fs::path young = folder_ / ".KVX Divaderar Custom.dat.Xy34Zw";
    const fs::path others[] = {folder_ / ".KVX Divaderar Custom.dat.toolong",
                               folder_ / "notes.txt"};
    for (const fs::path& path : {stale, young, others[0], others[1]})
        WriteBytes(path, "x");
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& path : {stale, others[0], others[1]})
        fs::last_write_time(path, hourAgo);

    ASSERT_TRUE(WriteCustomUnitsFile(file_, u"CUS;a;$;$"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    for (const fs::path& path : others)
        EXPECT_TRUE(fs::exists(path)) << path;

    fs::last_write_time(young, hourAgo);
    ASSERT_TRUE(WriteCustomUnitsFile(file_, u"")); // deleting is a save too
    EXPECT_FALSE(fs::exists(young));
}

// The editor's save killed at random points: the file holds the old text or the
// new one, never a part.
TEST_F(CustomUnitsFileTest, KilledSaveLeavesTheOldTextOrTheNew) {
    const std::u16string first(300000, u'a');
    const std::u16string second = u"CUS;b;$;$\n" + std::u16string(200000, u'b');
    ASSERT_TRUE(WriteCustomUnitsFile(file_, first));
    const std::string firstBytes = Utf16Bytes(first);
    const std::string secondBytes = Utf16Bytes(second);
    std::mt19937 random(1213);
    std::uniform_int_distribution<int> delayMs(1, 40);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int save = 0;; ++save)
                WriteCustomUnitsFile(file_, save % 2 == 0 ? second : first);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        const std::string bytes = ReadBytes(file_);
        EXPECT_TRUE(bytes == firstBytes || bytes == secondBytes)
            << "round " << round << ": " << bytes.size() << " bytes";
    }
}

} // namespace
} // namespace kvx
