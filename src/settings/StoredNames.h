#pragma once

// Every section and value that the program keeps, in one place. The names are
// part of the user's stored data: changing one loses what users have stored
// under it. Sections are below the settings root "Software\<company>\<program>"
// of the current user's hive unless said otherwise.

#include "platform/ProgramInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx::stored {

inline constexpr std::u16string_view kCompany = u"Tervaluna";

// Sections.
inline constexpr std::u16string_view kSettings = u"Settings";
inline constexpr std::u16string_view kCurrencies = u"Currencies";
inline constexpr std::u16string_view kSortedRubrics = u"SortedRubrics";
// Followed by a rubric's code: that rubric's hidden units.
inline constexpr std::u16string_view kHiddenUnitsPrefix = u"NonAffichage\\";

// Values of "Settings".
inline constexpr std::u16string_view kLanguageDllName = u"LanguageDLLName";
inline constexpr std::u16string_view kLastCurrencyUpdate = u"LastCurrencyUpdate";
inline constexpr std::u16string_view kSyncAuto = u"SyncAuto";
inline constexpr std::u16string_view kSyncAutoRndis = u"SyncAutoRNDIS";
inline constexpr std::u16string_view kSyncAutoSyncEnd = u"SyncAutoSyncEnd";
// The device window's client area on the desktop when the program last ended,
// in pixels, and whether it was maximised (1) or not (0).
inline constexpr std::u16string_view kWindowLeft = u"WindowLeft";
inline constexpr std::u16string_view kWindowTop = u"WindowTop";
inline constexpr std::u16string_view kWindowWidth = u"WindowWidth";
inline constexpr std::u16string_view kWindowHeight = u"WindowHeight";
inline constexpr std::u16string_view kWindowMaximised = u"WindowMaximised";
// The maker's web server, as "https://host[:port]"; empty or absent: the address
// of the build, if any, else the European Central Bank's rates.
inline constexpr std::u16string_view kServerAddress = u"ServerAddress";
// The conversion screen's choices, each after a rubric's code; ".From" and ".To"
// are followed by "." and the sub-rubric in rubrics that have sub-rubrics.
inline constexpr std::u16string_view kFromSuffix = u".From";
inline constexpr std::u16string_view kToSuffix = u".To";
inline constexpr std::u16string_view kNotationSuffix = u".ViewResult";
inline constexpr std::u16string_view kPrecisionSuffix = u".PrecisionResult";
inline constexpr std::u16string_view kSubRubricSuffix = u".CurrentSousRubric";

// Values of "SortedRubrics": followed by a position 0 to 22.
inline constexpr std::u16string_view kSortRubPrefix = u"SortRub#";
// Values of a hidden-units section: the count, and the names "Item0", "Item1", ...
inline constexpr std::u16string_view kHiddenCount = u"Count";
inline constexpr std::u16string_view kHiddenItemPrefix = u"Item";

// In the local-machine hive, below the program key: the first-start marker.
inline constexpr std::u16string_view kNewInstall = u"NewInstall";
// In the local-machine hive: where a connection leaves the peer's address.
inline constexpr std::array<std::u16string_view, 2> kPeerKeys{u"Comm\\Tcpip\\Hosts\\ppp_peer",
                                                              u"Comm\\Tcpip\\Hosts\\dtpt_peer"};
inline constexpr std::u16string_view kPeerAddress = u"ipaddr";

// The defaults of what the conversion screen stores, for a rubric never opened.
inline constexpr int32_t kDefaultNotation = 0;
inline constexpr int32_t kDefaultPrecision = 8;
inline constexpr int32_t kDefaultSubRubric = 0;

// "Software\<company>\<program>": the settings root in the current user's hive
// and the program key in the local-machine hive.
inline std::u16string ProgramKey(std::u16string_view company = kCompany) {
    return u"Software\\" + std::u16string(company) + u"\\" + std::u16string(kProgramName);
}

// A name followed by a decimal number, as "Item3" or "SortRub#12".
inline std::u16string Numbered(std::u16string_view prefix, int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(prefix) + std::u16string(digits.begin(), digits.end());
}

enum class Type { String, Int, Binary };

// The table of what is stored: section, value name (a pattern where the name is
// built), type, and the default when it is absent.
struct Entry {
    std::u16string_view section;
    std::u16string_view name;
    Type type;
    std::u16string_view defaultValue;
};

inline constexpr std::array kTable{
    Entry{kSettings, kLanguageDllName, Type::String, u"(empty)"},
    Entry{kSettings, kLastCurrencyUpdate, Type::Binary, u"(absent: never)"},
    Entry{kSettings, kSyncAuto, Type::Int, u"0"},
    Entry{kSettings, kSyncAutoRndis, Type::Int, u"0"},
    Entry{kSettings, kSyncAutoSyncEnd, Type::Int, u"0"},
    Entry{kSettings, kWindowLeft, Type::Int, u"(absent: placed by the desktop)"},
    Entry{kSettings, kWindowTop, Type::Int, u"(absent: placed by the desktop)"},
    Entry{kSettings, kWindowWidth, Type::Int, u"480"},
    Entry{kSettings, kWindowHeight, Type::Int, u"640"},
    Entry{kSettings, kWindowMaximised, Type::Int, u"0"},
    Entry{kSettings, kServerAddress, Type::String, u"(empty: the build's address, else none)"},
    Entry{kSettings, u"<code>.From[.<sub-rubric>]", Type::String, u"(first unit)"},
    Entry{kSettings, u"<code>.To[.<sub-rubric>]", Type::String, u"(first unit)"},
    Entry{kSettings, u"<code>.ViewResult", Type::Int, u"0"},
    Entry{kSettings, u"<code>.PrecisionResult", Type::Int, u"8"},
    Entry{kSettings, u"<code>.CurrentSousRubric", Type::Int, u"0"},
    Entry{kCurrencies, u"<currency code>", Type::String, u"(empty)"},
    Entry{kSortedRubrics, u"SortRub#<position>", Type::Int, u"(the position)"},
    Entry{u"NonAffichage\\<code>", kHiddenCount, Type::Int, u"0"},
    Entry{u"NonAffichage\\<code>", u"Item<n>", Type::String, u"(empty)"},
};

} // namespace kvx::stored
