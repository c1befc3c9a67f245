/*
 * Checks how a default language identifier is found. LanguageIdOfLocaleName maps a locale name to
 * a number. UserDefaultLanguageId asks LC_ALL, LC_MESSAGES and LANG through an injected lookup.
 * SystemDefaultLanguageId reads LANG lines from a given list of locale files. Injecting the lookup
 * and the file list keeps the tests off the real environment and the real system files.
 */
#include "language/LanguageIdentifiers.h"

#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace kvx {
namespace {

TEST(LanguageIdOfLocaleName, TranslatesLocaleNamesWhateverTheirCodesetAndModifier) {
    // Per the cases, the codeset after '.' and the modifier after '@' are ignored, case and a '-'
    // separator are tolerated, an unknown region falls back to the bare language, and C, POSIX,
    // empty or unknown names give 0.
    const std::pair<const char*, uint16_t> cases[] = {
        {"en_US", 1033},
        {"en_GB.UTF-8", 2057},
        {"fr_FR.UTF-8", 1036},
        {"fr_BE@euro", 2060},
        {"fr_CA.utf8", 3084},
        {"de_DE.ISO-8859-15@euro", 1031},
        {"it_IT", 1040},
        {"es_ES.UTF-8", 3082},
        {"pt_BR", 1046},
        {"pt_PT.UTF-8", 2070},
        {"nl_NL.UTF-8", 1043},
        {"nl_BE", 2067},
        {"zh_TW.UTF-8", 1028},
        {"DE_ch", 2055},
        {"en-AU", 3081},
        // An unknown region falls back to the language's main locale.
        {"fr_SN.UTF-8", 1036},
        {"de", 1031},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"xx_YY", 0},
    };
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(LanguageIdOfLocaleName(locale), id) << locale;
}

// The third case shows that LC_NUMERIC is not consulted even when LANG is the only other variable.
TEST(UserDefaultLanguageId, TakesTheFirstSetOfLcAllLcMessagesAndLang) {
    struct Case {
        std::map<std::string, std::string> environment;
        uint16_t expected;
    };
    const Case cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "it_IT"}}, 1031},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "it_IT"}}, 1036},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, 2057},
        // A set but unknown locale is the user's choice: it is not skipped.
        {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // Stands in for getenv: a name absent from the map reads as nullptr, a name set to "" as
        // an empty text, which the second case shows is passed over.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(UserDefaultLanguageId(lookup), c.expected);
    }
}

TEST(SystemDefaultLanguageId, ReadsTheLangLineOfTheFirstLocaleFileThatHasOne) {
    test::TempFolder folder;
    const auto write = [&](const char* name, const char* content) {
        std::ofstream(folder / name) << content;
        return folder / name;
    };
    // Comments, a LANGUAGE line that must not be taken for LANG, leading blanks, quotes and a CRLF
    // ending surround the LANG value, and a later LC_TIME line must be ignored.
    const auto debian = write("default-locale", "# set by the installer\nLANGUAGE=en\n"
                                                "  LANG=\"fr_CA.UTF-8\"\r\nLC_TIME=de_DE\n");
    const auto systemd = write("locale.conf", "LANG=de_DE.UTF-8\n");
    const auto noLang = write("no-lang", "LC_ALL=it_IT.UTF-8\n");

    // The first file with a LANG line wins; missing files and files without LANG are skipped, and
    // no match at all gives 0.
    EXPECT_EQ(SystemDefaultLanguageId({debian, systemd}), 3084);
    EXPECT_EQ(SystemDefaultLanguageId({folder / "missing", noLang, systemd}), 1031);
    EXPECT_EQ(SystemDefaultLanguageId({folder / "missing", noLang}), 0);
}

} // namespace
} // namespace kvx
