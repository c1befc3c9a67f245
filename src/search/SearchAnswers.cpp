#include "search/SearchAnswers.h"

#include "platform/Text.h"
#include "session/NumberReader.h"
#include "session/Request.h"

#include <array>
#include <utility>

namespace kvx {

namespace {

using Targets = std::pair<std::u16string_view, std::array<std::u16string_view, 6>>;

// Metric and imperial side by side, the most common first: the list is cut to
// what the search shows.
constexpr std::array<Targets, 15> kCommonTargets = {{
    {u"LEN", {u"m", u"cm", u"ft", u"in", u"km", u"mi"}},
    {u"MAS", {u"kg", u"g", u"lb", u"oz", u"st", u"t"}},
    {u"TMP", {u"°C", u"°F", u"K"}},
    {u"VOL", {u"L", u"mL", u"m³", u"gal", u"fl oz", u"cup"}},
    {u"SPD", {u"km/h", u"mph", u"m/s", u"kn"}},
    {u"ARE", {u"m²", u"ha", u"ft²", u"ac", u"km²", u"mi²"}},
    {u"TME", {u"s", u"min", u"h", u"d", u"wk", u"yr"}},
    {u"CNY", {u"EUR", u"USD", u"GBP", u"JPY", u"CHF", u"CNY"}},
    {u"NRJ", {u"J", u"kJ", u"kWh", u"kcal", u"Btu"}},
    {u"PWR", {u"W", u"kW", u"hp", u"PS"}},
    {u"PSN", {u"Pa", u"kPa", u"bar", u"psi", u"atm", u"mmHg"}},
    {u"ANG", {u"°", u"rad", u"gon", u"tr"}},
    {u"CPR", {u"B", u"kB", u"MB", u"GB", u"KiB", u"MiB"}},
    {u"FCE", {u"N", u"kN", u"kgf", u"lbf"}},
    {u"CON", {u"L/100 km", u"km/L", u"mpg"}},
}};

// The quantity read against its own last unit ("20 °C °C", "5 ft 3 in in"):
// the rubric and the unit of a quantity typed without a target.
std::optional<ReadRequest> ReadQuantityAlone(const UnitNames& names, std::u16string_view text) {
    const std::vector<std::u16string_view> words = SplitWords(text);
    if (words.size() < 2)
        return std::nullopt;
    const std::u16string_view last = words.back();
    // The last word must be a unit, not the number of "ft 12".
    if (ReadLeadingNumber(last).length > 0)
        return std::nullopt;
    std::u16string alone(text);
    alone += u" ";
    alone += last;
    return ReadWholeRequest(names, alone);
}

} // namespace

std::vector<std::u16string_view> CommonTargets(std::u16string_view rubricCode) {
    for (const auto& [code, targets] : kCommonTargets) {
        if (code != rubricCode)
            continue;
        std::vector<std::u16string_view> listed;
        for (const std::u16string_view target : targets) {
            if (!target.empty())
                listed.push_back(target);
        }
        return listed;
    }
    return {};
}

SearchRequests FindSearchRequests(const UnitNames& names, const RubricFormat& format,
                                  std::u16string_view text, bool withCommonTargets, size_t most) {
    SearchRequests found;
    if (most == 0 || text.size() > kLongestSearchRequest)
        return found;
    if (AnswerRequest(names, format, text)) {
        found.requests.emplace_back(text);
        found.whole = true;
        return found;
    }
    if (!withCommonTargets)
        return found;
    const auto quantity = ReadQuantityAlone(names, text);
    if (!quantity)
        return found;
    for (const std::u16string_view target :
         CommonTargets(names.Catalogue()[quantity->from.rubric].code)) {
        if (found.requests.size() == most)
            break;
        std::u16string request = std::u16string(text) + u" " + std::u16string(target);
        const auto answer = AnswerRequest(names, format, request);
        // The quantity's own unit is no target of it.
        if (!answer || answer->to == quantity->from || answer->to.rubric != quantity->from.rubric)
            continue;
        found.requests.push_back(std::move(request));
    }
    return found;
}

} // namespace kvx
