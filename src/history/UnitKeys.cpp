/*
 * Builds and resolves the keys that name units in stored rows. KeyOfUnit chooses the kind of key
 * from the rubric and the unit, and IsUnitKey checks only the text's form. FindUnitByKey looks a
 * key up in one rubric and returns nothing for a hidden unit.
 */
#include "history/UnitKeys.h"

#include <charconv>

namespace kvx {

namespace {

constexpr std::u16string_view kCodeTag = u"c:";
constexpr std::u16string_view kNameTag = u"n:";
constexpr std::u16string_view kPlaceTag = u"p:";

bool IsCurrencyRubric(const Rubric& rubric) {
    return rubric.code == RubricCode[kCurrencyRubric];
}

bool IsCustomRubric(const Rubric& rubric) {
    return rubric.code == RubricCode[kCustomRubric];
}

// "12:$*0.3048" as the position and the formula.
struct Place {
    int position = 0;
    std::u16string_view formula;
};

std::optional<Place> ReadPlace(std::u16string_view text) {
    const size_t colon = text.find(u':');
    // At most six digits may come before the colon, so the position fits an int and from_chars
    // cannot overflow; "1234567:x" is refused.
    if (colon == 0 || colon == std::u16string_view::npos || colon > 6)
        return std::nullopt;
    std::string digits;
    for (const char16_t ch : text.substr(0, colon)) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        digits += static_cast<char>(ch);
    }
    Place place;
    std::from_chars(digits.data(), digits.data() + digits.size(), place.position);
    place.formula = text.substr(colon + 1);
    if (place.formula.empty())
        return std::nullopt;
    return place;
}

} // namespace

std::u16string KeyOfUnit(const Rubric& rubric, int position) {
    const UnitDef& unit = rubric.UnitAt(position);
    // A currency unit with an empty code falls through to a place key.
    if (IsCurrencyRubric(rubric) && !unit.Extra().empty())
        return std::u16string(kCodeTag) + std::u16string(unit.Extra());
    if (IsCustomRubric(rubric))
        return std::u16string(kNameTag) + std::u16string(unit.Name());
    // Position 5 gives "p:5:" followed by the unit's formula from the base unit.
    const std::string digits = std::to_string(position);
    return std::u16string(kPlaceTag) + std::u16string(digits.begin(), digits.end()) + u":" +
           std::u16string(unit.FromBase());
}

bool IsUnitKey(std::u16string_view key) {
    if (key.starts_with(kCodeTag) || key.starts_with(kNameTag))
        return key.size() > kCodeTag.size();
    return key.starts_with(kPlaceTag) && ReadPlace(key.substr(kPlaceTag.size())).has_value();
}

std::optional<int> FindUnitByKey(const Rubric& rubric, std::u16string_view key) {
    const auto shown = [&](int position) -> std::optional<int> {
        if (rubric.UnitAt(position).Hidden() != 0)
            return std::nullopt;
        return position;
    };
    if (key.starts_with(kPlaceTag)) {
        const auto place = ReadPlace(key.substr(kPlaceTag.size()));
        if (!place || place->position >= rubric.UnitCount() ||
            rubric.UnitAt(place->position).FromBase() != place->formula)
            return std::nullopt;
        return shown(place->position);
    }
    const bool byCode = key.starts_with(kCodeTag);
    if (!byCode && !key.starts_with(kNameTag))
        return std::nullopt;
    // A code key is sought only in the currency rubric, and a name key only in the custom rubric.
    if (byCode ? !IsCurrencyRubric(rubric) : !IsCustomRubric(rubric))
        return std::nullopt;
    const std::u16string_view wanted = key.substr(kCodeTag.size());
    for (int position = 0; position < rubric.UnitCount(); ++position) {
        const UnitDef& unit = rubric.UnitAt(position);
        // The first unit with that code or name decides; when it is hidden, nothing is returned
        // and no later match is tried.
        if ((byCode ? unit.Extra() : unit.Name()) == wanted)
            return shown(position);
    }
    return std::nullopt;
}

} // namespace kvx
