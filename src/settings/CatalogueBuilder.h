#pragma once

#include "catalogue/UnitCatalogue.h"
#include "platform/ProgramInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class SettingsStore;
struct DefinitionsFileResult;

// Texts of the language module the builder reads: the definitions file's name,
// the message shown when that file is missing, and the first rubric's text (the
// text of rubric i is kRubricTextBase + i).
inline constexpr uint16_t kDefinitionsFileTextId = 5004;
inline constexpr uint16_t kMissingDefinitionsTextId = 5005;
inline constexpr uint16_t kRubricTextBase = 5100;
// The word that marks a custom unit named like a built-in one: "Foot (custom)".
inline constexpr uint16_t kCustomWordTextId = 5090;

// The language text of an identifier, empty when the language module lacks it.
using TextLookup = std::function<std::u16string(uint16_t id)>;

// Where the builder finds its sources. The program folder ends with '/'; the
// documents folder is absent when the platform cannot tell it.
struct CatalogueSources {
    TextLookup text;
    std::filesystem::path programFolder;
    std::optional<std::filesystem::path> documentsFolder;
    // The symbols file of the program folder as a caller has read it already,
    // instead of reading it again.
    std::optional<std::string_view> symbolsFile = std::nullopt;
};

// A file name appended to a folder, with one '/' between them.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::u16string_view name);

// A build that could not read the definitions file, with the language's message
// for it (text kMissingDefinitionsTextId, empty when the language lacks it). The
// builder shows nothing: the window puts the message in a box, kvx writes it.
struct CatalogueError {
    std::u16string message;
};

// Refills the whole catalogue: rubric names and sub-rubric names from the rubric
// texts, units from the language's definitions file and then from the custom
// units file, hidden flags from the stored lists. When the definitions file cannot
// be read, the build ends with names but no units and returns the error. The
// stored currency rates are not applied: a caller does that once the build has
// succeeded, when it suits it. What reading the custom units file came to goes to
// `customUnits` when given (a file cut at the bound, or not UTF-16), for the
// caller to tell the user once. Only the rubrics in `rubrics` get their built-in
// units (all of them by default): a request whose words need a few rubrics is
// answered without reading the others. The custom units file is read whole.
std::optional<CatalogueError> BuildCatalogue(UnitCatalogue& catalogue,
                                             const CatalogueSources& sources,
                                             const SettingsStore& settings,
                                             DefinitionsFileResult* customUnits = nullptr,
                                             const RubricSet& rubrics = AllRubrics());

} // namespace kvx
