#pragma once

// Every section and value that the program keeps, in one place. The names are
// part of the user's stored data: changing one loses what users have stored
// under it. Sections are below the settings root "Software\<company>\<program>"
// of the current user's hive unless said otherwise.

#include "platform/ProgramInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::stored {

inline constexpr std::u16string_view kCompany = u"Tervaluna";

// Sections.
inline constexpr std::u16string_view kSettings = u"Settings";
inline constexpr std::u16string_view kCurrencies = u"Currencies";
inline constexpr std::u16string_view kSortedRubrics = u"SortedRubrics";
// One value per currency code: the day of its stored rate, and where an update
// took it from.
inline constexpr std::u16string_view kCurrencyDates = u"CurrencyDates";
inline constexpr std::u16string_view kCurrencySources = u"CurrencySources";
// The recent conversions and the favourite pairs, one row a value.
inline constexpr std::u16string_view kHistory = u"History";
inline constexpr std::u16string_view kFavourites = u"Favourites";
// Followed by a rubric's code: that rubric's hidden units.
inline constexpr std::u16string_view kHiddenUnitsPrefix = u"NonAffichage\\";

// Values of "Settings".
inline constexpr std::u16string_view kLanguageDllName = u"LanguageDLLName";
inline constexpr std::u16string_view kLastCurrencyUpdate = u"LastCurrencyUpdate";
inline constexpr std::u16string_view kRatesDate = u"RatesDate";
inline constexpr std::u16string_view kRatesSource = u"RatesSource";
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
inline constexpr std::u16string_view kKeepHistory = u"KeepHistory";
// The conversion screen's choices, each after a rubric's code; ".From" and ".To"
// are followed by "." and the sub-rubric in rubrics that have sub-rubrics.
inline constexpr std::u16string_view kFromSuffix = u".From";
inline constexpr std::u16string_view kToSuffix = u".To";
inline constexpr std::u16string_view kNotationSuffix = u".ViewResult";
inline constexpr std::u16string_view kPrecisionSuffix = u".PrecisionResult";
inline constexpr std::u16string_view kSubRubricSuffix = u".CurrentSousRubric";

// Values of "SortedRubrics": followed by a position 0 to 22.
inline constexpr std::u16string_view kSortRubPrefix = u"SortRub#";
// Values of "History" and "Favourites": followed by the row's place, 0 first.
inline constexpr std::u16string_view kRowPrefix = u"Row";
// Values of a hidden-units section: the count, and the names "Item0", "Item1", ...
inline constexpr std::u16string_view kHiddenCount = u"Count";
inline constexpr std::u16string_view kHiddenItemPrefix = u"Item";

// In the local-machine hive, below the program key: the first-start marker.
inline constexpr std::u16string_view kNewInstall = u"NewInstall";
// In the local-machine hive: where a connection leaves the peer's address.
inline constexpr std::array<std::u16string_view, 2> kPeerKeys{u"Comm\\Tcpip\\Hosts\\ppp_peer",
                                                              u"Comm\\Tcpip\\Hosts\\dtpt_peer"};
inline constexpr std::u16string_view kPeerAddress = u"ipaddr";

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

// A value of the settings store with its type and the default that a read gives
// while it is absent. The section is below the settings root; SettingsStore::Read
// and SettingsStore::Write take these, so that each value's section, name, type
// and default are written once, here.
template <typename T> struct Value {
    std::u16string section;
    std::u16string name;
    T fallback;
};

using Bytes = std::vector<uint8_t>;

// The language module chosen at the first start, as the module's file name.
inline Value<std::u16string> LanguageModule() {
    return {std::u16string(kSettings), std::u16string(kLanguageDllName), {}};
}
// The time of the last successful rates update; absent: never.
inline Value<std::optional<Bytes>> LastCurrencyUpdate() {
    return {std::u16string(kSettings), std::u16string(kLastCurrencyUpdate), std::nullopt};
}
// The day the rates of the last update were set by their source, "YYYY-MM-DD"
// (the central bank's day of the quotes, else the day of the download); empty:
// unknown, as in stores of older versions.
inline Value<std::u16string> RatesDate() {
    return {std::u16string(kSettings), std::u16string(kRatesDate), {}};
}
// Where the rates of the last update came from: "ECB", or the host of the maker's
// server; empty: unknown.
inline Value<std::u16string> RatesSource() {
    return {std::u16string(kSettings), std::u16string(kRatesSource), {}};
}
// The handles of the automatic update's three registrations; 0: none.
inline Value<int32_t> AutoUpdateRegistration(std::u16string_view name) {
    return {std::u16string(kSettings), std::u16string(name), 0};
}
// The device window's normal place; left and top absent: placed by the desktop.
inline Value<std::optional<int32_t>> WindowLeft() {
    return {std::u16string(kSettings), std::u16string(kWindowLeft), std::nullopt};
}
inline Value<std::optional<int32_t>> WindowTop() {
    return {std::u16string(kSettings), std::u16string(kWindowTop), std::nullopt};
}
inline Value<int32_t> WindowWidth() {
    return {std::u16string(kSettings), std::u16string(kWindowWidth), 480};
}
inline Value<int32_t> WindowHeight() {
    return {std::u16string(kSettings), std::u16string(kWindowHeight), 640};
}
inline Value<int32_t> WindowMaximised() {
    return {std::u16string(kSettings), std::u16string(kWindowMaximised), 0};
}
// Empty: the build's address, else none.
inline Value<std::u16string> ServerAddress() {
    return {std::u16string(kSettings), std::u16string(kServerAddress), {}};
}

// Whether conversions are kept in "History": 1 (yes) or 0.
inline Value<int32_t> KeepHistory() {
    return {std::u16string(kSettings), std::u16string(kKeepHistory), 1};
}

// The conversion screen's choices of one rubric (by its code). The units are
// stored per sub-rubric where the rubric has sub-rubrics; empty: the first unit.
inline std::u16string UnitChoiceName(std::u16string_view code, std::u16string_view suffix,
                                     std::optional<int> subRubric) {
    std::u16string name = std::u16string(code) + std::u16string(suffix);
    if (subRubric)
        name += Numbered(u".", *subRubric);
    return name;
}
inline Value<std::u16string> FromUnit(std::u16string_view code,
                                      std::optional<int> subRubric = std::nullopt) {
    return {std::u16string(kSettings), UnitChoiceName(code, kFromSuffix, subRubric), {}};
}
inline Value<std::u16string> ToUnit(std::u16string_view code,
                                    std::optional<int> subRubric = std::nullopt) {
    return {std::u16string(kSettings), UnitChoiceName(code, kToSuffix, subRubric), {}};
}
inline Value<int32_t> Notation(std::u16string_view code) {
    return {std::u16string(kSettings), std::u16string(code) + std::u16string(kNotationSuffix), 0};
}
inline constexpr int32_t kDefaultPrecision = 8;
inline Value<int32_t> Precision(std::u16string_view code) {
    return {std::u16string(kSettings), std::u16string(code) + std::u16string(kPrecisionSuffix),
            kDefaultPrecision};
}
inline Value<int32_t> SubRubric(std::u16string_view code) {
    return {std::u16string(kSettings), std::u16string(code) + std::u16string(kSubRubricSuffix), 0};
}

// A currency's stored rate by its code, as the text the user or the update wrote
// (a leading manual mark: set by hand); empty: the built-in rate.
inline Value<std::u16string> CurrencyRate(std::u16string_view code) {
    return {std::u16string(kCurrencies), std::u16string(code), {}};
}

// The day of a currency's stored rate, "YYYY-MM-DD": the day it was typed by
// hand, or the day of the rates of the update that stored it; empty: unknown
// (a store of an older version; a downloaded rate then reads as of the last
// update's day).
inline Value<std::u16string> RateDate(std::u16string_view code) {
    return {std::u16string(kCurrencyDates), std::u16string(code), {}};
}
// The source of a currency's downloaded rate, as RatesSource says it: an update
// that leaves a currency out leaves it its own day and source.
inline Value<std::u16string> RateSource(std::u16string_view code) {
    return {std::u16string(kCurrencySources), std::u16string(code), {}};
}

// The rubric shown at a position of the user's order; absent: the rubric of that index.
inline Value<int32_t> RubricAtPosition(int position) {
    return {std::u16string(kSortedRubrics), Numbered(kSortRubPrefix, position), position};
}

// One row of the recent conversions, newest first, or of the favourite pairs in
// the user's order, as history/HistoryRows.h writes it; empty: no row.
inline Value<std::u16string> HistoryRow(int place) {
    return {std::u16string(kHistory), Numbered(kRowPrefix, place), {}};
}
inline Value<std::u16string> FavouriteRow(int place) {
    return {std::u16string(kFavourites), Numbered(kRowPrefix, place), {}};
}

// A rubric's hidden units: their count and each unit's name.
inline std::u16string HiddenUnitsSection(std::u16string_view code) {
    return std::u16string(kHiddenUnitsPrefix) + std::u16string(code);
}
inline Value<int32_t> HiddenUnitCount(std::u16string_view code) {
    return {HiddenUnitsSection(code), std::u16string(kHiddenCount), 0};
}
inline Value<std::u16string> HiddenUnit(std::u16string_view code, int item) {
    return {HiddenUnitsSection(code), Numbered(kHiddenItemPrefix, item), {}};
}

// Every value of the store, each pattern given by one instance (rubric LEN,
// currency USD, position 3, item 0), for whoever walks them all.
template <typename Visitor> void ForEachStoredValue(Visitor&& visit) {
    visit(LanguageModule());
    visit(LastCurrencyUpdate());
    visit(AutoUpdateRegistration(kSyncAuto));
    visit(AutoUpdateRegistration(kSyncAutoRndis));
    visit(AutoUpdateRegistration(kSyncAutoSyncEnd));
    visit(WindowLeft());
    visit(WindowTop());
    visit(WindowWidth());
    visit(WindowHeight());
    visit(WindowMaximised());
    visit(ServerAddress());
    visit(FromUnit(u"LEN"));
    visit(ToUnit(u"LEN"));
    visit(FromUnit(u"TME", 1));
    visit(ToUnit(u"TME", 1));
    visit(Notation(u"LEN"));
    visit(Precision(u"LEN"));
    visit(SubRubric(u"TME"));
    visit(CurrencyRate(u"USD"));
    visit(RatesDate());
    visit(RatesSource());
    visit(RateDate(u"USD"));
    visit(RateSource(u"USD"));
    visit(RubricAtPosition(3));
    visit(HiddenUnitCount(u"LEN"));
    visit(HiddenUnit(u"LEN", 0));
    visit(KeepHistory());
    visit(HistoryRow(0));
    visit(FavouriteRow(0));
}

} // namespace kvx::stored
