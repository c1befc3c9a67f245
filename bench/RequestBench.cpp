// No input holds a request up: a word that names no unit costs its lookup and
// near matches over the whole English catalogue, however long it is.
//
// In process: the lookup of a pair of words by UnitNames, for a known pair, an
// unknown word of 40 letters and one of 64 KiB (the longest line or argument),
// each with the message and its near matches that kvx prints.
// As whole processes: kvx reading a stream of 100,000 lines of everyday requests,
// and one of 100,000 lines "1 <40 random letters> m", each line an error written
// to standard error (sent to /dev/null here).

#include "catalogue/UnitCatalogue.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "session/UnitNames.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 100'000;

const kvx::UnitNames* gNames = nullptr;

std::u16string RandomLetters(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter(0, 25);
    std::u16string word;
    for (size_t i = 0; i < count; ++i)
        word.push_back(static_cast<char16_t>(u'a' + letter(random)));
    return word;
}

void BM_ResolvePair(benchmark::State& state, std::u16string from, std::u16string to) {
    for (auto _ : state) {
        const std::array<std::u16string_view, 2> words = {from, to};
        const kvx::UnitsFound found = gNames->ResolveTogether(words);
        benchmark::DoNotOptimize(found.error.data());
    }
}

const fs::path& Home() {
    static const fs::path home = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("kvx-request-bench-" + std::to_string(::getpid()));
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

fs::path StreamFile(bool junk) {
    const fs::path file = Home() / (junk ? "junk-lines.txt" : "valid-lines.txt");
    if (fs::exists(file))
        return file;
    static constexpr const char* kValid[] = {"%d ft m", "%dlb to kg", "%d mi in km", "%d h min",
                                             "%d feet 3 inches cm"};
    std::ofstream out(file);
    for (int i = 0; i < kLines; ++i) {
        if (junk) {
            std::u16string letters = RandomLetters(40, static_cast<unsigned>(i));
            out << "1 " << std::string(letters.begin(), letters.end()) << " m\n";
            continue;
        }
        char line[64];
        std::snprintf(line, sizeof line, kValid[i % 5], i % 1000);
        out << line << '\n';
    }
    return file;
}

// kvx with the stream as its standard input, output and errors to /dev/null; the
// processor time it took, or a negative value when it did not run.
double RunKvx(const fs::path& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = KVX_PROGRAM_DIR "kvx";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // A junk line is an error: the stream ends with status 1, and that is all.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_KvxStream(benchmark::State& state, bool junk) {
    const fs::path input = StreamFile(junk);
    for (auto _ : state) {
        const double seconds = RunKvx(input);
        if (seconds < 0) {
            state.SkipWithError("kvx did not run");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["lines"] = kLines;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto module = kvx::LoadLanguageModuleFile(KVX_PROGRAM_DIR "english.so");
    if (!module) {
        std::fprintf(stderr, "build the English module first (kvx_language_english)\n");
        return 1;
    }
    kvx::Language().Adopt(std::move(module));
    const fs::path store = Home() / "store";
    {
        kvx::Registry hive(store);
        kvx::SettingsStore settings(hive);
        kvx::UnitCatalogue catalogue;
        kvx::BuildCatalogue(
            catalogue,
            {[](uint16_t id) { return kvx::Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
            settings);
        const kvx::UnitNames names(catalogue);
        gNames = &names;
        benchmark::RegisterBenchmark("BM_ResolvePair/ft_m", BM_ResolvePair, u"ft", u"m")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ResolvePair/feet_m", BM_ResolvePair, u"feet", u"m")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ResolvePair/unknown40_m", BM_ResolvePair,
                                     RandomLetters(40, 1), u"m")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ResolvePair/unknown64KiB_m", BM_ResolvePair,
                                     RandomLetters(1 << 16, 2), u"m")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_KvxStream/valid_100k", BM_KvxStream, false)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_KvxStream/junk_100k", BM_KvxStream, true)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Home(), ignored);
    return 0;
}
