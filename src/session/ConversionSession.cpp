#include "session/ConversionSession.h"

#include "currencies/CurrencyRates.h"
#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "settings/CatalogueBuilder.h"
#include "settings/StoredNames.h"

#include <system_error>

namespace kvx {

namespace {

std::filesystem::path HiveToOpen(const std::filesystem::path& userHive, bool writable) {
    std::error_code ec;
    if (writable || std::filesystem::exists(userHive, ec))
        return userHive;
    // A registry without a file reads every value as absent and writes nothing.
    return {};
}

} // namespace

ConversionSession::ConversionSession(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& userHive, bool writable)
    : programFolder_(programFolder), hive_(HiveToOpen(userHive, writable)), settings_(hive_) {}

bool ConversionSession::LoadLanguage() {
    if (!settings_.ReadString(stored::kSettings, stored::kLanguageDllName).empty())
        return Language().LoadLanguage(settings_, programFolder_);
    // Before the first start every language is in the program folder; without
    // the English module the rubrics go by their codes.
    Language().Adopt(LoadLanguageModuleFile(FileInFolder(programFolder_, kEnglishModuleFile)));
    englishFallback_ = Language().GetModule() == nullptr;
    return true;
}

std::u16string ConversionSession::Text(uint16_t id, std::u16string_view english) const {
    std::u16string text = Language().GetText(id);
    return text.empty() ? std::u16string(english) : text;
}

bool ConversionSession::BuildCatalogue() {
    const CatalogueSources sources{
        [this](uint16_t id) {
            if (englishFallback_ && id == kDefinitionsFileTextId)
                return std::u16string(kEnglishDefinitionsFile);
            if (id == kMissingDefinitionsTextId)
                return Text(id, u"The unit definitions file cannot be read. Please reinstall "
                                u"KVX Divaderar.");
            return std::u16string(Language().GetText(id));
        },
        programFolder_,
        UserDocumentsFolder(),
    };
    if (!kvx::BuildCatalogue(catalogue_, sources, settings_))
        return false;
    ApplyCurrencyRates(catalogue_[kCurrencyRubric], settings_);
    return true;
}

const ResultFormat& ConversionSession::StoredFormat(int rubric) {
    auto& format = formats_.at(static_cast<size_t>(rubric));
    if (!format)
        format = ReadStoredResultFormat(settings_, catalogue_[rubric].code);
    return *format;
}

} // namespace kvx
