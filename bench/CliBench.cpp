// kvx as whole processes, beside the classic tool `units` (Debian package units,
// installed for the benchmark only): one conversion per process, and a stream of
// 1,000,000 lines through standard input, each for kvx by names and by symbols.
// Each iteration starts the process and waits for it; the peak resident memory of
// the process comes from wait4().
//
// kvx runs from the build's program folder with the English language chosen, as
// after a first start, and with a settings store of its own.

#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kStreamLines = 1'000'000;

const fs::path& Home() {
    static const fs::path home = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("kvx-cli-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Documents");
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
        kvx::Registry hive(kvx::CurrentUserHiveFile());
        kvx::SettingsStore(hive).WriteString(u"Settings", u"LanguageDLLName", u"english.so");
        return folder;
    }();
    return home;
}

enum class Input { KvxNames, KvxSymbols, Units };

// The same conversions for both tools, cycling through five rubrics. kvx reads
// them either as names in three TAB-separated fields or as what people type,
// symbols in the request's different forms: spaced, a number glued to the unit,
// a connecting word, and a symbol outside ASCII.
fs::path StreamFile(Input input) {
    const char* const names[] = {"kvx-lines.txt", "kvx-symbol-lines.txt", "units-lines.txt"};
    const fs::path file = Home() / names[static_cast<int>(input)];
    if (fs::exists(file))
        return file;
    struct Pair {
        const char* kvxFrom;
        const char* kvxTo;
        const char* unitsFrom;
        const char* unitsTo;
        const char* symbolsLine; // the value goes where "%s" is
    };
    const Pair pairs[] = {
        {"Foot", "Metre", "ft", "m", "%s ft m"},
        {"Pound", "Kilogram", "lb", "kg", "%slb to kg"},
        {"Mile", "Kilometre", "mile", "km", "%s mi in km"},
        {"Hour", "Minute", "hour", "minute", "%s h min"},
        {"Square foot", "Square metre", "ft^2", "m^2", "%s ft\u00B2 m\u00B2"},
    };
    std::ofstream out(file);
    for (int i = 0; i < kStreamLines; ++i) {
        const Pair& pair = pairs[i % 5];
        const std::string value = std::to_string(i % 1000) + "." + std::to_string(i % 7);
        switch (input) {
        case Input::Units:
            out << value << ' ' << pair.unitsFrom << '\n' << pair.unitsTo << '\n';
            break;
        case Input::KvxNames:
            out << value << '\t' << pair.kvxFrom << '\t' << pair.kvxTo << '\n';
            break;
        case Input::KvxSymbols: {
            const std::string_view line = pair.symbolsLine;
            const size_t at = line.find("%s");
            out << line.substr(0, at) << value << line.substr(at + 2) << '\n';
            break;
        }
        }
    }
    return file;
}

std::string FindUnits() {
    for (const char* candidate : {"/usr/bin/units", "/usr/local/bin/units"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

struct Usage {
    double cpuSeconds = 0;
    long peakKiB = 0;
};

// Runs the command with standard input from `input` (or /dev/null) and output to
// /dev/null; false when it failed. The peak memory that wait4() reports for a
// process started by a larger one is the larger one's (Linux keeps the peak
// across exec), so it is asked of GNU time, which is small, when it is there.
bool RunProcess(const std::vector<std::string>& command, const fs::path& input, Usage& used,
                bool measurePeak = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = command;
    const fs::path peakFile = Home() / "peak.txt";
    if (measurePeak)
        words.insert(words.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()});
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    used.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (measurePeak)
        std::ifstream(peakFile) >> used.peakKiB;
    return true;
}

void RunAndCount(benchmark::State& state, const std::vector<std::string>& command,
                 const fs::path& input, int conversions) {
    double cpu = 0;
    for (auto _ : state) {
        Usage used;
        if (!RunProcess(command, input, used)) {
            state.SkipWithError("the command failed");
            return;
        }
        cpu += used.cpuSeconds;
    }
    state.SetItemsProcessed(state.iterations() * conversions);
    // The process's own processor time: what a loaded machine doesn't distort.
    state.counters["process_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["per_cpu_second"] =
        cpu > 0 ? static_cast<double>(state.iterations()) * conversions / cpu : 0;
    // The median of five runs' peaks.
    std::vector<long> peaks;
    for (int run = 0; run < 5 && ::access("/usr/bin/time", X_OK) == 0; ++run) {
        Usage peak;
        if (RunProcess(command, input, peak, true))
            peaks.push_back(peak.peakKiB);
    }
    if (!peaks.empty()) {
        std::sort(peaks.begin(), peaks.end());
        state.counters["peak_rss_KiB"] = static_cast<double>(peaks[peaks.size() / 2]);
    }
}

void BM_OneConversion_kvx(benchmark::State& state) {
    Home();
    RunAndCount(state, {KVX_PROGRAM_DIR "kvx", "12", "Foot", "Metre"}, {}, 1);
}
BENCHMARK(BM_OneConversion_kvx)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OneConversion_kvx_symbols(benchmark::State& state) {
    Home();
    RunAndCount(state, {KVX_PROGRAM_DIR "kvx", "12", "ft", "m"}, {}, 1);
}
BENCHMARK(BM_OneConversion_kvx_symbols)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OneConversion_units(benchmark::State& state) {
    const std::string units = FindUnits();
    if (units.empty()) {
        state.SkipWithError("units is not installed (apt-get install units)");
        return;
    }
    RunAndCount(state, {units, "-t", "12 ft", "m"}, {}, 1);
}
BENCHMARK(BM_OneConversion_units)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Stream_kvx(benchmark::State& state) {
    const fs::path input = StreamFile(Input::KvxNames);
    RunAndCount(state, {KVX_PROGRAM_DIR "kvx"}, input, kStreamLines);
}
BENCHMARK(BM_Stream_kvx)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Stream_kvx_symbols(benchmark::State& state) {
    const fs::path input = StreamFile(Input::KvxSymbols);
    RunAndCount(state, {KVX_PROGRAM_DIR "kvx"}, input, kStreamLines);
}
BENCHMARK(BM_Stream_kvx_symbols)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Stream_units(benchmark::State& state) {
    const std::string units = FindUnits();
    if (units.empty()) {
        state.SkipWithError("units is not installed (apt-get install units)");
        return;
    }
    const fs::path input = StreamFile(Input::Units);
    RunAndCount(state, {units, "-t", "--quiet"}, input, kStreamLines);
}
BENCHMARK(BM_Stream_units)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Home(), ignored);
    return 0;
}
