#include "language/LanguageModule.h"
#include "platform/Text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace kvx {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// Each language's help page lies in the program folder's Help/ under the name
// that the language's text 2 gives, where the program opens it, and has the
// section the custom units editor opens, with every link inside the page leading
// to a section of it and every file it names beside it.
TEST(HelpPagesTest, EachLanguageHasItsPageUnderItsNameWithTheSectionsItsLinksReach) {
    for (const char* moduleFile : {"english.so", "french.so", "german.so", "spanish.so",
                                   "italian.so", "dutch.so", "portuguese.so"}) {
        auto module = LoadLanguageModuleFile(std::string(KVX_PROGRAM_DIR) + moduleFile);
        ASSERT_NE(module, nullptr) << moduleFile;
        LanguageModule language;
        language.Adopt(std::move(module));
        const std::u16string name = language.GetText(2);
        ASSERT_FALSE(name.empty()) << moduleFile;

        const fs::path page = fs::path(KVX_PROGRAM_DIR) / "Help" / ToUtf8(name);
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string html = ReadText(page);
        EXPECT_TRUE(FromUtf8Strictly(html).has_value()) << page << " is not UTF-8";
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << page;

        const std::set<std::string> ids = Matches(html, std::regex(R"re(\bid="([^"]+)")re"));
        EXPECT_TRUE(ids.contains("EditCustomUnits")) << page;
        for (const std::string& target : Matches(html, std::regex(R"re(href="#([^"]+)")re")))
            EXPECT_TRUE(ids.contains(target)) << page << ": #" << target;
        for (const char* code : {"CNY", "LEN", "TMP", "LUX", "CON", "CUS"})
            EXPECT_NE(html.find(std::string("<td>") + code + "</td>"), std::string::npos)
                << page << ": " << code;
        EXPECT_NE(html.find("KVX Divaderar Custom.dat"), std::string::npos) << page;
        EXPECT_EQ(html.find("src=\"http"), std::string::npos) << page << " must be self-contained";
        // The shared stylesheet, and any other file the page names, lies beside it.
        const auto files = Matches(html, std::regex(R"re((?:href|src)="([^"#:]+)")re"));
        EXPECT_TRUE(files.contains("help.css")) << page;
        for (const std::string& file : files)
            EXPECT_TRUE(fs::is_regular_file(page.parent_path() / file)) << page << ": " << file;
        EXPECT_TRUE(html.ends_with("</html>\n")) << page;
    }
}

} // namespace
} // namespace kvx
