#include "currencies/RatesUpdate.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A rates file of 1 MiB: every line a distinct code, as a server gone wrong
// might send; the whole of it is one update.
std::string MegabyteOfRateLines() {
    std::string file;
    for (int i = 0; file.size() < (size_t{1} << 20); ++i)
        file += "C" + std::to_string(i) + ";0." + std::to_string(100000 + i) + "\n";
    return file;
}

void BM_StoreMegabyteOfRateLines(benchmark::State& state) {
    const auto lines = kvx::ReadRateLines(MegabyteOfRateLines()).value();
    const auto folder =
        std::filesystem::temp_directory_path() / ("kvx-rates-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        {
            kvx::Registry hive(folder / "user.sqlite");
            kvx::SettingsStore settings(hive);
            state.ResumeTiming();
            benchmark::DoNotOptimize(
                kvx::StoreRates(settings, lines, 1'700'000'000, {"2023-11-14", "ECB"}));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_StoreMegabyteOfRateLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
