#pragma once

// How a request becomes ENTRY, FROM and TO, the same for kvx's arguments, the
// lines of its stream and the window's find field: "12 ft m", "12ft m", "12 ft to
// m", and "12 ft" as one word. The plain form works over UTF-8 views, so that a
// stream splits its lines without allocating; a quantity of several parts ("5 ft 3
// in cm") or a target of several ("170 cm ft+in") is read only when the plain form
// does not serve.

#include "conversion/CompoundQuantity.h"
#include "session/UnitNames.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvx {

struct Request {
    std::string_view entry;
    std::string_view from;
    std::string_view to;
};

// The length of the number at the start of a word: an optional '-', digits, '.'
// and ',', and an exponent ("e-3") only where a digit follows it, so that the "e"
// of "12em" stays with the unit. 0 when the word does not start with a number.
size_t LeadingNumberLength(std::string_view word);

// ENTRY FROM TO from two to four words: "ENTRY FROM TO", "ENTRY FROM to|in|as TO",
// and either with the first word a number glued to FROM ("12ft", "12 ft"). The
// connecting word counts only where there are four words in all, so "12 ft in"
// converts to inches. A first word that would not split into a usable request
// stays the entry, whose check then says what is wrong with it. False when the
// words make no request.
bool SplitRequest(std::span<const std::string_view> words, Request& request);

// "to", "in" or "as", without regard to ASCII letter case.
bool IsConnectingWord(std::u16string_view word);

// The words of a typed line, split at blanks.
std::vector<std::u16string_view> SplitWords(std::u16string_view text);

// "ft+in", "h+min+s": a target of several units, which SplitCompound writes.
bool IsCompoundTarget(std::u16string_view to);

// A quantity as typed and the target: "5 ft 3 in" cm, "5ft3in to cm", "1:30:00"
// min, "2 1/2 cups" mL. The target is the last word; a connecting word before it
// is dropped unless the quantity needs it ("5 ft 3 in in cm" has both).
struct QuantityRequest {
    std::u16string text; // the quantity's words, joined by one blank
    TypedQuantity quantity;
    std::u16string_view to;
};
std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words);

// The units a word may stand for, best first. kvx and the find field look words
// up in their own ways (the command line by a unique beginning with near matches
// in its messages, the field as its search ranks them); the reading around the
// lookup is the same.
using UnitLookup = std::function<std::vector<UnitRef>(std::u16string_view word)>;

// A quantity request whose units were all found in one rubric.
struct QuantityConversion {
    // The parts summed in the first part's unit, the leading minus applied.
    double value = 0;
    UnitRef from;
    // The target, or the largest part of a compound target.
    UnitRef to;
    // The parts of a compound target, largest first; empty for one unit.
    std::vector<CompoundPart> targetParts;
};
// A word that names no unit, or only units of another rubric than the first
// part's (`unit` is one of them, `first` the first part's unit).
struct QuantityProblem {
    std::u16string word;
    std::optional<UnitRef> unit;
    std::u16string firstWord;
    UnitRef first;
};
using QuantityOutcome = std::variant<QuantityConversion, QuantityProblem>;

// Finds the units of the request: the first part's and the target's settle the
// rubric (the first pair that shares one), every other part must be of it. A
// word not found as typed is tried without a plural's "s" or "es" ("cups").
QuantityOutcome ReadQuantityRequest(const UnitCatalogue& catalogue, const QuantityRequest& request,
                                    const UnitLookup& lookup);

// A value as an entry that the evaluator reads back exactly ("5.25", "-1e-07").
std::u16string EntryText(double value);

} // namespace kvx
