#include "language/InstallLanguageFiles.h"

#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <string>

namespace kvx {

namespace {

// Deletes every file of the folder that matches the pattern, except the one named
// keep (without regard to case).
void DeleteFilesExcept(const std::filesystem::path& folder, std::u16string_view pattern,
                       std::u16string_view keep) {
    for (const std::u16string& name : FindFiles(folder, pattern))
        if (!EqualsIgnoringAsciiCase(name, keep))
            DeleteFile(folder / PathFromText(name));
}

} // namespace

void InstallLanguageFiles(SettingsStore& settings, const std::filesystem::path& programFolder,
                          const LanguagePicker& runPicker) {
    if (runPicker)
        runPicker();
    const std::u16string chosen = settings.Read(stored::LanguageModule());

    for (const std::u16string& name : FindFiles(programFolder, u"*.so")) {
        if (EqualsIgnoringAsciiCase(name, chosen))
            continue;
        const std::filesystem::path file = programFolder / PathFromText(name);
        // Released before the file goes.
        if (LoadModuleWithKeyExport(file) != nullptr)
            DeleteFile(file);
    }

    // Without a usable choice no other file is touched.
    const auto chosenFile = LanguageModuleFile(programFolder, chosen);
    if (!chosenFile)
        return;
    const auto module = LoadLanguageModuleFile(*chosenFile);
    if (!module)
        return;
    const std::u16string definitions = module->LoadText(5004).value_or(std::u16string());
    DeleteFilesExcept(programFolder, u"*.dat", definitions);
    const std::u16string help = module->LoadText(2).value_or(std::u16string());
    DeleteFilesExcept(programFolder / "Help", u"*.html", help);
}

} // namespace kvx
