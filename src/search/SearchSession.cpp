/*
 * Keeps the search service's catalogue up to date without writing anything. Current() compares the
 * modification times of the settings store and of the custom units file with those of the last
 * build, and builds again on the first call or when either differs. Build() loads the language,
 * makes a ConversionSession over a settings store on the hive file, rebuilds it and captures its
 * unit names. A failed build stays failed until the times change. Names() needs a non-null
 * Current().
 */
#include "search/SearchSession.h"

#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "platform/ProgramInfo.h"
#include "settings/CatalogueBuilder.h"
#include "settings/StoredNames.h"

#include <system_error>
#include <utility>

namespace kvx {

namespace {

// What the window takes before the first start has chosen a language.
constexpr std::u16string_view kEnglishModuleFile = u"english.so";
// Given as the definitions file's name when no English module could be loaded, so the catalogue
// can still find its definitions.
constexpr std::u16string_view kEnglishDefinitionsFile = u"KVX Divaderar English.dat";

} // namespace

// hive is declared before settings because members are built in declaration order and settings is
// made from hive. Being on the heap keeps both at fixed addresses for the session, which holds the
// store by reference.
struct SearchSession::Built {
    explicit Built(const std::filesystem::path& hiveFile) : hive(hiveFile), settings(hive) {}
    Registry hive;
    SettingsStore settings;
    std::unique_ptr<ConversionSession> session;
    std::optional<UnitNames> names;
};

SearchSession::SearchSession(std::filesystem::path programFolder, std::filesystem::path hiveFile)
    : programFolder_(std::move(programFolder)), hiveFile_(std::move(hiveFile)) {}

SearchSession::~SearchSession() = default;

// A missing file or a failed query gives nullopt, so a file appearing or disappearing also counts
// as a change. Without a documents folder the second time is nullopt.
SearchSession::Times SearchSession::SourceTimes() const {
    const auto timeOf =
        [](const std::filesystem::path& file) -> std::optional<std::filesystem::file_time_type> {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(file, ec);
        if (ec)
            return std::nullopt;
        return time;
    };
    const auto documents = UserDocumentsFolder();
    return {timeOf(hiveFile_),
            documents ? timeOf(FileInFolder(*documents, kCustomUnitsFileName)) : std::nullopt};
}

std::unique_ptr<SearchSession::Built> SearchSession::Build() const {
    // A registry without a file reads every value as absent and creates none.
    std::error_code ec;
    const bool stored = std::filesystem::exists(hiveFile_, ec);
    auto built = std::make_unique<Built>(stored ? hiveFile_ : std::filesystem::path());
    bool withoutModule = false;
    // A stored language module that fails to load gives no session at all. Without a stored one,
    // English is adopted from the program folder.
    if (!built->settings.Read(stored::LanguageModule()).empty()) {
        if (!Language().LoadLanguage(built->settings, programFolder_))
            return nullptr;
    } else {
        Language().Adopt(LoadLanguageModuleFile(FileInFolder(programFolder_, kEnglishModuleFile)));
        withoutModule = Language().GetModule() == nullptr;
    }
    TextLookup text = [withoutModule](uint16_t id) {
        if (withoutModule && id == kDefinitionsFileTextId)
            return std::u16string(kEnglishDefinitionsFile);
        return std::u16string(Language().GetText(id));
    };
    built->session =
        std::make_unique<ConversionSession>(built->settings, std::move(text), programFolder_);
    // Rebuild() returns an error when there is one, so a value here means the build failed.
    if (built->session->Rebuild())
        return nullptr;
    built->names.emplace(built->session->Catalogue());
    return built;
}

const ConversionSession* SearchSession::Current() {
    const Times times = SourceTimes();
    // tried_ keeps a failed build from being attempted on every request while the files stay
    // unchanged. The old build is released before the new one is made.
    if (!tried_ || times != builtAt_) {
        tried_ = true;
        builtAt_ = times;
        built_.reset();
        built_ = Build();
    }
    return built_ ? built_->session.get() : nullptr;
}

const UnitNames& SearchSession::Names() const {
    return *built_->names;
}

} // namespace kvx
