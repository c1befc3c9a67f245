#pragma once

#include <filesystem>
#include <functional>

namespace kvx {

class SettingsStore;

// Runs the language picker modally. It records the chosen module's file name as
// "LanguageDLLName" in section "Settings", or removes that value when no module
// qualifies.
using LanguagePicker = std::function<void()>;

// The first start after an installation: the user picks a language, then the
// other languages' files are removed from the program folder, so that only the
// chosen module, its definitions file and its help page remain.
//
// Every other module ("*.so") that exports the key function is deleted, whatever
// key it returns; a file that doesn't load or lacks the export is not a language
// module and stays. When the chosen module is this version's, every "*.dat" of the
// folder but the one its text 5004 names, and every "*.html" of "Help/" but the one
// its text 2 names, are deleted too (names compared without regard to case).
// Files that can't be deleted stay; nothing is reported.
void InstallLanguageFiles(SettingsStore& settings, const std::filesystem::path& programFolder,
                          const LanguagePicker& runPicker);

} // namespace kvx
