#include "platform/Files.h"

#include "platform/Text.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

using test::Utf16Bytes;

// Sets an environment variable (or removes it, for nullptr) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::u16string> ReadAllLines(const fs::path& file, size_t maxUnits) {
    Utf16LineReader reader(file);
    std::vector<std::u16string> lines;
    std::u16string line = u"stale";
    while (reader.ReadLine(line, maxUnits))
        lines.push_back(line);
    EXPECT_TRUE(line.empty()) << "end of file leaves no text behind";
    return lines;
}

TEST(Utf16LineReaderTest, SplitsAfterEachLineFeedAndAtTheLimit) {
    const std::u16string longLine = std::u16string(299, u'x') + u"\n";
    struct Case {
        const char* name;
        std::string bytes;
        size_t maxUnits;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"line longer than the limit",
         Utf16Bytes(longLine + u"next\n"),
         255,
         {longLine.substr(0, 255), longLine.substr(255), u"next\n"}},
        {"CR stays with its line",
         Utf16Bytes(u"LEN;Meter\r\nTMP;Kelvin\r\n"),
         255,
         {u"LEN;Meter\r\n", u"TMP;Kelvin\r\n"}},
        {"last line without line feed", Utf16Bytes(u"a\nbc"), 255, {u"a\n", u"bc"}},
        {"empty lines", Utf16Bytes(u"\n\n"), 255, {u"\n", u"\n"}},
        {"units are little-endian", Utf16Bytes(u"é€\U0001D11E\n"), 255, {u"é€\U0001D11E\n"}},
        // U+010A has 0x0A as its low byte and is no line feed.
        {"a unit whose low byte is 0x0A", Utf16Bytes(u"a\u010Ab\n"), 255, {u"a\u010Ab\n"}},
        {"odd trailing byte is dropped", Utf16Bytes(u"ab\n") + "A", 255, {u"ab\n"}},
        {"odd byte alone", "A", 255, {}},
        {"empty file", "", 255, {}},
        {"limit of one", Utf16Bytes(u"ab\n"), 1, {u"a", u"b", u"\n"}},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = temp / "lines.dat";
        WriteBytes(file, c.bytes);
        EXPECT_EQ(ReadAllLines(file, c.maxUnits), c.lines);
    }
}

TEST(Utf16LineReaderTest, MissingFileIsNotOpenAndReadsNothing) {
    TempFolder temp;
    Utf16LineReader reader(temp / "missing.dat");
    EXPECT_FALSE(reader.IsOpen());
    std::u16string line;
    EXPECT_FALSE(reader.ReadLine(line, 255));
}

TEST(FindFilesTest, MatchesWildcardsWithoutRegardToAsciiCase) {
    TempFolder temp;
    for (const char* name : {"french.SO", "English.so", "German.so.bak", "x1.dat", "x12.dat", ".so",
                             "Élan.so", "élan.txt"})
        WriteBytes(temp / name, "");
    fs::create_directories(temp / "Help.so");                   // folders never match
    fs::create_symlink(temp / "nowhere", temp / "dangling.so"); // nor links to nothing

    using Names = std::vector<std::u16string>;
    const std::pair<std::u16string, Names> cases[] = {
        // Sorted without regard to case: English before french.
        {u"*.so", {u".so", u"English.so", u"french.SO", u"Élan.so"}},
        {u"*.SO", {u".so", u"English.so", u"french.SO", u"Élan.so"}},
        {u"ENGLISH.SO", {u"English.so"}},
        {u"x?.dat", {u"x1.dat"}},
        {u"x*.dat", {u"x1.dat", u"x12.dat"}},
        {u"*.so*", {u".so", u"English.so", u"french.SO", u"German.so.bak", u"Élan.so"}},
        {u"*so.b?k", {u"German.so.bak"}},
        {u"?lan.*", {u"Élan.so", u"élan.txt"}},
        {u"ÉLAN.TXT", {}}, // É and é differ: only ASCII letters are folded
        {u"x?", {}},
        {u"", {}},
    };
    for (const auto& [pattern, names] : cases)
        EXPECT_EQ(FindFiles(temp.Path(), pattern), names) << ToUtf8(pattern);
    EXPECT_TRUE(FindFiles(temp / "missing", u"*").empty());
}

TEST(FilesTest, DeleteFileRemovesOnlyFiles) {
    TempFolder temp;
    WriteBytes(temp / "german.so", "x");
    fs::create_directories(temp / "Help");
    EXPECT_TRUE(DeleteFile(temp / "german.so"));
    EXPECT_FALSE(fs::exists(temp / "german.so"));
    EXPECT_FALSE(DeleteFile(temp / "german.so"));
    EXPECT_FALSE(DeleteFile(temp / "Help"));
    EXPECT_TRUE(fs::is_directory(temp / "Help"));
}

TEST(FilesTest, ProgramFolderHoldsTheRunningProgram) {
    const fs::path folder = ProgramFolderOfRunningProgram();
    EXPECT_TRUE(folder.native().ends_with('/'));
    EXPECT_TRUE(fs::is_regular_file(folder / program_invocation_short_name)) << folder;
}

TEST(FilesTest, UserDocumentsFolderFollowsTheUserDirsFile) {
    TempFolder home;
    ScopedEnv homeVariable("HOME", home.Path().c_str());
    ScopedEnv configVariable("XDG_CONFIG_HOME", nullptr);
    ScopedEnv documentsVariable("XDG_DOCUMENTS_DIR", nullptr);
    fs::create_directories(home / ".config");
    const fs::path dirsFile = home / ".config/user-dirs.dirs";

    const std::pair<const char*, fs::path> cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home / "Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/data/My Documents\"\n", "/data/My Documents"},
        {"  XDG_DOCUMENTS_DIR = \"$HOME/Say \\\"Hi\\\"\"  # quoted\n", home / "Say \"Hi\""},
        {"XDG_DOCUMENTS_DIR=$HOME/Plain\n", home / "Plain"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home.Path()}, // switched off: the home itself
        {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"relative/path\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIRECTORY=\"$HOME/Other\"\n", home / "Documents"},
        {"", home / "Documents"},
    };
    for (const auto& [content, expected] : cases) {
        WriteBytes(dirsFile, content);
        EXPECT_EQ(UserDocumentsFolder(), expected) << content;
    }

    fs::remove(dirsFile);
    EXPECT_EQ(UserDocumentsFolder(), home / "Documents");
    EXPECT_FALSE(fs::exists(home / "Documents")) << "never created";

    {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", "/from/the/environment");
        WriteBytes(dirsFile, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        EXPECT_EQ(UserDocumentsFolder(), fs::path("/from/the/environment"));
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", (home / "elsewhere").c_str());
        fs::create_directories(home / "elsewhere");
        WriteBytes(home / "elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Moved\"\n");
        EXPECT_EQ(UserDocumentsFolder(), home / "Moved");
    }
}

TEST(FilesTest, ConfigAndCacheFoldersFollowTheXdgVariables) {
    ScopedEnv home("HOME", "/home/anna");
    struct Case {
        const char* config;
        const char* cache;
        const char* expectedConfig;
        const char* expectedCache;
    };
    const Case cases[] = {
        {"/cfg", "/tmp/cache", "/cfg/KVX Divaderar/", "/tmp/cache/KVX Divaderar/"},
        {nullptr, nullptr, "/home/anna/.config/KVX Divaderar/", "/home/anna/.cache/KVX Divaderar/"},
        {"", "", "/home/anna/.config/KVX Divaderar/", "/home/anna/.cache/KVX Divaderar/"},
        // Relative values are invalid and ignored.
        {"cfg", "cache", "/home/anna/.config/KVX Divaderar/", "/home/anna/.cache/KVX Divaderar/"},
    };
    for (const auto& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        ScopedEnv cache("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(UserConfigFolder(), fs::path(c.expectedConfig))
            << (c.config ? c.config : "unset");
        EXPECT_EQ(UserCacheFolder(), fs::path(c.expectedCache)) << (c.cache ? c.cache : "unset");
    }
}

TEST(FilesTest, PathsAndTextsConvertBothWays) {
    const std::u16string text = u"/home/anna/Données/KVX Divaderar Custom.dat";
    const fs::path path = PathFromText(text);
    EXPECT_EQ(path.native(), "/home/anna/Donn\xC3\xA9"
                             "es/KVX Divaderar Custom.dat");
    EXPECT_EQ(TextFromPath(path), text);
}

} // namespace
} // namespace kvx
