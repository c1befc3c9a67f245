#include "settings/CatalogueBuilder.h"

#include "catalogue/DefinitionsParser.h"
#include "catalogue/FieldSplitter.h"
#include "catalogue/UnitCatalogue.h"
#include "catalogue/UnitSymbols.h"
#include "platform/Files.h"
#include "platform/ProgramInfo.h"
#include "settings/HiddenUnits.h"

#include <array>

namespace kvx {

namespace {

std::u16string TextOf(const CatalogueSources& sources, uint16_t id) {
    return sources.text ? sources.text(id) : std::u16string();
}

// The rubric text is split as a whole, however long: its first field is the
// rubric's name, every further field a sub-rubric name.
void FillRubric(Rubric& rubric, int index, std::u16string_view text) {
    rubric.Clear();
    FieldSplitter fields(text);
    if (const auto name = fields.Next())
        rubric.name = *name;
    rubric.code = RubricCode[index];
    while (const auto subRubric = fields.Next())
        rubric.subRubrics.emplace_back(*subRubric);
}

} // namespace

std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::u16string_view name) {
    std::filesystem::path file = folder;
    if (!file.empty() && !file.native().ends_with('/'))
        file += "/";
    file += PathFromText(name);
    return file;
}

std::optional<CatalogueError> BuildCatalogue(UnitCatalogue& catalogue,
                                             const CatalogueSources& sources,
                                             const SettingsStore& settings,
                                             DefinitionsFileResult* customUnits,
                                             const RubricSet& rubrics) {
    const std::u16string customWord = TextOf(sources, kCustomWordTextId);
    for (int index = 0; index < kRubricCount; ++index) {
        FillRubric(catalogue[index], index,
                   TextOf(sources, static_cast<uint16_t>(kRubricTextBase + index)));
        catalogue[index].customWord = customWord.empty() ? u"custom" : customWord;
    }

    const std::filesystem::path definitions =
        FileInFolder(sources.programFolder, TextOf(sources, kDefinitionsFileTextId));
    if (!ParseDefinitionsFile(catalogue, definitions, kUnitsFileMaxBytes, rubrics))
        return CatalogueError{TextOf(sources, kMissingDefinitionsTextId)};
    // Symbols go by the units' places in the definitions file, which every language
    // shares; without the file the units are found by their names alone.
    if (sources.symbolsFile)
        LoadUnitSymbols(catalogue, *sources.symbolsFile);
    else
        LoadUnitSymbolsFile(catalogue, FileInFolder(sources.programFolder, kUnitSymbolsFileName));

    // The custom units file is optional: its absence is not reported.
    if (sources.documentsFolder) {
        std::array<int, kRubricCount> builtIn{};
        for (int index = 0; index < kRubricCount; ++index)
            builtIn[static_cast<size_t>(index)] = catalogue[index].UnitCount();
        // Read whole whatever the rubrics, so that what the file's reading tells
        // the user is the same for every request; it comes after the symbols,
        // which go by the built-in units' places, so no custom unit takes one.
        auto read = ParseDefinitionsFile(
            catalogue, FileInFolder(*sources.documentsFolder, kCustomUnitsFileName));
        for (int index = 0; index < kRubricCount; ++index) {
            Rubric& rubric = catalogue[index];
            if (rubric.UnitCount() > builtIn[static_cast<size_t>(index)])
                rubric.firstCustomUnit = builtIn[static_cast<size_t>(index)];
        }
        if (customUnits)
            *customUnits = std::move(read);
    }

    ApplyHiddenUnits(catalogue, settings);
    return std::nullopt;
}

} // namespace kvx
