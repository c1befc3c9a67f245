// What remembering conversions costs the window, over the whole English
// catalogue with its symbols and a settings store in a file of its own:
//
// - BM_RecordConversion/InStore: one conversion recorded into a history of 50
//   rows and the rows written in one transaction, the whole cost of the store;
// - BM_RecordConversion/Window: the same as the window does it when a conversion
//   screen is left, the rows handed to the writing thread; goal below 1 ms;
// - BM_ListRemembered: the rows of the empty find field found in the catalogue;
// - BM_EmptyFindField: the field opened empty, from the call to the list painted
//   with 20 favourites and 50 recent conversions; goal below 2 ms.

#include "app/CRubricsDlg.h"
#include "app/UnitFindField.h"
#include "catalogue/UnitCatalogue.h"
#include "history/ConversionMemory.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "session/ConversionSession.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QListWidget>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLength = 1;
constexpr size_t kFavourites = 20;

const kvx::UnitCatalogue* gCatalogue = nullptr;
kvx::ConversionMemory* gMemory = nullptr;
kvx::ConversionMemory* gWindowMemory = nullptr;
kvx::UnitFindField* gField = nullptr;
std::u16string gMismatchText;

// A pair of length units for each number, all of them different.
std::pair<int, int> PairNumber(const kvx::Rubric& rubric, int number) {
    const int count = rubric.UnitCount();
    return {number % count, (number / count + 1 + number % count) % count};
}

void FillMemory() {
    const kvx::Rubric& length = (*gCatalogue)[kLength];
    for (int n = 0; n < 60; ++n) {
        const auto [from, to] = PairNumber(length, n);
        gMemory->Record(length, from, to, u"12", u"3.6576", u"2026-12-13");
    }
    for (size_t n = 0; n < kFavourites; ++n) {
        const auto [from, to] = PairNumber(length, 100 + static_cast<int>(n));
        gMemory->ToggleFavourite(length, from, to);
    }
}

void BM_RecordConversion(benchmark::State& state, kvx::ConversionMemory** memory) {
    const kvx::Rubric& length = (*gCatalogue)[kLength];
    int n = 0;
    for (auto _ : state) {
        // Each one a pair not at the top, so that the rows move.
        const auto [from, to] = PairNumber(length, n++ % 60);
        if (!(*memory)->Record(length, from, to, u"12", u"3.6576", u"2026-12-13"))
            state.SkipWithError("the store refused the history");
    }
    // Outside the timing: the rows of this run in the store before the next.
    (*memory)->Flush();
}

void BM_ListRemembered(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) {
        const auto listed = gMemory->ListRows(*gCatalogue);
        rows = listed.size();
        benchmark::DoNotOptimize(listed.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_EmptyFindField(benchmark::State& state) {
    for (auto _ : state) {
        gField->Open({}, gMismatchText);
        gField->repaint();
    }
    state.counters["rows"] = gField->List().count();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto module = kvx::LoadLanguageModuleFile(KVX_PROGRAM_DIR "english.so");
    if (!module) {
        std::fprintf(stderr, "build the English module first (kvx_language_english)\n");
        return 1;
    }
    kvx::Language().Adopt(std::move(module));
    gMismatchText = kvx::Language().GetText(kvx::CRubricsDlg::kAcrossRubricsText);

    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / ("kvx-history-bench-" + std::to_string(getpid()));
    {
        kvx::Registry hive(store);
        kvx::SettingsStore settings(hive);
        kvx::ConversionSession session(
            settings, [](uint16_t id) { return kvx::Language().GetText(id); }, KVX_PROGRAM_DIR);
        session.Rebuild();
        const kvx::UnitCatalogue& catalogue = session.Catalogue();
        gCatalogue = &catalogue;
        kvx::ConversionMemory memory(settings);
        gMemory = &memory;
        FillMemory();
        kvx::ConversionMemory windowMemory(settings);
        windowMemory.WriteInBackground();
        gWindowMemory = &windowMemory;

        QWidget window;
        window.resize(480, 640);
        kvx::UnitFindField field(window, session, [](int, const kvx::ConversionPreset&) {});
        field.SetRememberedRows({[&] { return memory.ListRows(catalogue); }, {}, {}, u"Favourite"});
        window.show();
        gField = &field;

        benchmark::RegisterBenchmark("BM_RecordConversion/InStore", BM_RecordConversion, &gMemory)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RecordConversion/Window", BM_RecordConversion,
                                     &gWindowMemory)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ListRemembered", BM_ListRemembered)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_EmptyFindField", BM_EmptyFindField)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + suffix);
    benchmark::Shutdown();
    return 0;
}
