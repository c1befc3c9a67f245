#include "LanguageSources.h"

#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace langgen {
namespace {

struct Fault {
    const char* content;
    int line; // the line the message must name
    const char* words;
};

std::filesystem::path WriteSource(const kvx::test::TempFolder& folder, std::string_view content) {
    const auto file = folder / "source.txt";
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

void ExpectFaultReported(const SourceError& error, const Fault& fault) {
    EXPECT_NE(error.message.find("source.txt:" + std::to_string(fault.line) + ": "),
              std::string::npos)
        << error.message;
    EXPECT_NE(error.message.find(fault.words), std::string::npos) << error.message;
}

TEST(LanguageTextSources, StopAtTheFirstFaultWithItsLine) {
    const Fault faults[] = {
        {"1\tA\n# note\n1\tB\n", 3, "twice"},
        {"1\tA \\x B\n", 1, "escape"},
        {"1\tends with a backslash\\\n", 1, "escape"},
        {"\n\n70000\tA\n", 3, "65535"},
        {"12 no tab\n", 1, "<TAB>"},
        {"1\tbroken \xC3(\n", 1, "UTF-8"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.content);
        kvx::test::TempFolder folder;
        SourceError error;
        EXPECT_FALSE(ReadTexts(WriteSource(folder, fault.content), error));
        ExpectFaultReported(error, fault);
    }
}

TEST(LanguageTextSources, AcceptWindowsLineEndsAndAByteOrderMark) {
    kvx::test::TempFolder folder;
    SourceError error;
    const auto texts = ReadTexts(WriteSource(folder, "\xEF\xBB\xBF"
                                                     "1\tA\r\n2\t\r\n#\r\n3\tC \\\\ D"),
                                 error);
    ASSERT_TRUE(texts) << error.message;
    EXPECT_EQ(*texts, (TextTable{{1, u"A"}, {2, u""}, {3, u"C \\ D"}}));
}

TEST(LanguageMenuSources, StopAtTheFirstFaultWithItsLine) {
    const Fault faults[] = {
        {"    item 1 A\n", 1, "outside"},
        {"menu 1\nmenu 2\n    item 1 A\n", 1, "without items"},
        {"menu 1\n    popup A\n    item 2 B\n", 2, "without items"},
        {"menu 1\n    popup A\n        item 1 x\n      item 2 y\n", 4, "indentation"},
        {"menu 1\n    item 1 A [bold]\n", 2, "bold"},
        {"menu 1\n    item A\n", 2, "item <id> <text>"},
        {"menu 1\n    item 1\n", 2, "item <id> <text>"},
        {"menu 1\n    entry 1 A\n", 2, "entry"},
        {"menu 1\n    item 1 A\nmenu 1\n    item 1 A\n", 3, "twice"},
        {"  menu 1\n    item 1 A\n", 1, "beginning"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.content);
        kvx::test::TempFolder folder;
        SourceError error;
        EXPECT_FALSE(ReadMenus(WriteSource(folder, fault.content), error));
        ExpectFaultReported(error, fault);
    }
}

} // namespace
} // namespace langgen
