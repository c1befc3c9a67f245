// One keystroke on the conversion screen's keypad, from the tap on the key to the
// result text shown: the tap goes through Qt's mouse events, the key types into the
// entry, and the entry's change converts and formats the result. The screen runs
// modally on the offscreen platform; the benchmarks run inside its loop.

#include "catalogue/UnitCatalogue.h"
#include "conversion/CConvertDlg.h"
#include "demo/UiDriver.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"
#include "toolkit/DropDownList.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using kvx::CConvertDlg;

CConvertDlg* gScreen = nullptr;

bool PickUnit(CConvertDlg& screen, int list, std::u16string_view name) {
    auto* units = screen.ControlAs<kvx::DropDownList>(list);
    for (int i = 0; units && i < units->EntryCount(); ++i)
        if (units->EntryText(i) == name)
            return kvx::PickEntry(screen, list, i);
    return false;
}

// A digit and a backspace: two keystrokes, each of which changes the entry and
// shows a new result.
void BM_KeypadKeystroke(benchmark::State& state) {
    CConvertDlg& screen = *gScreen;
    for (auto _ : state) {
        kvx::TapControl(screen, CConvertDlg::kFirstKey + 5); // the key 5
        kvx::TapControl(screen, CConvertDlg::kBackspaceKey);
    }
    if (screen.ControlText(CConvertDlg::kResult).value_or(u"").empty())
        state.SkipWithError("the screen showed no result");
    state.counters["per_keystroke"] =
        benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeypadKeystroke)->Unit(benchmark::kMicrosecond);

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

    const std::filesystem::path store = std::filesystem::temp_directory_path() /
                                        ("kvx-keystroke-bench-" + std::to_string(getpid()));
    int status = 0;
    {
        kvx::Registry hive(store);
        kvx::SettingsStore settings(hive);
        kvx::UnitCatalogue catalogue;
        kvx::BuildCatalogue(
            catalogue,
            {[](uint16_t id) { return kvx::Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
            settings);
        CConvertDlg screen(catalogue[*kvx::FindRubricIndex(u"LEN")], settings);
        kvx::SetModalHook([&](kvx::Dialog&) {
            gScreen = &screen;
            if (!PickUnit(screen, CConvertDlg::kFromList, u"Foot") ||
                !PickUnit(screen, CConvertDlg::kToList, u"Metre")) {
                std::fprintf(stderr, "the English length units are missing\n");
                status = 1;
            } else {
                kvx::TypeText(screen, CConvertDlg::kEntry, u"12");
                benchmark::RunSpecifiedBenchmarks();
            }
            screen.EndDialog(kvx::kIdCancel);
        });
        screen.DoModal();
    }
    std::filesystem::remove(store);
    std::filesystem::remove(store.string() + "-wal");
    std::filesystem::remove(store.string() + "-shm");
    benchmark::Shutdown();
    return status;
}
