#include "session/UnitNames.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <tuple>

namespace kvx {

namespace {

// Units of different sub-rubrics measure different quantities (an activity and a
// dose): they are as far apart as units of different rubrics.
constexpr int kGroupsPerRubric = 1024;

size_t EditDistance(std::u16string_view a, std::u16string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::u16string WithoutControlCharacters(std::u16string_view text) {
    std::u16string clean;
    clean.reserve(text.size());
    for (const char16_t ch : text)
        clean.push_back(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) ? char16_t{0xFFFD} : ch);
    return clean;
}

std::u16string QuotedForMessage(std::u16string_view text) {
    // What was typed goes back to a terminal: its control characters must not
    // reach it as such.
    return u"\"" + WithoutControlCharacters(text) + u"\"";
}

namespace {

std::u16string Quoted(std::u16string_view name) {
    return QuotedForMessage(name);
}

} // namespace

UnitNames::UnitNames(const UnitCatalogue& catalogue) : catalogue_(catalogue) {}

const UnitNames::Index& UnitNames::GetIndex() const {
    // Built at the first word that is not a symbol: "12 ft m" never needs it, and
    // its cost grows with every unit of every rubric.
    if (index_)
        return *index_;
    Index& index = index_.emplace();
    std::vector<Entry> built;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& units = catalogue_[rubric];
        for (int unit = 0; unit < units.UnitCount(); ++unit) {
            const UnitDef& def = units.UnitAt(unit);
            if (def.Hidden() == 0) {
                for (const std::u16string& symbol : units.SymbolsAt(unit))
                    index.symbols.emplace_back(symbol, UnitRef{rubric, unit});
            }
            built.push_back({FoldUnicodeCase(def.Name()), {rubric, unit}, def.Hidden() != 0});
            if (rubric == kCurrencyRubric && !def.Extra().empty())
                built.push_back(
                    {FoldUnicodeCase(def.Extra()), {rubric, unit}, def.Hidden() != 0, true});
        }
    }
    // Sorted by name, then in catalogue order: sorting positions moves no
    // strings, which a stable sort of the entries did at each of its merges.
    std::vector<uint32_t> order(built.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&built](uint32_t a, uint32_t b) {
        const int compared = built[a].folded.compare(built[b].folded);
        return compared < 0 || (compared == 0 && a < b);
    });
    index.entries.reserve(built.size());
    for (const uint32_t i : order)
        index.entries.push_back(std::move(built[i]));
    return index;
}

std::optional<int> UnitNames::FindRubric(std::u16string_view codeOrName) const {
    if (const auto index = FindRubricIndex(codeOrName))
        return index;
    const std::u16string folded = FoldUnicodeCase(codeOrName);
    if (folded.empty())
        return std::nullopt;
    std::optional<int> beginning;
    int beginnings = 0;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const std::u16string name = FoldUnicodeCase(catalogue_[rubric].name);
        if (name == folded)
            return rubric;
        if (name.starts_with(folded)) {
            beginning = rubric;
            ++beginnings;
        }
    }
    return beginnings == 1 ? beginning : std::nullopt;
}

std::vector<UnitRef> UnitNames::SymbolCandidates(std::u16string_view typed) const {
    if (std::vector<UnitRef> units = SymbolMatches(typed); !units.empty())
        return units;
    const size_t colon = typed.find(u':');
    if (colon == std::u16string_view::npos)
        return {};
    const auto rubric = FindRubric(typed.substr(0, colon));
    if (!rubric)
        return {};
    return SymbolMatches(typed.substr(colon + 1), rubric);
}

std::vector<UnitRef> UnitNames::Candidates(std::u16string_view typed) const {
    const std::vector<Entry>& entries = GetIndex().entries;
    std::optional<int> onlyRubric;
    std::u16string folded = FoldUnicodeCase(typed);
    // "Rubric:Name", unless the whole text is itself a unit's name.
    const size_t colon = typed.find(u':');
    if (colon != std::u16string_view::npos) {
        const auto whole =
            std::equal_range(entries.begin(), entries.end(), Entry{folded, {}, false},
                             [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
        if (whole.first == whole.second) {
            if (const auto rubric = FindRubric(typed.substr(0, colon))) {
                onlyRubric = rubric;
                folded = FoldUnicodeCase(typed.substr(colon + 1));
            }
        }
    }
    if (folded.empty())
        return {};

    const auto inScope = [&](const Entry& entry) {
        return !onlyRubric || entry.unit.rubric == *onlyRubric;
    };
    std::vector<UnitRef> exact;
    std::vector<UnitRef> beginning;
    for (auto it =
             std::lower_bound(entries.begin(), entries.end(), folded,
                              [](const Entry&a, const std::u16string&b) { return a.folded < b; });
         it != entries.end() && it->folded.starts_with(folded); ++it) {
        if (!inScope(*it))
            continue;
        const bool same = it->folded.size() == folded.size();
        if (same && std::none_of(exact.begin(), exact.end(), [&](const UnitRef& known) {
                return known.rubric == it->unit.rubric && known.unit == it->unit.unit;
            }))
            exact.push_back(it->unit);
        else if (!same && !it->hidden && !it->currencyCode)
            beginning.push_back(it->unit);
    }
    return exact.empty() ? beginning : exact;
}

std::vector<UnitRef> UnitNames::SymbolMatches(std::u16string_view typed,
                                              std::optional<int> onlyRubric) const {
    std::vector<UnitRef> units;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        if (onlyRubric && rubric != *onlyRubric)
            continue;
        if (const auto unit = catalogue_[rubric].FindSymbol(typed))
            units.push_back({rubric, *unit});
    }
    return units;
}

int UnitNames::GroupOf(const UnitRef& unit) const {
    const Rubric& rubric = catalogue_[unit.rubric];
    int subRubric = 0;
    if (!rubric.subRubrics.empty()) {
        const auto index = rubric.UnitAt(unit.unit).SubRubricIndex();
        // A unit that names no sub-rubric of its rubric stands alone.
        subRubric = index && *index >= 0 && *index < rubric.SubRubricCount()
                        ? *index
                        : kGroupsPerRubric - 1 - (unit.unit % (kGroupsPerRubric / 2));
    }
    return unit.rubric * kGroupsPerRubric + subRubric;
}

std::u16string UnitNames::RubricName(int rubric) const {
    const std::u16string& name = catalogue_[rubric].name;
    return name.empty() ? std::u16string(RubricCode[rubric]) : name;
}

std::u16string UnitNames::PlaceOf(const UnitRef& unit) const {
    const Rubric& rubric = catalogue_[unit.rubric];
    std::u16string place = RubricName(unit.rubric);
    if (!rubric.subRubrics.empty()) {
        const auto index = rubric.UnitAt(unit.unit).SubRubricIndex();
        if (index && *index >= 0 && *index < rubric.SubRubricCount())
            place += u": " + rubric.SubRubricAt(*index);
    }
    return place;
}

// At most five units by name, with their rubric's code when they lie in several
// rubrics, so that the user can copy the one meant.
std::u16string UnitNames::Described(const std::vector<UnitRef>& units) const {
    std::set<int> rubrics;
    for (const UnitRef& unit : units)
        rubrics.insert(unit.rubric);
    std::u16string text;
    for (size_t i = 0; i < units.size() && i < kMostNearMatches; ++i) {
        if (i > 0)
            text += u", ";
        if (rubrics.size() > 1)
            text += std::u16string(RubricCode[units[i].rubric]) + u":";
        text += catalogue_[units[i].rubric].UnitAt(units[i].unit).Name();
    }
    if (units.size() > kMostNearMatches)
        text += u", …";
    return text;
}

std::vector<std::u16string> UnitNames::NearMatches(std::u16string_view typed) const {
    std::u16string folded = FoldUnicodeCase(typed);
    std::optional<int> onlyRubric;
    if (const size_t colon = typed.find(u':'); colon != std::u16string_view::npos) {
        if (const auto rubric = FindRubric(typed.substr(0, colon))) {
            onlyRubric = rubric;
            folded = FoldUnicodeCase(typed.substr(colon + 1));
        }
    }
    // A name that holds the typed text comes first, then the names closest to it
    // by edit distance, over the whole name or its beginning.
    if (folded.empty())
        return {};
    const size_t allowed = std::max<size_t>(1, folded.size() / 3);
    std::vector<std::tuple<size_t, std::u16string_view, UnitRef>> scored;
    for (const Entry& entry : GetIndex().entries) {
        if (entry.hidden || entry.currencyCode || (onlyRubric && entry.unit.rubric != *onlyRubric))
            continue;
        size_t score = 0;
        if (entry.folded.find(folded) == std::u16string::npos) {
            const size_t distance = std::min(
                EditDistance(folded, entry.folded),
                EditDistance(folded, std::u16string_view(entry.folded).substr(0, folded.size())));
            if (distance > allowed)
                continue;
            score = distance;
        }
        scored.emplace_back(score, entry.folded, entry.unit);
    }
    // Symbols are short: only a whole one that is a letter or so away is near, and
    // one typed in the wrong letter case ("MM", "Mbar") is the nearest of all.
    for (const auto& [symbol, unit] : GetIndex().symbols) {
        if (onlyRubric && unit.rubric != *onlyRubric)
            continue;
        const size_t distance = EditDistance(folded, FoldUnicodeCase(symbol));
        if (distance == 0 || (folded.size() >= 2 && distance <= allowed))
            // A negative rubric marks a symbol, shown as it is written.
            scored.emplace_back(distance, symbol, UnitRef{-1 - unit.rubric, unit.unit});
    }
    // At the same distance a symbol comes first: a short word was most likely one.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return std::pair(std::get<0>(a), std::get<2>(a).rubric >= 0) <
               std::pair(std::get<0>(b), std::get<2>(b).rubric >= 0);
    });
    std::vector<std::u16string> names;
    for (const auto& [score, name, unit] : scored) {
        // A symbol is shown as it is written, a name as the catalogue spells it.
        const std::u16string shown(unit.rubric < 0
                                       ? std::u16string(name)
                                       : catalogue_[unit.rubric].UnitAt(unit.unit).Name());
        if (std::find(names.begin(), names.end(), shown) == names.end())
            names.push_back(shown);
        if (names.size() == kMostNearMatches)
            break;
    }
    return names;
}

std::vector<UnitRef> UnitNames::Find(std::u16string_view typed) const {
    std::vector<UnitRef> units = SymbolCandidates(typed);
    return units.empty() ? Candidates(typed) : units;
}

std::u16string UnitNames::UnknownUnitMessage(std::u16string_view typed) const {
    std::u16string message = u"unknown unit " + Quoted(typed);
    const auto near = NearMatches(typed);
    for (size_t i = 0; i < near.size(); ++i)
        message += (i == 0 ? u"; near matches: " : u", ") + near[i];
    return message;
}

UnitPair UnitNames::Resolve(std::u16string_view from, std::u16string_view to) const {
    UnitPair pair;
    // A symbol is what was typed, letter for letter: it comes before any name. A
    // name is still tried where the symbol pairs with nothing ("mil", the angle's
    // symbol, and "Mil", a length's name).
    std::array<std::vector<UnitRef>, 2> fromTiers = {SymbolCandidates(from), {}};
    std::array<std::vector<UnitRef>, 2> toTiers = {SymbolCandidates(to), {}};
    // Two symbols that pair settle it without the names, whose index costs more
    // than the rest of a conversion.
    const bool symbolsPair =
        std::any_of(fromTiers[0].begin(), fromTiers[0].end(), [&](const UnitRef& a) {
            return std::any_of(toTiers[0].begin(), toTiers[0].end(),
                               [&](const UnitRef& b) { return GroupOf(a) == GroupOf(b); });
        });
    if (!symbolsPair) {
        fromTiers[1] = Candidates(from);
        toTiers[1] = Candidates(to);
    }
    const std::vector<UnitRef>& fromUnits = fromTiers[0].empty() ? fromTiers[1] : fromTiers[0];
    const std::vector<UnitRef>& toUnits = toTiers[0].empty() ? toTiers[1] : toTiers[0];
    for (const auto& [typed, units] : {std::pair{from, &fromUnits}, std::pair{to, &toUnits}}) {
        if (!units->empty())
            continue;
        pair.error = UnknownUnitMessage(typed);
        return pair;
    }

    std::vector<UnitRef> pairedFrom;
    std::vector<UnitRef> pairedTo;
    const auto add = [](std::vector<UnitRef>& list, const UnitRef& unit) {
        if (std::none_of(list.begin(), list.end(), [&](const UnitRef& known) {
                return known.rubric == unit.rubric && known.unit == unit.unit;
            }))
            list.push_back(unit);
    };
    size_t pairs = 0;
    for (const auto& fromTier : fromTiers) {
        for (const auto& toTier : toTiers) {
            for (const UnitRef& a : fromTier) {
                for (const UnitRef& b : toTier) {
                    if (GroupOf(a) != GroupOf(b))
                        continue;
                    ++pairs;
                    pair.from = a;
                    pair.to = b;
                    add(pairedFrom, a);
                    add(pairedTo, b);
                }
            }
            if (pairs > 0)
                break;
        }
        if (pairs > 0)
            break;
    }
    if (pairs == 1)
        return pair;

    pair.from.reset();
    pair.to.reset();
    if (pairs == 0) {
        const auto places = [&](const std::vector<UnitRef>& units) {
            std::vector<std::u16string> names;
            for (const UnitRef& unit : units) {
                std::u16string place = PlaceOf(unit);
                if (std::find(names.begin(), names.end(), place) == names.end())
                    names.push_back(std::move(place));
            }
            std::u16string text;
            for (size_t i = 0; i < names.size() && i < kMostNearMatches; ++i)
                text += (i == 0 ? u"" : u", ") + names[i];
            return text;
        };
        pair.error = u"the units are not in the same rubric: " + Quoted(from) + u" is in " +
                     places(fromUnits) + u", " + Quoted(to) + u" in " + places(toUnits);
        return pair;
    }
    const bool fromAmbiguous = pairedFrom.size() > 1;
    pair.error = u"ambiguous unit " + Quoted(fromAmbiguous ? from : to) + u": " +
                 Described(fromAmbiguous ? pairedFrom : pairedTo);
    return pair;
}

} // namespace kvx
