#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test process gets a home of its own, so that nothing a test does can
// reach the real ~/.config, ~/.cache or ~/Documents, and tests run in parallel
// share no files.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    kvx::test::TempFolder home;
    const auto set = [&](const char* name, const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        ::setenv(name, path.c_str(), 1);
    };
    set("HOME", home.Path());
    set("XDG_CONFIG_HOME", home / ".config");
    set("XDG_CACHE_HOME", home / ".cache");
    set("XDG_DATA_HOME", home / ".local/share");
    ::setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    kvx::test::InstallUnexpectedDialogGuards();
    return RUN_ALL_TESTS();
}
