// The find field of the grid window answering one keystroke, over the whole
// English catalogue with its symbols: first the finding alone (what the session
// does for the text: the request check, then the matches), then the widget on
// the offscreen Qt platform, from the changed text to the list painted.
//
// Each text is a step of typing "foot", a symbol with a slash and a whole
// request, so that the figures cover a short prefix that finds many units as
// well as one that finds few.

#include "app/CRubricsDlg.h"
#include "app/UnitFindField.h"
#include "catalogue/UnitCatalogue.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "session/ConversionSession.h"
#include "session/UnitFinder.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

struct Typed {
    const char* label;
    std::u16string_view text;
};

constexpr Typed kTyped[] = {
    {"f", u"f"},       {"fo", u"fo"},     {"foo", u"foo"},
    {"foot", u"foot"}, {"km/h", u"km/h"}, {"12_ft_in_m", u"12 ft in m"},
};

// The rows that the field shows in the program's window of 480 × 640.
constexpr size_t kRows = 23;

const kvx::UnitCatalogue* gCatalogue = nullptr;
const kvx::UnitNames* gNames = nullptr;
std::u16string gMismatchText;
kvx::UnitFindField* gField = nullptr;

void BM_FindUnits(benchmark::State& state, std::u16string_view text) {
    size_t found = 0;
    for (auto _ : state) {
        const auto matches = kvx::FindUnits(*gCatalogue, text, kRows);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["rows"] = static_cast<double>(found);
}

// What the field asks of the session for each change of its text.
void BM_FindKeystroke(benchmark::State& state, std::u16string_view text) {
    for (auto _ : state) {
        const auto request = kvx::ParseRequest(*gNames, text, gMismatchText);
        benchmark::DoNotOptimize(&request);
        if (std::holds_alternative<kvx::NoRequest>(request))
            benchmark::DoNotOptimize(kvx::FindUnits(*gCatalogue, text, kRows).data());
    }
}

// The text and the same text with a space after it find the same units but are
// two changes of the line, each rebuilding the list and painting the field.
void BM_FindFieldKeystroke(benchmark::State& state, std::u16string_view text) {
    const QString typed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const QString spaced = typed + u' ';
    for (auto _ : state) {
        gField->Line().setText(typed);
        gField->repaint();
        gField->Line().setText(spaced);
        gField->repaint();
    }
    if (gField->List().count() == 0)
        state.SkipWithError("the field listed nothing");
    state.counters["rows"] = gField->List().count();
    state.counters["per_keystroke"] =
        benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegisterAll() {
    for (const Typed& typed : kTyped) {
        const std::u16string_view text = typed.text;
        benchmark::RegisterBenchmark((std::string("BM_FindUnits/") + typed.label).c_str(),
                                     [text](benchmark::State& state) { BM_FindUnits(state, text); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            (std::string("BM_FindKeystroke/") + typed.label).c_str(),
            [text](benchmark::State& state) { BM_FindKeystroke(state, text); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            (std::string("BM_FindFieldKeystroke/") + typed.label).c_str(),
            [text](benchmark::State& state) { BM_FindFieldKeystroke(state, text); })
            ->Unit(benchmark::kMicrosecond);
    }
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
        std::filesystem::temp_directory_path() / ("kvx-find-bench-" + std::to_string(getpid()));
    int status = 0;
    {
        kvx::Registry hive(store);
        kvx::SettingsStore settings(hive);
        kvx::ConversionSession session(
            settings, [](uint16_t id) { return kvx::Language().GetText(id); }, KVX_PROGRAM_DIR);
        session.Rebuild();
        const kvx::UnitCatalogue& catalogue = session.Catalogue();
        gCatalogue = &catalogue;
        const kvx::UnitNames names(catalogue);
        gNames = &names;
        if (kvx::FindUnits(catalogue, u"km/h", 1).empty()) {
            std::fprintf(stderr, "no symbols: build the symbols file first (kvx_symbols)\n");
            status = 1;
        } else {
            QWidget window;
            window.resize(480, 640);
            kvx::UnitFindField field(window, session, [](int, const kvx::ConversionPreset&) {});
            window.show();
            field.Open({}, gMismatchText);
            gField = &field;
            RegisterAll();
            benchmark::RunSpecifiedBenchmarks();
        }
    }
    std::filesystem::remove(store);
    std::filesystem::remove(store.string() + "-wal");
    std::filesystem::remove(store.string() + "-shm");
    benchmark::Shutdown();
    return status;
}
