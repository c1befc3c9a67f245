/*
 * Holds the catalogue a user converts with, together with what it is built from: the settings
 * store (held by reference, so it must outlive the session), the text lookup and the program
 * folder. Rebuild and RebuildOnly run BuildCatalogue and then ApplyRates. Rates are applied only
 * when the build succeeded and the currency rubric was among those built.
 */
#include "session/ConversionSession.h"

#include "currencies/CurrencyRates.h"
#include "platform/Files.h"

#include <utility>

namespace kvx {

ConversionSession::ConversionSession(SettingsStore& settings, TextLookup text,
                                     std::filesystem::path programFolder)
    : settings_(settings), text_(std::move(text)), programFolder_(std::move(programFolder)) {}

// A session made without a lookup answers every id with an empty text.
std::u16string ConversionSession::Text(uint16_t id) const {
    return text_ ? text_(id) : std::u16string();
}

std::optional<CatalogueError> ConversionSession::Rebuild() {
    return RebuildOnly(AllRubrics());
}

std::optional<CatalogueError>
ConversionSession::RebuildOnly(const RubricSet& rubrics,
                               std::optional<std::string_view> symbolsFile) {
    // Returning here leaves the rates unapplied on a failed build.
    if (auto error = BuildCatalogue(rubrics, symbolsFile))
        return error;
    if (rubrics.test(kCurrencyRubric))
        ApplyRates();
    return std::nullopt;
}

std::optional<CatalogueError>
ConversionSession::BuildCatalogue(const RubricSet& rubrics,
                                  std::optional<std::string_view> symbolsFile) {
    // The documents folder is asked at each build: the user may create it while
    // the program runs, with the custom units file in it.
    customUnitsRead_ = {};
    // Qualified so that it reaches the free function and not this member of the same name.
    return kvx::BuildCatalogue(catalogue_,
                               {text_, programFolder_, UserDocumentsFolder(), symbolsFile},
                               settings_, &customUnitsRead_, rubrics);
}

void ConversionSession::ApplyRates() {
    ApplyCurrencyRates(catalogue_[kCurrencyRubric], settings_);
}

} // namespace kvx
