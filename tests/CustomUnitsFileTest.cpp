#include "custom/CustomUnitsFile.h"

#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>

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
    size_t filesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_.path()), {}));
    }

    test::TempFolder folder_;
    fs::path file_ = CustomUnitsFilePath(folder_.path());
};

TEST_F(CustomUnitsFileTest, LiesInTheDocumentsFolderAndHasNoPathWithoutOne) {
    EXPECT_EQ(file_, folder_.path() / "KVX Divaderar Custom.dat");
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

TEST_F(CustomUnitsFileTest, WritesExactlyTheCodeUnitsAndReadsThemBack) {
    const std::u16string text = u"* Mes unités\nCUS;Fuß;$/0.3048;$*0.3048\nCUS;\U0001F600;$;$\n";
    WriteBytes(file_, "old content that is longer than the new one, by far, by far, by far");
    ASSERT_TRUE(WriteCustomUnitsFile(file_, text));
    EXPECT_EQ(ReadBytes(file_), Utf16Bytes(text));
    EXPECT_EQ(ReadCustomUnitsFile(file_)->text, text);
    EXPECT_EQ(filesInFolder(), 1u) << "no temporary file is left behind";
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
    EXPECT_EQ(filesInFolder(), 1u) << "the partial temporary file is removed";

    // A folder that can't exist: its parent is a regular file.
    const fs::path blocked = CustomUnitsFilePath(file_);
    EXPECT_FALSE(WriteCustomUnitsFile(blocked, u"CUS;a;$;$"));
    EXPECT_EQ(ReadBytes(file_), old);
}

} // namespace
} // namespace kvx
