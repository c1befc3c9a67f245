#pragma once

// The catalogue a user converts with, and what it is made of: the settings
// store, the language's texts, the definitions file of the program folder, the
// custom units file of the documents folder, the hidden units and the stored
// currency rates. The grid window and kvx each hold one, so that both convert
// with the same catalogue. It shows nothing: an error comes back to the holder,
// which shows it in its own way.

#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "settings/CatalogueBuilder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kvx {

class SettingsStore;

class ConversionSession {
public:
    // The program folder ends with '/'.
    ConversionSession(SettingsStore& settings, TextLookup text,
                      std::filesystem::path programFolder);

    SettingsStore& Settings() const { return settings_; }
    // The language's text, empty when the language lacks it.
    std::u16string Text(uint16_t id) const;

    // The catalogue from scratch with the stored rates applied: at the start, and
    // after the hidden units, the custom units or the rates have changed. When the
    // definitions file cannot be read, the rubrics keep their names but have no
    // units, and no rates are applied.
    std::optional<CatalogueError> Rebuild();
    // The same with the units of `rubrics` only, for a request that needs no
    // others; the rest of the rubrics keep their names but have no units. The
    // symbols file is given when the caller has read it.
    std::optional<CatalogueError>
    RebuildOnly(const RubricSet& rubrics,
                std::optional<std::string_view> symbolsFile = std::nullopt);
    // The two steps of Rebuild, for a holder that applies the rates at a time of
    // its own (the window does it from its loop, under the wait cursor).
    std::optional<CatalogueError>
    BuildCatalogue(const RubricSet& rubrics = AllRubrics(),
                   std::optional<std::string_view> symbolsFile = std::nullopt);
    void ApplyRates();

    // What reading the custom units file came to at the last build: a file cut at
    // the bound or not UTF-16 is for the holder to tell the user once.
    const DefinitionsFileResult& CustomUnitsRead() const { return customUnitsRead_; }

    UnitCatalogue& Catalogue() { return catalogue_; }
    const UnitCatalogue& Catalogue() const { return catalogue_; }

private:
    SettingsStore& settings_;
    TextLookup text_;
    std::filesystem::path programFolder_;
    UnitCatalogue catalogue_;
    DefinitionsFileResult customUnitsRead_;
};

} // namespace kvx
