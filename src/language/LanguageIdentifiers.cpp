#include "language/LanguageIdentifiers.h"

#include "platform/Text.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kvx {

namespace {

struct LocaleLanguage {
    std::string_view locale; // language_REGION
    uint16_t id;
};

// The first entry of each language is its main locale: a region the table lacks
// falls back to it.
constexpr std::array kLocaleLanguages{
    LocaleLanguage{"af_ZA", 1078},  LocaleLanguage{"ar_SA", 1025},  LocaleLanguage{"ar_EG", 3073},
    LocaleLanguage{"be_BY", 1059},  LocaleLanguage{"bg_BG", 1026},  LocaleLanguage{"bn_IN", 1093},
    LocaleLanguage{"bs_BA", 5146},  LocaleLanguage{"ca_ES", 1027},  LocaleLanguage{"cs_CZ", 1029},
    LocaleLanguage{"cy_GB", 1106},  LocaleLanguage{"da_DK", 1030},  LocaleLanguage{"de_DE", 1031},
    LocaleLanguage{"de_CH", 2055},  LocaleLanguage{"de_AT", 3079},  LocaleLanguage{"de_LU", 4103},
    LocaleLanguage{"de_LI", 5127},  LocaleLanguage{"el_GR", 1032},  LocaleLanguage{"en_US", 1033},
    LocaleLanguage{"en_GB", 2057},  LocaleLanguage{"en_AU", 3081},  LocaleLanguage{"en_CA", 4105},
    LocaleLanguage{"en_NZ", 5129},  LocaleLanguage{"en_IE", 6153},  LocaleLanguage{"en_ZA", 7177},
    LocaleLanguage{"en_JM", 8201},  LocaleLanguage{"en_ZW", 12297}, LocaleLanguage{"en_PH", 13321},
    LocaleLanguage{"en_IN", 16393}, LocaleLanguage{"en_MY", 17417}, LocaleLanguage{"en_SG", 18441},
    LocaleLanguage{"es_ES", 3082},  LocaleLanguage{"es_MX", 2058},  LocaleLanguage{"es_GT", 4106},
    LocaleLanguage{"es_CR", 5130},  LocaleLanguage{"es_PA", 6154},  LocaleLanguage{"es_DO", 7178},
    LocaleLanguage{"es_VE", 8202},  LocaleLanguage{"es_CO", 9226},  LocaleLanguage{"es_PE", 10250},
    LocaleLanguage{"es_AR", 11274}, LocaleLanguage{"es_EC", 12298}, LocaleLanguage{"es_CL", 13322},
    LocaleLanguage{"es_UY", 14346}, LocaleLanguage{"es_PY", 15370}, LocaleLanguage{"es_BO", 16394},
    LocaleLanguage{"es_SV", 17418}, LocaleLanguage{"es_HN", 18442}, LocaleLanguage{"es_NI", 19466},
    LocaleLanguage{"es_PR", 20490}, LocaleLanguage{"es_US", 21514}, LocaleLanguage{"et_EE", 1061},
    LocaleLanguage{"eu_ES", 1069},  LocaleLanguage{"fa_IR", 1065},  LocaleLanguage{"fi_FI", 1035},
    LocaleLanguage{"fo_FO", 1080},  LocaleLanguage{"fr_FR", 1036},  LocaleLanguage{"fr_BE", 2060},
    LocaleLanguage{"fr_CA", 3084},  LocaleLanguage{"fr_CH", 4108},  LocaleLanguage{"fr_LU", 5132},
    LocaleLanguage{"fr_MC", 6156},  LocaleLanguage{"ga_IE", 2108},  LocaleLanguage{"gl_ES", 1110},
    LocaleLanguage{"he_IL", 1037},  LocaleLanguage{"hi_IN", 1081},  LocaleLanguage{"hr_HR", 1050},
    LocaleLanguage{"hu_HU", 1038},  LocaleLanguage{"hy_AM", 1067},  LocaleLanguage{"id_ID", 1057},
    LocaleLanguage{"is_IS", 1039},  LocaleLanguage{"it_IT", 1040},  LocaleLanguage{"it_CH", 2064},
    LocaleLanguage{"ja_JP", 1041},  LocaleLanguage{"ka_GE", 1079},  LocaleLanguage{"kk_KZ", 1087},
    LocaleLanguage{"ko_KR", 1042},  LocaleLanguage{"lb_LU", 1134},  LocaleLanguage{"lt_LT", 1063},
    LocaleLanguage{"lv_LV", 1062},  LocaleLanguage{"mk_MK", 1071},  LocaleLanguage{"mr_IN", 1102},
    LocaleLanguage{"ms_MY", 1086},  LocaleLanguage{"mt_MT", 1082},  LocaleLanguage{"nb_NO", 1044},
    LocaleLanguage{"no_NO", 1044},  LocaleLanguage{"nn_NO", 2068},  LocaleLanguage{"nl_NL", 1043},
    LocaleLanguage{"nl_BE", 2067},  LocaleLanguage{"pl_PL", 1045},  LocaleLanguage{"pt_BR", 1046},
    LocaleLanguage{"pt_PT", 2070},  LocaleLanguage{"rm_CH", 1047},  LocaleLanguage{"ro_RO", 1048},
    LocaleLanguage{"ru_RU", 1049},  LocaleLanguage{"sk_SK", 1051},  LocaleLanguage{"sl_SI", 1060},
    LocaleLanguage{"sq_AL", 1052},  LocaleLanguage{"sr_RS", 10266}, LocaleLanguage{"sv_SE", 1053},
    LocaleLanguage{"sv_FI", 2077},  LocaleLanguage{"sw_KE", 1089},  LocaleLanguage{"ta_IN", 1097},
    LocaleLanguage{"te_IN", 1098},  LocaleLanguage{"th_TH", 1054},  LocaleLanguage{"tr_TR", 1055},
    LocaleLanguage{"uk_UA", 1058},  LocaleLanguage{"ur_PK", 1056},  LocaleLanguage{"vi_VN", 1066},
    LocaleLanguage{"zh_CN", 2052},  LocaleLanguage{"zh_TW", 1028},  LocaleLanguage{"zh_HK", 3076},
    LocaleLanguage{"zh_SG", 4100},  LocaleLanguage{"zh_MO", 5124},
};

std::string_view LanguagePart(std::string_view locale) {
    return locale.substr(0, locale.find('_'));
}

// The value of a "LANG=..." line of a locale file, without quotes; nothing for
// other lines.
std::string_view LangValueOfLine(std::string_view line) {
    const auto isBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    if (line.starts_with("export "))
        line.remove_prefix(7);
    if (!line.starts_with("LANG="))
        return {};
    line.remove_prefix(5);
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
        line.back() == line.front()) {
        line.remove_prefix(1);
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

uint16_t LanguageIdOfLocaleName(std::string_view locale) {
    // "fr_BE.UTF-8@euro": the codeset and the modifier say nothing of the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string name(locale);
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    if (name.empty())
        return 0;
    for (const LocaleLanguage& entry : kLocaleLanguages)
        if (EqualsIgnoringAsciiCase(entry.locale, name))
            return entry.id;
    const std::string_view language = LanguagePart(name);
    for (const LocaleLanguage& entry : kLocaleLanguages)
        if (EqualsIgnoringAsciiCase(LanguagePart(entry.locale), language))
            return entry.id;
    return 0;
}

uint16_t UserDefaultLanguageId(const EnvironmentLookup& environment) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(variable);
        if (value != nullptr && *value != '\0')
            return LanguageIdOfLocaleName(value);
    }
    return 0;
}

uint16_t UserDefaultLanguageId() {
    return UserDefaultLanguageId([](const char* name) { return std::getenv(name); });
}

uint16_t SystemDefaultLanguageId(const std::vector<std::filesystem::path>& localeFiles) {
    for (const std::filesystem::path& file : localeFiles) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const std::string_view value = LangValueOfLine(line);
            if (!value.empty())
                return LanguageIdOfLocaleName(value);
        }
    }
    return 0;
}

uint16_t SystemDefaultLanguageId() {
    return SystemDefaultLanguageId({"/etc/default/locale", "/etc/locale.conf"});
}

} // namespace kvx
