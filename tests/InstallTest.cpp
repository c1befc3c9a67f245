// Runs `cmake --install` of this build into temporary prefixes and looks at what
// it laid out.

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace kvx {
namespace {

const std::filesystem::path kBuildFolder = KVX_BUILD_DIR;
const std::filesystem::path kBuildProgramFolder = KVX_PROGRAM_DIR;
const std::string kAppId = "org.tervaluna.KvxDivaderar";

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(ch);
    }
    return quoted + "'";
}

// Installs this build into the prefix; true when the installation succeeded.
bool Install(const std::filesystem::path& prefix) {
    const std::string command =
        ShellQuoted(KVX_CMAKE_COMMAND) + " --install " + ShellQuoted(kBuildFolder.string()) +
        " --prefix " + ShellQuoted(prefix.string()) + " > " +
        ShellQuoted((prefix.parent_path() / "install.log").string()) + " 2>&1";
    return std::system(command.c_str()) == 0;
}

std::set<std::u16string> FilesMatching(const std::filesystem::path& folder,
                                       std::u16string_view pattern) {
    const auto names = FindFiles(folder, pattern);
    return {names.begin(), names.end()};
}

// The size that a PNG file's header gives, {0, 0} for any other file.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::string_view(reinterpret_cast<char*>(header + 1), 3) != "PNG")
        return {0, 0};
    const auto big = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 |
               uint32_t(header[at + 2]) << 8 | uint32_t(header[at + 3]);
    };
    return {big(16), big(20)};
}

std::string DesktopEntryLine(const std::filesystem::path& entry, std::string_view key) {
    std::ifstream in(entry);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=')
            return line.substr(key.size() + 1);
    return {};
}

TEST(Install, LaysOutAWritableProgramFolderWithEveryLanguageAndTheFirstStartMarker) {
    test::TempFolder root;
    // Characters that the desktop entry must escape, and blanks. (CMake can't
    // install below a name with a backslash.)
    const std::filesystem::path prefix = root / "my \"apps\" $HOME `x` 100%";
    ASSERT_TRUE(Install(prefix)) << "see " << (root / "install.log");

    const std::filesystem::path folder = prefix / "lib/kvx-divaderar";
    const std::filesystem::path program = folder / "KVX Divaderar";
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    EXPECT_EQ(::access(folder.c_str(), W_OK), 0);
    const auto modules = FilesMatching(folder, u"*.so");
    EXPECT_GE(modules.size(), 3u);
    EXPECT_EQ(modules, FilesMatching(kBuildProgramFolder, u"*.so"));
    const auto definitions = FilesMatching(folder, u"*.dat");
    EXPECT_EQ(definitions.size(), modules.size());
    EXPECT_EQ(definitions, FilesMatching(kBuildProgramFolder, u"*.dat"));
    // One symbols file serves every language's definitions file.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "unit-symbols.tsv"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Help"));
    EXPECT_EQ(Registry(LocalMachineHiveFile(folder))
                  .ReadInt(u"Software\\Tervaluna\\KVX Divaderar", u"NewInstall"),
              1);

    EXPECT_TRUE(std::filesystem::equivalent(prefix / "bin/kvx-divaderar", program));
    EXPECT_TRUE(std::filesystem::equivalent(prefix / "bin/kvx", folder / "kvx"));
    EXPECT_TRUE(std::filesystem::exists(prefix / "share/man/man1/kvx.1.gz"));
    EXPECT_TRUE(std::filesystem::exists(prefix / "share/man/man1/kvx-divaderar.1.gz"));

    // Another prefix than ~/.local keeps its desktop entry to itself.
    const std::filesystem::path share = prefix / "share";
    const std::filesystem::path entry = share / "applications" / (kAppId + ".desktop");
    EXPECT_EQ(
        DesktopEntryLine(entry, "Exec"),
        "\"" + root.Path().string() +
            "/my \\\\\"apps\\\\\" \\\\$HOME \\\\`x\\\\` 100%%/lib/kvx-divaderar/KVX Divaderar\"");
    EXPECT_EQ(DesktopEntryLine(entry, "Icon"), kAppId);
    EXPECT_EQ(DesktopEntryLine(entry, "Type"), "Application");
    EXPECT_EQ(DesktopEntryLine(entry, "GenericName[fr]"), "Convertisseur d'unités");
    EXPECT_FALSE(std::filesystem::exists(std::getenv("XDG_DATA_HOME") +
                                         ("/applications/" + kAppId + ".desktop")));

    // The desktop's search: the bus starts the service of this program folder.
    EXPECT_EQ(
        DesktopEntryLine(share / "dbus-1/services" / (kAppId + ".SearchProvider.service"), "Exec"),
        "\"" + root.Path().string() +
            "/my \\\"apps\\\" \\$HOME \\`x\\` 100%/lib/kvx-divaderar/kvx-search-provider\"");
    EXPECT_EQ(::access((folder / "kvx-search-provider").c_str(), X_OK), 0);
    EXPECT_EQ(
        DesktopEntryLine(share / "gnome-shell/search-providers" / (kAppId + ".search-provider.ini"),
                         "BusName"),
        kAppId + ".SearchProvider");
    // The results show their rubric's picture by its themed name.
    EXPECT_TRUE(
        std::filesystem::exists(share / "icons/hicolor/scalable/apps" / (kAppId + "-len.svg")));
    EXPECT_EQ(DesktopEntryLine(share / "krunner/dbusplugins" / (kAppId + ".desktop"),
                               "X-Plasma-DBusRunner-Service"),
              kAppId + ".SearchProvider");

    // The metainfo names the entry it describes.
    std::ifstream metainfo(share / "metainfo" / (kAppId + ".metainfo.xml"));
    const std::string xml((std::istreambuf_iterator<char>(metainfo)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    // Each size rendered at its size, beside the SVG.
    EXPECT_TRUE(std::filesystem::exists(share / "icons/hicolor/scalable/apps" / (kAppId + ".svg")));
    for (const uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(share / "icons/hicolor" / sizeFolder / "apps" / (kAppId + ".png")),
                  std::make_pair(size, size))
            << sizeFolder;
    }
}

TEST(Install, InstallingAgainBringsBackEveryLanguageAndMarksTheFirstStartAgain) {
    test::TempFolder root;
    const std::filesystem::path prefix = root / "prefix";
    const std::filesystem::path folder = prefix / "lib/kvx-divaderar";
    ASSERT_TRUE(Install(prefix));
    // What a first start leaves: one language, no marker.
    const auto modules = FilesMatching(folder, u"*.so");
    for (const std::u16string& name : modules)
        if (name != u"english.so")
            std::filesystem::remove(folder / PathFromText(name));
    Registry(LocalMachineHiveFile(folder))
        .DeleteValue(u"Software\\Tervaluna\\KVX Divaderar", u"NewInstall");

    ASSERT_TRUE(Install(prefix));

    EXPECT_EQ(FilesMatching(folder, u"*.so"), modules);
    EXPECT_EQ(Registry(LocalMachineHiveFile(folder))
                  .ReadInt(u"Software\\Tervaluna\\KVX Divaderar", u"NewInstall"),
              1);
}

TEST(Install, ThePerUserPrefixPutsTheMenuEntryAndIconIntoTheUsersDataFolder) {
    // The test's home is a fresh folder: its ~/.local is the per-user prefix.
    const std::filesystem::path home = std::getenv("HOME");
    const std::filesystem::path data = home / "data";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // What an installation before 1.10 left, and an entry of another program.
    for (const char* file :
         {"applications/kvx-divaderar.desktop", "icons/hicolor/scalable/apps/kvx-divaderar.svg",
          "applications/other.desktop"}) {
        std::filesystem::create_directories((data / file).parent_path());
        std::ofstream(data / file) << "old\n";
    }
    ASSERT_TRUE(Install(home / ".local"));

    EXPECT_FALSE(std::filesystem::exists(data / "applications/kvx-divaderar.desktop"));
    EXPECT_FALSE(std::filesystem::exists(data / "icons/hicolor/scalable/apps/kvx-divaderar.svg"));
    EXPECT_TRUE(std::filesystem::exists(data / "applications/other.desktop"));
    const std::filesystem::path entry = data / "applications" / (kAppId + ".desktop");
    EXPECT_EQ(DesktopEntryLine(entry, "Exec"),
              "\"" + home.string() + "/.local/lib/kvx-divaderar/KVX Divaderar\"");
    // kvx runs through its link in bin/ and completes unit names from the catalogue
    // of the installed program folder.
    const std::filesystem::path completion = data / "bash-completion/completions/kvx";
    ASSERT_TRUE(std::filesystem::exists(completion));
    const std::filesystem::path out = home / "completion.txt";
    const std::string command =
        "PATH=" + ShellQuoted((home / ".local/bin").string()) + ":\"$PATH\" bash -c " +
        ShellQuoted("source " + ShellQuoted(completion.string()) +
                    "; COMP_WORDS=(kvx 12 'us survey f'); COMP_CWORD=2; _kvx; printf '%s\\n' "
                    "\"${COMPREPLY[@]}\"; kvx 12 Foot Metre") +
        " > " + ShellQuoted(out.string()) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream lines(out);
    std::string all((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "US survey foot\n3.6576\n");

    // The dock matches the running window to the entry by its window class, which
    // is the application's name, and shows the entry's icon for it.
    EXPECT_EQ(DesktopEntryLine(entry, "StartupWMClass"), "KVX Divaderar");
    EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor/scalable/apps" / (kAppId + ".svg")));
    EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor/48x48/apps" / (kAppId + ".png")));
    EXPECT_TRUE(std::filesystem::exists(data / "metainfo" / (kAppId + ".metainfo.xml")));
}

} // namespace
} // namespace kvx
