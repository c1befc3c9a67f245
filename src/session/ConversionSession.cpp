#include "session/ConversionSession.h"

#include "currencies/CurrencyRates.h"
#include "platform/Files.h"

#include <utility>

namespace kvx {

ConversionSession::ConversionSession(SettingsStore& settings, TextLookup text,
                                     std::filesystem::path programFolder)
    : settings_(settings), text_(std::move(text)), programFolder_(std::move(programFolder)) {}

std::u16string ConversionSession::Text(uint16_t id) const {
    return text_ ? text_(id) : std::u16string();
}

std::optional<CatalogueError> ConversionSession::Rebuild() {
    if (auto error = BuildCatalogue())
        return error;
    ApplyRates();
    return std::nullopt;
}

std::optional<CatalogueError> ConversionSession::BuildCatalogue() {
    // The documents folder is asked at each build: the user may create it while
    // the program runs, with the custom units file in it.
    customUnitsRead_ = {};
    return kvx::BuildCatalogue(catalogue_, {text_, programFolder_, UserDocumentsFolder()},
                               settings_, &customUnitsRead_);
}

void ConversionSession::ApplyRates() {
    ApplyCurrencyRates(catalogue_[kCurrencyRubric], settings_);
}

} // namespace kvx
