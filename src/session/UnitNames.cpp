#include "session/UnitNames.h"

#include "catalogue/UnitSymbols.h"
#include "platform/Text.h"
#include "session/NumberReader.h"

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

// The edit distance of two texts when it is at most `limit`, else limit + 1. Only
// the band of cells within `limit` of the diagonal can stay within it, and once a
// whole row of the band exceeds it, nothing after can come back: a long word
// unlike every name costs a few rows, not its length times the name's.
size_t EditDistance(std::u16string_view a, std::u16string_view b, size_t limit) {
    const size_t beyond = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return beyond;
    std::vector<size_t> row(b.size() + 1, beyond);
    for (size_t j = 0; j <= std::min(b.size(), limit); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        const size_t first = i > limit ? i - limit : 1;
        const size_t last = std::min(b.size(), i + limit);
        size_t diagonal = row[first - 1];
        row[first - 1] = first == 1 && i <= limit ? i : beyond;
        size_t best = row[first - 1];
        for (size_t j = first; j <= last; ++j) {
            const size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            row[j] = std::min(row[j], beyond);
            diagonal = above;
            best = std::min(best, row[j]);
        }
        if (last < b.size())
            row[last + 1] = beyond;
        if (best > limit)
            return beyond;
    }
    return std::min(row[b.size()], beyond);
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

UnitNames::UnitNames(const UnitCatalogue& catalogue) : catalogue_(catalogue) {
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& units = catalogue[rubric];
        for (int unit = 0; unit < units.UnitCount(); ++unit) {
            const bool hidden = units.UnitAt(unit).Hidden() != 0;
            for (const std::u16string& symbol : units.SymbolsAt(unit)) {
                longestSymbol_ = std::max(longestSymbol_, symbol.size());
                if (!hidden)
                    symbols_.emplace_back(symbol, UnitRef{rubric, unit});
            }
        }
    }
}

const std::vector<UnitNames::Entry>& UnitNames::Entries() const {
    // Built at the first word that needs a name: "12 ft m" never does, and the
    // index of every unit's folded name costs more than the rest of a conversion.
    if (entries_)
        return *entries_;
    std::vector<Entry> built;
    for (int rubric = 0; rubric < kRubricCount; ++rubric) {
        const Rubric& units = catalogue_[rubric];
        for (int unit = 0; unit < units.UnitCount(); ++unit) {
            const UnitDef& def = units.UnitAt(unit);
            if (units.ShadowsBuiltIn(unit)) {
                // A custom unit named like a built-in one goes by "Name (custom)",
                // in the language's word or in English: the plain name stays the
                // built-in unit's, so that what named it before still does.
                built.push_back(
                    {FoldUnicodeCase(units.DistinctName(unit)), {rubric, unit}, def.Hidden() != 0});
                const std::u16string english = std::u16string(def.Name()) + u" (custom)";
                if (FoldUnicodeCase(english) != built.back().folded)
                    built.push_back({FoldUnicodeCase(english), {rubric, unit}, def.Hidden() != 0});
            } else {
                built.push_back({FoldUnicodeCase(def.Name()), {rubric, unit}, def.Hidden() != 0});
            }
            if (rubric == kCurrencyRubric && !def.Extra().empty())
                built.push_back(
                    {FoldUnicodeCase(def.Extra()), {rubric, unit}, def.Hidden() != 0, true});
        }
    }
    // Sorted by name, then in catalogue order: sorting positions moves no strings,
    // which a stable sort of the entries did at each of its merges.
    std::vector<uint32_t> order(built.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&built](uint32_t a, uint32_t b) {
        const int compared = built[a].folded.compare(built[b].folded);
        return compared < 0 || (compared == 0 && a < b);
    });
    std::vector<Entry>& entries = entries_.emplace();
    entries.reserve(built.size());
    for (const uint32_t i : order)
        entries.push_back(std::move(built[i]));
    return entries;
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

std::vector<UnitRef> UnitNames::NameCandidates(std::u16string_view typed, bool& exact) const {
    const std::vector<Entry>& entries = Entries();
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
    exact = false;
    if (folded.empty())
        return {};

    const auto inScope = [&](const Entry& entry) {
        return !onlyRubric || entry.unit.rubric == *onlyRubric;
    };
    std::vector<UnitRef> whole;
    std::vector<UnitRef> beginning;
    for (auto it =
             std::lower_bound(entries.begin(), entries.end(), folded,
                              [](const Entry&a, const std::u16string&b) { return a.folded < b; });
         it != entries.end() && it->folded.starts_with(folded); ++it) {
        if (!inScope(*it))
            continue;
        const bool same = it->folded.size() == folded.size();
        if (same && std::find(whole.begin(), whole.end(), it->unit) == whole.end())
            whole.push_back(it->unit);
        // One letter begins too many names to stand for one: "k" is no kilometre.
        else if (!same && !it->hidden && !it->currencyCode && folded.size() >= 2)
            beginning.push_back(it->unit);
    }
    exact = !whole.empty();
    return exact ? whole : beginning;
}

std::vector<UnitRef> UnitNames::SymbolMatches(std::u16string_view typed,
                                              std::optional<int> onlyRubric) const {
    std::vector<UnitRef> units;
    if (typed.size() > longestSymbol_)
        return units;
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
        text += catalogue_[units[i].rubric].DistinctName(units[i].unit);
    }
    if (units.size() > kMostNearMatches)
        text += u", …";
    return text;
}

namespace {

// A word as the lookup compares it: composed (NFC), every blank a space, runs of
// blanks one, none at the ends.
std::u16string Normalised(std::u16string_view typed) {
    std::u16string composed = ComposedText(typed);
    std::u16string text;
    text.reserve(composed.size());
    for (const char16_t ch : composed) {
        if (!IsBlank(ch))
            text.push_back(ch);
        else if (!text.empty() && text.back() != u' ')
            text.push_back(u' ');
    }
    if (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view by) {
    for (size_t at = text.find(what); at != std::u16string::npos;
         at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

// Ways of typing a symbol on a plain keyboard that the symbols themselves do not
// list: "km/hr", "ft^2", "sq. ft", "cu.in", "deg F", "degf".
std::vector<std::u16string> SymbolSpellings(std::u16string_view word) {
    std::vector<std::u16string> spellings;
    std::u16string text(word);
    ReplaceAll(text, u"^2", u"²");
    ReplaceAll(text, u"^3", u"³");
    if (text.ends_with(u"/hr"))
        text.replace(text.size() - 2, 2, u"h");
    if (text == u"hr")
        text = u"h";
    for (const std::u16string_view prefix : {u"sq", u"cu"}) {
        if (text.size() > 3 && text.starts_with(prefix) && text[2] == u'.') {
            text.erase(2, 1);
            if (text[2] != u' ')
                text.insert(2, 1, u' ');
        }
    }
    if (text != word)
        spellings.push_back(text);
    for (const std::u16string_view prefix : {u"deg. ", u"deg ", u"deg"}) {
        if (text.size() > prefix.size() && text.starts_with(prefix)) {
            spellings.push_back(u"°" + text.substr(prefix.size()));
            break;
        }
    }
    return spellings;
}

// The singular of a plural or irregular form: "feet", "inches", "miles", "lbs".
std::vector<std::u16string> SingularForms(std::u16string_view word) {
    std::vector<std::u16string> forms;
    if (EqualsIgnoringAsciiCase(word, u"feet"))
        forms.push_back(std::u16string(word.substr(0, 1)) + (word[1] == u'E' ? u"OOT" : u"oot"));
    if (word.size() > 4 && (word.ends_with(u"ies") || word.ends_with(u"IES")))
        forms.push_back(std::u16string(word.substr(0, word.size() - 3)) + u"y");
    for (const std::u16string_view plural : {u"s", u"es"}) {
        if (word.size() > plural.size() + 1 &&
            EqualsIgnoringAsciiCase(word.substr(word.size() - plural.size()), plural))
            forms.push_back(std::u16string(word.substr(0, word.size() - plural.size())));
    }
    return forms;
}

// Letters of one case only: "KG", "kwh", "°f". A word of mixed case ("Mbar") was
// typed with its case meant, and mega is not milli.
bool HasOneLetterCase(std::u16string_view word) {
    bool upper = false;
    bool lower = false;
    for (const char16_t ch : word) {
        upper = upper || (ch >= u'A' && ch <= u'Z');
        lower = lower || (ch >= u'a' && ch <= u'z');
    }
    return !(upper && lower);
}

// Case folded, without dots, hyphens and the blanks between two letters: "floz"
// is "fl oz", "lightyear" "Light-year"; "ft 3" stays apart from "ft3".
std::u16string LooseKey(std::u16string_view text) {
    const std::u16string folded = FoldUnicodeCase(text);
    const auto letter = [&](size_t at) {
        return at < folded.size() && !(folded[at] >= u'0' && folded[at] <= u'9') &&
               !IsBlank(folded[at]);
    };
    std::u16string key;
    for (size_t at = 0; at < folded.size(); ++at) {
        const char16_t ch = folded[at];
        if (ch == u'.' || ch == u'-' || ch == u'·')
            continue;
        if (IsBlank(ch) && at > 0 && letter(at - 1) && letter(at + 1))
            continue;
        key.push_back(ch);
    }
    return key;
}

void AddOnce(std::vector<UnitRef>& units, const UnitRef& unit) {
    if (std::find(units.begin(), units.end(), unit) == units.end())
        units.push_back(unit);
}

} // namespace

void UnitNames::BuildLooseKeys() const {
    if (looseBuilt_)
        return;
    looseBuilt_ = true;
    for (const auto& [symbol, unit] : symbols_)
        looseSymbols_.emplace_back(LooseKey(symbol), unit);
    for (const Entry& entry : Entries()) {
        if (!entry.hidden && !entry.currencyCode)
            looseNames_.emplace_back(LooseKey(entry.folded), entry.unit);
        size_t word = 0;
        for (const char16_t ch : entry.folded) {
            word = ch == u' ' || ch == u'-' || ch == u'(' || ch == u')' ? 0 : word + 1;
            longestNameWord_ = std::max(longestNameWord_, word);
        }
    }
    // Sorted by key, so that a word is looked up, not compared with every key;
    // a stable sort keeps the catalogue's order among equal keys.
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(looseSymbols_.begin(), looseSymbols_.end(), byKey);
    std::stable_sort(looseNames_.begin(), looseNames_.end(), byKey);
}

namespace {

std::vector<UnitRef> UnitsWithKey(const std::vector<std::pair<std::u16string, UnitRef>>& keyed,
                                  const std::u16string& key) {
    std::vector<UnitRef> units;
    const auto first = std::lower_bound(keyed.begin(), keyed.end(), key,
                                        [](const auto& a, const auto& b) { return a.first < b; });
    for (auto it = first; it != keyed.end() && it->first == key; ++it)
        AddOnce(units, it->second);
    return units;
}

} // namespace

std::vector<UnitRef> UnitNames::LooseSymbolMatches(std::u16string_view typed) const {
    // One letter in another case is another unit ("k" is no kelvin, "f" no
    // degree Fahrenheit).
    if (typed.size() < 2 || !HasOneLetterCase(typed))
        return {};
    if (typed.size() > 2 * longestSymbol_)
        return {};
    BuildLooseKeys();
    return UnitsWithKey(looseSymbols_, LooseKey(typed));
}

std::vector<UnitRef> UnitNames::LooseNameMatches(std::u16string_view typed) const {
    BuildLooseKeys();
    return UnitsWithKey(looseNames_, LooseKey(typed));
}

std::vector<UnitRef> UnitNames::NameWordMatches(std::u16string_view typed) const {
    const std::u16string folded = FoldUnicodeCase(typed);
    // A short word is a part of too many names to stand for one; one longer than
    // every word of every name is a word of none.
    BuildLooseKeys();
    if (folded.size() < 4 || folded.size() > longestNameWord_)
        return {};
    std::vector<UnitRef> units;
    for (const Entry& entry : Entries()) {
        if (entry.hidden || entry.currencyCode)
            continue;
        for (size_t at = entry.folded.find(folded); at != std::u16string::npos;
             at = entry.folded.find(folded, at + 1)) {
            const size_t end = at + folded.size();
            const auto apart = [](char16_t ch) { return ch == u' ' || ch == u'-' || ch == u'('; };
            if ((at == 0 || apart(entry.folded[at - 1])) &&
                (end == entry.folded.size() || apart(entry.folded[end]) ||
                 entry.folded[end] == u')')) {
                AddOnce(units, entry.unit);
                break;
            }
        }
    }
    return units;
}

std::vector<UnitRef> UnitNames::ExactNames(std::u16string_view typed) const {
    bool exact = false;
    std::vector<UnitRef> units = NameCandidates(typed, exact);
    return exact ? units : std::vector<UnitRef>{};
}

UnitNames::WordUnits UnitNames::LookUp(std::u16string_view typed) const {
    const std::u16string text = Normalised(typed);
    WordUnits found;
    if (text.empty())
        return found;
    found.symbols = SymbolCandidates(text);
    bool exact = false;
    std::vector<UnitRef> names = NameCandidates(text, exact);
    if (!found.symbols.empty() || exact) {
        found.names = std::move(names);
        return found;
    }
    std::vector<std::u16string> forms = {text};
    for (std::u16string& singular : SingularForms(text))
        forms.push_back(std::move(singular));
    for (size_t i = 0; i < forms.size(); ++i) {
        if (i > 0) {
            if ((found.symbols = SymbolCandidates(forms[i])), !found.symbols.empty())
                return found;
            if ((found.names = ExactNames(forms[i])), !found.names.empty())
                return found;
        }
        for (const std::u16string& spelling : SymbolSpellings(forms[i])) {
            if ((found.symbols = SymbolCandidates(spelling)), !found.symbols.empty())
                return found;
        }
    }
    for (const std::u16string& form : forms) {
        if ((found.names = LooseSymbolMatches(form)), !found.names.empty())
            return found;
        for (const std::u16string& spelling : SymbolSpellings(form)) {
            if ((found.names = LooseSymbolMatches(spelling)), !found.names.empty())
                return found;
        }
    }
    if ((found.names = LooseNameMatches(text)), !found.names.empty())
        return found;
    if ((found.names = NameWordMatches(text)), !found.names.empty())
        return found;
    found.names = std::move(names);
    return found;
}

std::vector<std::u16string> UnitNames::NearMatches(std::u16string_view typed) const {
    typed = typed.substr(0, kLongestComparedWord);
    std::u16string folded = FoldUnicodeCase(typed);
    std::optional<int> onlyRubric;
    if (const size_t colon = typed.find(u':'); colon != std::u16string_view::npos) {
        if (const auto rubric = FindRubric(typed.substr(0, colon))) {
            onlyRubric = rubric;
            folded = FoldUnicodeCase(typed.substr(colon + 1));
        }
    }
    // A name that holds the typed text comes first, then the names closest to it
    // by edit distance, over the whole name or its beginning. A few edits make a
    // typing mistake; a name whose length differs by more cannot be that close.
    if (folded.empty())
        return {};
    const size_t allowed = std::clamp<size_t>(folded.size() / 3, 1, 3);
    const auto lengthsFar = [&](size_t length) {
        return length + allowed < folded.size() || folded.size() + allowed < length;
    };
    std::vector<std::tuple<size_t, std::u16string_view, UnitRef>> scored;
    for (const Entry& entry : Entries()) {
        if (entry.hidden || entry.currencyCode || (onlyRubric && entry.unit.rubric != *onlyRubric))
            continue;
        size_t score = 0;
        if (entry.folded.find(folded) == std::u16string::npos) {
            // The beginning of a name is as long as the word, or the name is shorter.
            if (entry.folded.size() + allowed < folded.size())
                continue;
            size_t distance = EditDistance(
                folded, std::u16string_view(entry.folded).substr(0, folded.size()), allowed);
            if (!lengthsFar(entry.folded.size()))
                distance = std::min(distance, EditDistance(folded, entry.folded, allowed));
            if (distance > allowed)
                continue;
            score = distance;
        }
        scored.emplace_back(score, entry.folded, entry.unit);
    }
    // Symbols are short: only a whole one that is a letter or so away is near, and
    // one typed in the wrong letter case ("MM", "Mbar") is the nearest of all.
    for (const auto& [symbol, unit] : symbols_) {
        if ((onlyRubric && unit.rubric != *onlyRubric) || lengthsFar(symbol.size()))
            continue;
        const size_t distance = EditDistance(folded, FoldUnicodeCase(symbol), allowed);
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
                                       : catalogue_[unit.rubric].DistinctName(unit.unit));
        if (std::find(names.begin(), names.end(), shown) == names.end())
            names.push_back(shown);
        if (names.size() == kMostNearMatches)
            break;
    }
    return names;
}

std::vector<UnitRef> UnitNames::Find(std::u16string_view typed) const {
    WordUnits found = LookUp(typed);
    return found.symbols.empty() ? found.names : found.symbols;
}

std::u16string UnitNames::UnknownUnitMessage(std::u16string_view typed) const {
    std::u16string message = u"unknown unit " + Quoted(typed);
    const auto near = NearMatches(typed);
    for (size_t i = 0; i < near.size(); ++i)
        message += (i == 0 ? u"; near matches: " : u", ") + near[i];
    return message;
}

std::u16string UnitNames::MismatchMessage(std::u16string_view a, const WordUnits& aUnits,
                                          std::u16string_view b, const WordUnits& bUnits) const {
    const auto places = [&](const WordUnits& found) {
        const std::vector<UnitRef>& units = found.symbols.empty() ? found.names : found.symbols;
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
    return u"the units are not in the same rubric: " + Quoted(a) + u" is in " + places(aUnits) +
           u", " + Quoted(b) + u" in " + places(bUnits);
}

std::optional<std::vector<UnitRef>>
UnitNames::ResolveBySymbols(std::span<const std::u16string_view> words) const {
    std::vector<std::vector<UnitRef>> symbols;
    symbols.reserve(words.size());
    for (const std::u16string_view word : words) {
        const std::u16string text = Normalised(word);
        symbols.push_back(text.empty() ? std::vector<UnitRef>{} : SymbolCandidates(text));
        if (symbols.back().empty())
            return std::nullopt;
    }
    // A group where every word is a symbol ranks first whatever the names say;
    // only one such group, naming one unit per word, settles the request alone.
    std::optional<std::vector<UnitRef>> settled;
    std::vector<int> tried;
    for (const UnitRef& first : symbols[0]) {
        const int group = GroupOf(first);
        if (std::find(tried.begin(), tried.end(), group) != tried.end())
            continue;
        tried.push_back(group);
        std::vector<UnitRef> units;
        bool ambiguous = false;
        for (const std::vector<UnitRef>& candidates : symbols) {
            std::vector<UnitRef> inGroup;
            for (const UnitRef& unit : candidates) {
                if (GroupOf(unit) == group)
                    AddOnce(inGroup, unit);
            }
            if (inGroup.empty())
                break;
            ambiguous = ambiguous || inGroup.size() > 1;
            units.push_back(inGroup.front());
        }
        if (units.size() != symbols.size())
            continue;
        if (ambiguous || settled)
            return std::nullopt;
        settled = std::move(units);
    }
    return settled;
}

std::optional<RubricSet> UnitNames::RubricsForSymbols(std::string_view content,
                                                      std::span<const std::u16string_view> words) {
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (const std::u16string_view word : words) {
        texts.push_back(ToUtf8(Normalised(word)));
        if (texts.back().empty())
            return std::nullopt;
    }
    const std::vector<std::string_view> symbols(texts.begin(), texts.end());
    RubricSet rubrics;
    for (const RubricSet& found : RubricsWithSymbols(content, symbols)) {
        if (found.none())
            return std::nullopt;
        rubrics |= found;
    }
    return rubrics;
}

UnitsFound UnitNames::ResolveTogether(std::span<const std::u16string_view> words,
                                      bool explain) const {
    UnitsFound result;
    if (words.empty()) {
        result.failure = UnitsFound::Failure::UnknownUnit;
        result.error = u"no unit";
        return result;
    }
    if (auto units = ResolveBySymbols(words)) {
        result.units = std::move(*units);
        return result;
    }
    std::vector<WordUnits> looked;
    looked.reserve(words.size());
    for (const std::u16string_view word : words) {
        looked.push_back(LookUp(word));
        if (looked.back().Empty()) {
            result.failure = UnitsFound::Failure::UnknownUnit;
            result.word = looked.size() - 1;
            result.error = explain ? UnknownUnitMessage(word) : u"unknown unit";
            return result;
        }
    }

    // Each group (a rubric, or a sub-rubric of one) that every word names, with
    // the tier by which each names it: a symbol is what was typed, letter for
    // letter, and comes before a name ("mil", the angle's symbol, and "Mil", a
    // length's name). The groups of the best tiers, word by word, compete.
    std::vector<int> groups;
    for (const auto* tier : {&looked[0].symbols, &looked[0].names}) {
        for (const UnitRef& unit : *tier) {
            if (std::find(groups.begin(), groups.end(), GroupOf(unit)) == groups.end())
                groups.push_back(GroupOf(unit));
        }
    }
    std::vector<int> bestTiers;
    std::vector<std::vector<std::vector<UnitRef>>> choices; // per best group, per word
    for (const int group : groups) {
        std::vector<int> tiers;
        std::vector<std::vector<UnitRef>> inGroup;
        for (const WordUnits& found : looked) {
            std::vector<UnitRef> units;
            int tier = 0;
            for (const auto* list : {&found.symbols, &found.names}) {
                for (const UnitRef& unit : *list) {
                    if (GroupOf(unit) == group)
                        AddOnce(units, unit);
                }
                if (!units.empty())
                    break;
                ++tier;
            }
            if (units.empty())
                break;
            tiers.push_back(tier);
            inGroup.push_back(std::move(units));
        }
        if (inGroup.size() != looked.size())
            continue;
        if (choices.empty() || tiers < bestTiers) {
            bestTiers = tiers;
            choices.clear();
        }
        if (tiers == bestTiers)
            choices.push_back(std::move(inGroup));
    }

    if (choices.empty()) {
        // The first word that shares no group with the first names the mismatch.
        const auto groupsOf = [&](const WordUnits& found) {
            std::vector<int> of;
            for (const auto* list : {&found.symbols, &found.names}) {
                for (const UnitRef& unit : *list)
                    of.push_back(GroupOf(unit));
            }
            return of;
        };
        const std::vector<int> firstGroups = groupsOf(looked[0]);
        size_t other = words.size() - 1;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::vector<int> its = groupsOf(looked[i]);
            if (std::none_of(its.begin(), its.end(), [&](int group) {
                    return std::find(firstGroups.begin(), firstGroups.end(), group) !=
                           firstGroups.end();
                })) {
                other = i;
                break;
            }
        }
        const auto anyOf = [](const WordUnits& found) {
            return found.symbols.empty() ? found.names.front() : found.symbols.front();
        };
        result.failure = UnitsFound::Failure::Mismatch;
        result.word = other;
        result.unit = anyOf(looked[other]);
        result.firstUnit = anyOf(looked[0]);
        result.error = MismatchMessage(words[0], looked[0], words[other], looked[other]);
        return result;
    }
    for (size_t word = 0; word < words.size(); ++word) {
        std::vector<UnitRef> all;
        for (const auto& group : choices) {
            for (const UnitRef& unit : group[word])
                AddOnce(all, unit);
        }
        if (all.size() > 1) {
            result.failure = UnitsFound::Failure::Ambiguous;
            result.word = word;
            result.error = u"ambiguous unit " + Quoted(words[word]) + u": " + Described(all);
            return result;
        }
        result.units.push_back(all.front());
    }
    return result;
}

UnitPair UnitNames::Resolve(std::u16string_view from, std::u16string_view to) const {
    const std::array<std::u16string_view, 2> words = {from, to};
    UnitsFound found = ResolveTogether(words);
    UnitPair pair;
    if (!found.Found()) {
        pair.error = std::move(found.error);
        return pair;
    }
    pair.from = found.units[0];
    pair.to = found.units[1];
    return pair;
}

} // namespace kvx
