// Every #include of the program's sources follows the layer order: a folder may
// include its own headers and those of folders of a lower layer, never a folder
// of its own layer or above. The order is written here once.

#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders under src/ and their layer, from the bottom up. "" is src/ itself
// (the program's main).
const std::map<std::string, int> kLayers{
    {"platform", 0}, {"resources", 1}, {"catalogue", 1},  {"toolkit", 2},    {"settings", 2},
    {"language", 3}, {"history", 3},   {"conversion", 4}, {"currencies", 4}, {"custom", 4},
    {"dialogs", 4},  {"session", 5},   {"cli", 6},        {"app", 6},        {"search", 6},
    {"demo", 7},     {"", 7},
};

struct Violation {
    std::string file;
    std::string include;
};

std::string FolderOf(const fs::path& relative) {
    return relative.parent_path().generic_string();
}

// The includes of one file that reach a folder it may not include, or an unknown one.
void CheckFile(const fs::path& root, const fs::path& file, std::vector<Violation>& found) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    const fs::path relative = fs::relative(file, root);
    const std::string own = FolderOf(relative);
    const auto ownLayer = kLayers.find(own);
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, match, kInclude))
            continue;
        const std::string target = FolderOf(fs::path(match[1].str()));
        if (target == own)
            continue;
        const auto targetLayer = kLayers.find(target);
        if (ownLayer == kLayers.end() || targetLayer == kLayers.end() ||
            targetLayer->second >= ownLayer->second)
            found.push_back({relative.generic_string(), match[1].str()});
    }
}

std::vector<Violation> FindLayerViolations(const fs::path& root) {
    std::vector<Violation> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp"))
            CheckFile(root, path, found);
    }
    return found;
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(LayerOrderTest, ProgramSourcesFollowTheLayerOrder) {
    for (const Violation& violation : FindLayerViolations(KVX_SOURCE_DIR))
        ADD_FAILURE() << violation.file << " includes \"" << violation.include << "\"";
}

TEST(LayerOrderTest, FindsIncludesUpwardsSidewaysAndIntoUnknownFolders) {
    kvx::test::TempFolder src;
    WriteFile(src / "settings/Store.cpp",
              "#include \"settings/Store.h\"\n#include \"platform/Registry.h\"\n"
              "#include <vector>\n#include \"app/CRubricsDlg.h\"\n");
    WriteFile(src / "dialogs/A.cpp", "#  include \"conversion/CConvertDlg.h\"\n");
    WriteFile(src / "stray/B.h", "#include \"platform/Text.h\"\n");
    WriteFile(src / "toolkit/C.h", "#include \"platform/Files.h\"\n");

    std::vector<std::string> seen;
    for (const Violation& violation : FindLayerViolations(src.Path()))
        seen.push_back(violation.file + " -> " + violation.include);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"dialogs/A.cpp -> conversion/CConvertDlg.h",
                                              "settings/Store.cpp -> app/CRubricsDlg.h",
                                              "stray/B.h -> platform/Text.h"}));
}

} // namespace
