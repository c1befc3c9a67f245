#include "language/LanguageModule.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "settings/SettingsStore.h"

namespace kvx {

namespace {

using GetModuleKeyFunction = const char16_t* (*)();

constexpr const char* kKeyExport = "GetModuleKey";

void ShowDamagedMessage() {
    ShowMessageBox({std::u16string(kDamagedMessage), std::u16string(kProgramName),
                    MessageIcon::Error, MessageButtons::Ok});
}

} // namespace

std::unique_ptr<Module> LoadModuleWithKeyExport(const std::filesystem::path& file) {
    auto module = Module::Load(file);
    if (!module || !module->FindExport(kKeyExport))
        return nullptr;
    return module;
}

bool HasLanguageModuleKey(const Module& module) {
    const auto getKey = reinterpret_cast<GetModuleKeyFunction>(module.FindExport(kKeyExport));
    if (!getKey)
        return false;
    const char16_t* key = getKey();
    if (!key)
        return false;
    // Compared unit by unit and never read past the expected key's end, so that
    // a longer key fails without its whole length being walked.
    for (const char16_t expected : kLanguageModuleKey) {
        if (*key != expected)
            return false;
        ++key;
    }
    return *key == u'\0';
}

std::unique_ptr<Module> LoadLanguageModuleFile(const std::filesystem::path& file) {
    auto module = LoadModuleWithKeyExport(file);
    if (!module || !HasLanguageModuleKey(*module))
        return nullptr;
    return module;
}

std::optional<std::filesystem::path> LanguageModuleFile(const std::filesystem::path& programFolder,
                                                        std::u16string_view name) {
    const bool plainFileName = !name.empty() && name != u"." && name != u".." &&
                               name.find(u'/') == std::u16string_view::npos &&
                               name.find(u'\0') == std::u16string_view::npos;
    if (!plainFileName)
        return std::nullopt;
    return programFolder / PathFromText(name);
}

bool NamesUsableLanguageModule(const SettingsStore& settings,
                               const std::filesystem::path& programFolder) {
    const std::u16string name = settings.Read(stored::LanguageModule());
    const auto file = LanguageModuleFile(programFolder, name);
    return file && LoadLanguageModuleFile(*file) != nullptr;
}

bool LanguageModule::LoadLanguage(const SettingsStore& settings,
                                  const std::filesystem::path& programFolder) {
    Release();
    const std::u16string name = settings.Read(stored::LanguageModule());
    if (const auto file = LanguageModuleFile(programFolder, name))
        module_ = LoadLanguageModuleFile(*file);
    if (!module_) {
        ShowDamagedMessage();
        return false;
    }
    return true;
}

const std::u16string& LanguageModule::GetText(uint16_t id) {
    text_.clear();
    if (module_) {
        if (auto text = module_->LoadText(id))
            text_ = std::move(*text);
    }
    return text_;
}

void LanguageModule::Release() {
    module_.reset();
}

LanguageModule& Language() {
    static LanguageModule language;
    return language;
}

} // namespace kvx
