#pragma once

// How the command line finds units by the names people type: without regard to
// case, by a unique beginning, and as "Rubric:Name" where two rubrics share a
// name.

#include "catalogue/UnitCatalogue.h"

#include <optional>
#include <span>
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

// The units that several words name together: a quantity's parts and its target,
// or FROM and TO. Each word's candidates are its symbols before its names; all
// the units must lie in one rubric and sub-rubric (the units of a sub-rubric
// share a base unit, an activity is no dose), and exactly one choice may remain.
struct UnitsFound {
    enum class Failure { None, UnknownUnit, Ambiguous, Mismatch };
    std::vector<UnitRef> units; // one per word, when found
    Failure failure = Failure::None;
    std::u16string error;
    // The word that failed; for a mismatch also the first word, with a unit of
    // each, for a message in the language's own words.
    size_t word = 0;
    size_t firstWord = 0;
    UnitRef unit;
    UnitRef firstUnit;
    bool Found() const { return failure == Failure::None; }
};

// A word looked at no further than this for near matches: a longer one is no
// typing mistake, and the cost of comparing it grows with its length.
inline constexpr size_t kLongestComparedWord = 64;

class UnitNames {
public:
    // Indexes the catalogue, which must outlive this object and not change.
    explicit UnitNames(const UnitCatalogue& catalogue);

    const UnitCatalogue& Catalogue() const { return catalogue_; }

    // The rubric that a code or a name (or a unique beginning of a name) names,
    // without regard to case.
    std::optional<int> FindRubric(std::u16string_view codeOrName) const;

    // Both units of a conversion, as ResolveTogether finds them.
    UnitPair Resolve(std::u16string_view from, std::u16string_view to) const;

    // The one lookup of every request. A word is first what it is letter for
    // letter: a unit's symbol with its case ("mm" is not "Mm"), "Rubric:Symbol",
    // or a common way of typing a symbol ("km/hr", "ft^2", "sq. ft", "deg F").
    // Else a unit's whole name without regard to case (a currency's code too),
    // its plural or irregular form ("feet", "inches", "miles"), a symbol typed in
    // another letter case ("KG", "kwh": unique or ambiguous, never a guess), a
    // name without its blanks and hyphens ("lightyear"), a whole word of a name
    // ("fahrenheit"), and last the names that the word begins. Hidden units match
    // only by their whole name; "Rubric:Name" looks in that rubric only. A plural
    // comes before a beginning, so "miles" is the mile, not "Miles per litre".
    // `explain` false leaves the message of an unknown word out, for a caller
    // that only tries a reading: near matches are looked for when printed.
    UnitsFound ResolveTogether(std::span<const std::u16string_view> words,
                               bool explain = true) const;

    // The units of words that are all symbols naming one unit each in one group,
    // which no name can change; nothing when any word needs the names.
    std::optional<std::vector<UnitRef>>
    ResolveBySymbols(std::span<const std::u16string_view> words) const;

    // The rubrics a catalogue needs for ResolveBySymbols to answer `words` as it
    // would with every rubric built: each rubric in which the symbols file's
    // `content` gives one of the words as a symbol. Nothing when some word is
    // the symbol of no rubric, since then only the names can answer.
    static std::optional<RubricSet> RubricsForSymbols(std::string_view content,
                                                      std::span<const std::u16string_view> words);

    // The units one word may stand for, symbols first: what ResolveTogether
    // chooses from. Empty when it names none.
    std::vector<UnitRef> Find(std::u16string_view typed) const;

    // "unknown unit "zz"; near matches: ...". The near matches are names and
    // symbols within a few edits of the word's first kLongestComparedWord
    // characters, found only when the message is made.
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
    // A word's candidates in two tiers: what it is letter for letter (symbols),
    // and what it is by name or another spelling.
    struct WordUnits {
        std::vector<UnitRef> symbols;
        std::vector<UnitRef> names;
        bool Empty() const { return symbols.empty() && names.empty(); }
    };

    const std::vector<Entry>& Entries() const;
    WordUnits LookUp(std::u16string_view typed) const;
    // The units whose whole name the text is, or (when none) whose names it
    // begins; `exact` says which.
    std::vector<UnitRef> NameCandidates(std::u16string_view typed, bool& exact) const;
    std::vector<UnitRef> ExactNames(std::u16string_view typed) const;
    std::vector<std::u16string> NearMatches(std::u16string_view typed) const;
    // The units whose symbol the text is, or "Rubric:Symbol" in that rubric.
    std::vector<UnitRef> SymbolCandidates(std::u16string_view typed) const;
    // The units one of whose symbols is exactly the text, one per rubric at most.
    std::vector<UnitRef> SymbolMatches(std::u16string_view typed,
                                       std::optional<int> onlyRubric = std::nullopt) const;
    // Symbols and names compared by a loose key: case folded, blanks, dots and
    // hyphens left out. Built at the first word that needs it.
    std::vector<UnitRef> LooseSymbolMatches(std::u16string_view typed) const;
    std::vector<UnitRef> LooseNameMatches(std::u16string_view typed) const;
    std::vector<UnitRef> NameWordMatches(std::u16string_view typed) const;
    void BuildLooseKeys() const;
    std::u16string RubricName(int rubric) const;
    std::u16string Described(const std::vector<UnitRef>& units) const;
    std::u16string MismatchMessage(std::u16string_view a, const WordUnits& aUnits,
                                   std::u16string_view b, const WordUnits& bUnits) const;
    int GroupOf(const UnitRef& unit) const;

    const UnitCatalogue& catalogue_;
    // Sorted by folded name, then catalogue order; built at the first name looked
    // up (the object is used from one thread at a time).
    mutable std::optional<std::vector<Entry>> entries_;
    // Every symbol of a listed unit as it is written, for the near matches.
    std::vector<std::pair<std::u16string_view, UnitRef>> symbols_;
    size_t longestSymbol_ = 0;
    mutable bool looseBuilt_ = false;
    mutable std::vector<std::pair<std::u16string, UnitRef>> looseSymbols_;
    mutable std::vector<std::pair<std::u16string, UnitRef>> looseNames_;
    mutable size_t longestNameWord_ = 0;
};

} // namespace kvx
