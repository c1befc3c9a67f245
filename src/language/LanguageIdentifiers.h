#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace kvx {

// Numeric language identifiers as the language modules give them in their text 5
// (1033 English (United States), 1036 French (France), ...): the primary language
// in the low 10 bits, the region above. Linux names a language by its locale name
// ("fr_BE.UTF-8@euro"), so the program translates through a table of the common
// locales.

// The identifier of a locale name, or 0 for "C", "POSIX" and names the table lacks.
// A region the table lacks gives the language's main identifier ("fr_SN" reads as
// fr_FR), so that at least the primary language is right.
uint16_t LanguageIdOfLocaleName(std::string_view locale);

// Looks up an environment variable; null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The user's language: the locale of LC_ALL, else LC_MESSAGES, else LANG (the
// first that is set and not empty, as the C library chooses the language of its
// messages); 0 when that locale is unknown.
uint16_t UserDefaultLanguageId(const EnvironmentLookup& environment);
uint16_t UserDefaultLanguageId();

// The system's language: the LANG= line of the first of the files that has one
// (by default /etc/default/locale, then /etc/locale.conf); 0 when none has.
uint16_t SystemDefaultLanguageId(const std::vector<std::filesystem::path>& localeFiles);
uint16_t SystemDefaultLanguageId();

} // namespace kvx
