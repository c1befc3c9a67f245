#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A definitions file of the given number of lines, typical ones spread over
// every rubric with a comment now and then, written once per size.
std::filesystem::path GeneratedFile(int lines) {
    const auto file =
        std::filesystem::temp_directory_path() /
        ("kvx-bench-" + std::to_string(::getpid()) + "-" + std::to_string(lines) + ".dat");
    if (std::filesystem::exists(file))
        return file;
    std::u16string text;
    for (int line = 0; line < lines; ++line) {
        if (line % 50 == 0) {
            text += u"* a comment line about the next units\r\n";
            continue;
        }
        const std::string number = std::to_string(line);
        text += kvx::RubricCode[line % kvx::kRubricCount];
        text += u";Unit number ";
        text += std::u16string(number.begin(), number.end());
        text += u";$/0.3048*12.5;$*0.3048/12.5;";
        text += char16_t(u'0' + line % 3);
        text += u"\r\n";
    }
    std::ofstream out(file, std::ios::binary);
    for (const char16_t unit : text) {
        out.put(static_cast<char>(unit & 0xFF));
        out.put(static_cast<char>(unit >> 8));
    }
    return file;
}

// Into a new catalogue, as at the program's start.
void BM_ParseDefinitionsFile(benchmark::State& state) {
    const auto file = GeneratedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kvx::UnitCatalogue catalogue;
        benchmark::DoNotOptimize(kvx::ParseDefinitionsFile(catalogue, file));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ParseDefinitionsFile)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// Into a cleared catalogue, as a rebuild does: the unit lists keep their memory.
void BM_ParseDefinitionsFileAgain(benchmark::State& state) {
    const auto file = GeneratedFile(static_cast<int>(state.range(0)));
    kvx::UnitCatalogue catalogue;
    for (auto _ : state) {
        for (kvx::Rubric& rubric : catalogue.Rubrics())
            rubric.Clear();
        benchmark::DoNotOptimize(kvx::ParseDefinitionsFile(catalogue, file));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ParseDefinitionsFileAgain)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
