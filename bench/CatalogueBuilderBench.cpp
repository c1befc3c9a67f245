/*
 * Times building the unit catalogue from the English texts, the definitions file in the build's
 * program folder and a fresh settings store. EnglishTexts reads the language's texts file into a
 * map keyed by text id. The benchmark uses that map to find the definitions file name and skips
 * the run when that file is absent. It then writes two items under NonAffichage\LEN into a
 * temporary store and rebuilds the same catalogue on each pass. The reported counter is the unit
 * count of the last build.
 */
#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// The English texts, read from their source ("<id><TAB><text>"; escapes do not
// occur in the texts the builder reads).
std::map<uint16_t, std::u16string> EnglishTexts() {
    std::map<uint16_t, std::u16string> texts;
    std::ifstream in(KVX_SOURCE_DIR "/languages/english/texts.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        // Empty lines, '#' comment lines and lines without a tab are skipped.
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        // Strips a trailing CR so CRLF files leave no '\r' on the text; the tab was found earlier
        // and lies before it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // atoi stops at the tab, so "123\tFoot" gives id 123; a repeated id overwrites the earlier
        // text.
        texts[static_cast<uint16_t>(std::atoi(line.c_str()))] = kvx::FromUtf8(line.substr(tab + 1));
    }
    return texts;
}

void BM_BuildEnglishCatalogue(benchmark::State& state) {
    const auto texts = EnglishTexts();
    const std::filesystem::path program = KVX_PROGRAM_DIR;
    if (!std::filesystem::exists(program / kvx::ToUtf8(texts.at(kvx::kDefinitionsFileTextId)))) {
        state.SkipWithError("the English definitions file is not built");
        return;
    }
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char folderTemplate[] = "/tmp/kvx-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folderTemplate);
    {
        kvx::Registry hive(folder / "user.db");
        kvx::SettingsStore settings(hive);
        settings.WriteInt(u"NonAffichage\\LEN", u"Count", 2);
        settings.WriteString(u"NonAffichage\\LEN", u"Item0", u"Furlong");
        settings.WriteString(u"NonAffichage\\LEN", u"Item1", u"Fathom");

        // Ids missing from the texts file resolve to an empty string.
        const kvx::CatalogueSources sources{[&texts](uint16_t id) {
                                                const auto text = texts.find(id);
                                                return text == texts.end() ? std::u16string()
                                                                           : text->second;
                                            },
                                            program, folder};
        kvx::UnitCatalogue catalogue;
        size_t units = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(kvx::BuildCatalogue(catalogue, sources, settings));
            // Resetting the count each pass makes the counter describe one build, not a sum over
            // all passes.
            units = 0;
            for (const kvx::Rubric& rubric : catalogue.Rubrics())
                units += rubric.units.size();
        }
        state.counters["units"] = static_cast<double>(units);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildEnglishCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace
