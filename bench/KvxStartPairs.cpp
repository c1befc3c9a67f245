// kvx's start against the C yardstick (ConvertYardstick.c), timed as whole
// processes in alternating turns, so that each round's programs see the same load
// on a shared machine: `kvx 12 ft m` of this build, optionally another kvx (the
// Debian package's, built into a build folder of its own), and the yardstick
// reading the same definitions and symbols files. kvx runs with a settings store
// in which the English language is chosen, as after a user's first start.
//
//   kvx_start_pairs [--rounds N] [--other <kvx>] [ENTRY FROM TO]
//
// Each round runs every program once, the order turning from round to round.
// Prints, per program, the median wall and processor time (user + system, from
// wait4) of a run, and each one's ratio to the yardstick and to this build's kvx.

#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

fs::path PrepareHome() {
    const fs::path folder =
        fs::temp_directory_path() / ("kvx-start-pairs-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Documents");
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
    kvx::Registry hive(kvx::CurrentUserHiveFile());
    kvx::SettingsStore(hive).WriteString(u"Settings", u"LanguageDLLName", u"english.so");
    return folder;
}

double Milliseconds(const timeval& time) {
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

bool RunOnce(Program& program) {
    std::vector<char*> argv;
    for (std::string& arg : program.argv)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    program.wallMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    program.cpuMs.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    std::string other;
    bool keepHome = false;
    std::vector<std::string> request;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--other") && i + 1 < argc)
            other = argv[++i];
        else if (!std::strcmp(argv[i], "--keep-home"))
            keepHome = true;
        else
            request.emplace_back(argv[i]);
    }
    if (request.empty())
        request = {"12", "ft", "m"};
    if (request.size() != 3 || rounds < 1) {
        std::fprintf(stderr, "usage: kvx_start_pairs [--rounds N] [--other <kvx>] "
                             "[--keep-home] [ENTRY FROM TO]\n");
        return 2;
    }
    const fs::path home = PrepareHome();
    const std::string folder = KVX_PROGRAM_DIR;
    std::vector<Program> programs;
    programs.push_back(
        {"C yardstick", {KVX_YARDSTICK, folder, "KVX Divaderar English.dat"}, {}, {}});
    programs.push_back({"kvx", {folder + "/kvx"}, {}, {}});
    if (!other.empty())
        programs.push_back({"other kvx", {fs::absolute(other).string()}, {}, {}});
    for (size_t k = 0; k < programs.size(); ++k)
        programs[k].argv.insert(programs[k].argv.end(), request.begin(), request.end());

    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < programs.size(); ++k) {
            Program& program = programs[(k + static_cast<size_t>(round)) % programs.size()];
            if (!RunOnce(program)) {
                std::fprintf(stderr, "kvx_start_pairs: %s failed\n", program.argv[0].c_str());
                fs::remove_all(home);
                return 1;
            }
        }
    // A profiler's run of kvx (callgrind, perf) needs the same store.
    if (keepHome)
        std::printf("home kept: %s\n", home.c_str());
    else
        fs::remove_all(home);

    const double yardWall = Median(programs[0].wallMs);
    const double yardCpu = Median(programs[0].cpuMs);
    const double kvxWall = Median(programs[1].wallMs);
    const double kvxCpu = Median(programs[1].cpuMs);
    std::printf("%d rounds of `%s %s %s`, medians per run:\n", rounds, request[0].c_str(),
                request[1].c_str(), request[2].c_str());
    for (const Program& program : programs) {
        const double wall = Median(program.wallMs);
        const double cpu = Median(program.cpuMs);
        std::printf("  %-12s wall %6.2f ms (%.2f x yardstick, %.2f x kvx)   "
                    "processor %6.2f ms (%.2f x yardstick, %.2f x kvx)\n",
                    program.label.c_str(), wall, wall / yardWall, wall / kvxWall, cpu,
                    cpu / yardCpu, cpu / kvxCpu);
    }
    return 0;
}
