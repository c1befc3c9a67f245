#pragma once

#include "platform/Module.h"
#include "platform/ProgramInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kvx {

class SettingsStore;

inline constexpr std::u16string_view kDamagedMessage =
    u"KVX Divaderar seems to be damaged. Please reinstall the software.";

// The language module in use: loaded once at start-up from the file named by
// "LanguageDLLName", checked against the module key, and held until the end of
// the program. Every text the user reads comes through GetText.
class LanguageModule {
public:
    bool LoadLanguage(const SettingsStore& settings, const std::filesystem::path& programFolder);

    // The module's text, or the empty text. The returned reference is overwritten
    // by the next lookup; copy it to keep it.
    const std::u16string& GetText(uint16_t id);

    const Module* GetModule() const { return module_.get(); }
    void Release();

    // For tests and tools that already hold a checked module.
    void Adopt(std::unique_ptr<Module> module) { module_ = std::move(module); }

private:
    std::unique_ptr<Module> module_;
    std::u16string text_;
};

// The single language module object of the program.
LanguageModule& Language();

// The checks of a module file, shared by the start-up, the language picker and
// the first start. A file that loads and exports "GetModuleKey", whatever key it
// returns; nothing otherwise (the module is released).
std::unique_ptr<Module> LoadModuleWithKeyExport(const std::filesystem::path& file);
// Whether the module's "GetModuleKey" returns the module key exactly: every
// character and its case, nothing trimmed.
bool HasLanguageModuleKey(const Module& module);
// A language module of this version: it loads, exports "GetModuleKey" and
// returns the module key; nothing otherwise.
std::unique_ptr<Module> LoadLanguageModuleFile(const std::filesystem::path& file);

// Whether the user's "LanguageDLLName" names a language module of this version
// in the program folder. The module is released again.
bool NamesUsableLanguageModule(const SettingsStore& settings,
                               const std::filesystem::path& programFolder);

// The file of the program folder that a stored "LanguageDLLName" names. Only a
// plain file name qualifies: a settings value must never make the program load
// code from another folder. Nothing for an empty name or one with a '/'.
std::optional<std::filesystem::path> LanguageModuleFile(const std::filesystem::path& programFolder,
                                                        std::u16string_view name);

} // namespace kvx
