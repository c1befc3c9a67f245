#pragma once

#include "platform/Module.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// One language module that the picker offers: it loaded, and its key is this
// version's. The module stays loaded while the entry lives, since the banner is
// the module's own data.
struct LanguageEntry {
    static constexpr size_t kNameCapacity = 127;
    static constexpr size_t kTextCapacity = 1023;

    std::unique_ptr<Module> module;
    std::u16string name; // text 1, the sort key
    std::u16string fileName;
    std::span<const unsigned char> banner; // bitmap 127, PNG bytes
    std::u16string header;                 // text 3
    std::u16string footer;                 // text 4
    uint16_t languageId = 0;               // text 5
};

// Every language module of the folder (pattern "*.so") with this version's key,
// ordered by name without regard to case: each is put before the first entry whose
// name is greater or equal, so of two equal names the one found later comes first.
// Files that don't load or carry another key are released at once.
std::vector<LanguageEntry> CollectLanguageEntries(const std::filesystem::path& programFolder);

// Whether name a sorts before name b in the picker: the names folded by the one
// Unicode rule for names, then compared code unit by code unit, so names that
// differ only in case are equal here as everywhere else.
bool SortsBeforeInPicker(std::u16string_view a, std::u16string_view b);

// A module's text 5 as a language identifier: the decimal number at the start of
// its first 15 units (blanks and a sign allowed), kept in 16 bits; 0 when there is
// none.
uint16_t LanguageIdOfText(std::u16string_view text);

// The entry the picker selects at first for the device's language: the first with
// the same identifier, else the first with the same primary language (low 8 bits),
// else the first English one (low 8 bits 9); -1 for none.
int PreselectedLanguageEntry(const std::vector<LanguageEntry>& entries, uint16_t deviceLanguage);

} // namespace kvx
