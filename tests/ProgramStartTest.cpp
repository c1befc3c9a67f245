// The program as a user starts it: a process of its own on the offscreen
// platform, with a language chosen before, so that it opens the rubric grid.

#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kvx {
namespace {

using namespace std::chrono_literals;

std::string ReadProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The main thread waits in poll() for the next event: the start is over and the
// first screen has been drawn.
bool IsWaitingForEvents(pid_t pid) {
    long number = -1;
    std::istringstream(ReadProcFile(pid, "syscall")) >> number;
    return number == SYS_poll || number == SYS_ppoll;
}

// The paths of the shared objects mapped into the process, once its event loop
// has sat idle through several looks; nothing when it never gets there.
std::optional<std::vector<std::string>> SharedObjectsOnceIdle(pid_t pid) {
    int idleLooks = 0;
    for (auto waited = 0ms; waited < 30s && idleLooks < 5; waited += 100ms) {
        std::this_thread::sleep_for(100ms);
        idleLooks = IsWaitingForEvents(pid) ? idleLooks + 1 : 0;
    }
    if (idleLooks < 5)
        return std::nullopt;
    std::vector<std::string> objects;
    std::istringstream maps(ReadProcFile(pid, "maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            objects.push_back(line.substr(path));
    }
    return objects;
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry hive(CurrentUserHiveFile());
        SettingsStore settings(hive);
        ASSERT_TRUE(settings.Write(stored::LanguageModule(), u"english.so"));
    }

    void TearDown() override {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    pid_t Start() {
        const std::string program = KVX_PROGRAM_DIR "KVX Divaderar";
        std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        return pid_;
    }

    pid_t pid_ = 0;
};

// The first screen is drawn from pictures rendered when the program was built:
// a start that maps Qt Svg or an image-format plugin (which asking Qt to guess a
// picture's format does) pays for a dozen more libraries than it uses.
TEST_F(ProgramStartTest, MapsNoSvgModuleAndNoImagePluginUntilTheGridIsShown) {
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    const auto objects = SharedObjectsOnceIdle(pid);
    ASSERT_TRUE(objects) << "the program never waited for events";

    bool languageMapped = false;
    for (const std::string& object : *objects) {
        SCOPED_TRACE(object);
        languageMapped = languageMapped || object.ends_with("/english.so");
        EXPECT_EQ(object.find("Qt6Svg"), std::string::npos);
        EXPECT_EQ(object.find("/imageformats/"), std::string::npos);
        EXPECT_EQ(object.find("/iconengines/"), std::string::npos);
        EXPECT_EQ(object.find("/modules/pictures.so"), std::string::npos);
    }
    EXPECT_TRUE(languageMapped) << "the start did not reach the rubric grid";
}

} // namespace
} // namespace kvx
