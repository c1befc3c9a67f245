#pragma once

// How the command line finds units by the names people type: without regard to
// case, by a unique beginning, and as "Rubric:Name" where two rubrics share a
// name.

#include "catalogue/UnitCatalogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// A unit of the catalogue: its rubric's index and its position in the rubric.
struct UnitRef {
    int rubric = 0;
    int unit = 0;
    bool operator==(const UnitRef& other) const = default;
};

// The two units of a conversion, or the message that says why there are none.
struct UnitPair {
    std::optional<UnitRef> from;
    std::optional<UnitRef> to;
    std::u16string error;

    bool Found() const { return from && to; }
};

inline constexpr size_t kMostNearMatches = 5;

// A text from a file or from what was typed, fit to go to a terminal: each control
// character (C0, DEL, C1) replaced by U+FFFD, so that none can move the cursor,
// recolour the screen or retitle the window.
std::u16string WithoutControlCharacters(std::u16string_view text);

// A name or an entry as a message quotes it, with control characters replaced.
std::u16string QuotedForMessage(std::u16string_view text);

class UnitNames {
public:
    // Indexes the catalogue, which must outlive this object and not change.
    explicit UnitNames(const UnitCatalogue& catalogue);

    // The rubric that a code or a name (or a unique beginning of a name) names,
    // without regard to case.
    std::optional<int> FindRubric(std::u16string_view codeOrName) const;

    // Both units of a conversion. A word that is exactly a unit's symbol, letter
    // case included, names that unit ("mm" is not "Mm"); else it matches a unit's
    // name without regard to case, and so does a currency's code; when no unit is
    // named exactly, a name matches the units whose names it begins. A name is
    // tried where the symbol pairs with no unit of the other word.
    // Hidden units match only by their whole name. "Rubric:Name" looks in that
    // rubric only. Of the candidates, the two units must share a rubric (and a
    // sub-rubric, whose units share a base unit): a name that several rubrics
    // know is settled by the other unit when only one of its rubrics has both.
    UnitPair Resolve(std::u16string_view from, std::u16string_view to) const;

    // The units one word may stand for, as Resolve finds them before it pairs
    // them: its symbols, else its names. Empty when it names none.
    std::vector<UnitRef> Find(std::u16string_view typed) const;

    // "unknown unit "zz"; near matches: ...", as Resolve says it.
    std::u16string UnknownUnitMessage(std::u16string_view typed) const;

    // "Length" or, for a unit of a rubric with sub-rubrics, "Radiation: Activity".
    std::u16string PlaceOf(const UnitRef& unit) const;

private:
    struct Entry {
        std::u16string folded;
        UnitRef unit;
        bool hidden = false;
        bool currencyCode = false; // matches only as a whole
    };

    // The candidates of one typed name, with whether they matched exactly.
    std::vector<UnitRef> Candidates(std::u16string_view typed) const;
    std::vector<std::u16string> NearMatches(std::u16string_view typed) const;
    // The units whose symbol the text is, or "Rubric:Symbol" in that rubric.
    std::vector<UnitRef> SymbolCandidates(std::u16string_view typed) const;
    // The units one of whose symbols is exactly the text, one per rubric at most.
    std::vector<UnitRef> SymbolMatches(std::u16string_view typed,
                                       std::optional<int> onlyRubric = std::nullopt) const;
    std::u16string RubricName(int rubric) const;
    std::u16string Described(const std::vector<UnitRef>& units) const;
    int GroupOf(const UnitRef& unit) const;

    struct Index {
        std::vector<Entry> entries; // sorted by folded name, then catalogue order
        // Every symbol of a listed unit as it is written, for the near matches.
        std::vector<std::pair<std::u16string_view, UnitRef>> symbols;
    };
    // The index of names, built when a name is first looked up; the object is
    // used from one thread at a time.
    const Index& GetIndex() const;

    const UnitCatalogue& catalogue_;
    mutable std::optional<Index> index_;
};

} // namespace kvx
