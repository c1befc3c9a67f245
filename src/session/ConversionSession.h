#pragma once

// What the command line loads of the program: the settings store, the language
// module, and the catalogue built from the definitions file, the custom units
// file, the hidden units and the stored currency rates, exactly as the grid
// window builds it.

#include "catalogue/UnitCatalogue.h"
#include "conversion/StoredResultFormat.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kvx {

// The language module used before the first start has chosen one.
inline constexpr std::u16string_view kEnglishModuleFile = u"english.so";
inline constexpr std::u16string_view kEnglishDefinitionsFile = u"KVX Divaderar English.dat";

class ConversionSession {
public:
    // The settings of the current user; a store that does not exist yet is read
    // as empty without being created, unless `writable` asks for it.
    ConversionSession(const std::filesystem::path& programFolder,
                      const std::filesystem::path& userHive, bool writable);

    SettingsStore& Settings() { return settings_; }

    // Loads the language chosen at the first start, or the English module of the
    // program folder when none is chosen yet. False, with the message written,
    // when the chosen module cannot be used.
    bool LoadLanguage();

    // The language's text, or the English one when the module lacks it.
    std::u16string Text(uint16_t id, std::u16string_view english) const;

    // Builds the catalogue and applies the stored rates. False, with the message
    // written, when the definitions file cannot be read.
    bool BuildCatalogue();

    const UnitCatalogue& Catalogue() const { return catalogue_; }

    // The rubric's stored notation and precision, read once per rubric.
    const ResultFormat& StoredFormat(int rubric);

private:
    std::filesystem::path programFolder_;
    Registry hive_;
    SettingsStore settings_;
    bool englishFallback_ = false;
    UnitCatalogue catalogue_;
    std::array<std::optional<ResultFormat>, kRubricCount> formats_;
};

} // namespace kvx
