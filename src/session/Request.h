#pragma once

// How a request becomes ENTRY, FROM and TO, the same for kvx's arguments, the
// lines of its stream and the window's find field: "12 ft m", "12ft m", "12 ft to
// m", and "12 ft" as one word. The plain form works over UTF-8 views, so that a
// stream splits its lines without allocating; a quantity of several parts ("5 ft 3
// in cm"), a unit of several words ("1 fl oz mL") or a target of several parts
// ("170 cm ft+in") is read only when the plain form does not serve. Numbers are
// read by NumberReader.h and units found by UnitNames::ResolveTogether, whatever
// the form.

#include "conversion/CompoundQuantity.h"
#include "session/UnitNames.h"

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

// The longest argument or line that is read as a request; a longer one is refused
// before any lookup, so that no input holds the program up.
inline constexpr size_t kLongestRequest = 1 << 16;

// ENTRY FROM TO from two to four words: "ENTRY FROM TO", "ENTRY FROM to|in|as TO",
// and either with the first word a number glued to FROM ("12ft", "12 ft"). The
// connecting word counts only where there are four words in all, so "12 ft in"
// converts to inches. A first word that is a whole formula ("3*4", "1e5"), or that
// would not split into a usable request, stays the entry, whose check then says
// what is wrong with it. False when the words make no request.
bool SplitRequest(std::span<const std::string_view> words, Request& request);

// "to", "in" or "as", without regard to ASCII letter case.
bool IsConnectingWord(std::u16string_view word);

// The words of a typed line, split at blanks (the no-break and thin spaces too).
std::vector<std::u16string_view> SplitWords(std::u16string_view text);

// "ft+in", "h+min+s": a target of several units, which SplitCompound writes.
bool IsCompoundTarget(std::u16string_view to);

// A quantity as typed: "5 ft 3 in", "5ft3in", "5' 3\"", "1 h 30 min", "1:30:00"
// (hours, minutes, seconds), "12° 30′ 15″" or "12d30m15s" (degrees, minutes and
// seconds of arc), "3/8 in", "2 1/2 cup", "1 pint 2 fl oz". A unit is every word
// up to the next amount; finding it is UnitNames'.
struct QuantityPart {
    double amount = 0;
    std::u16string unit;
};
struct TypedQuantity {
    // A leading minus applies to the whole quantity: "-5 ft 3 in" is -5.25 ft.
    bool negative = false;
    std::vector<QuantityPart> parts;
};

// Nothing when the text is not a sequence of amounts each followed by a unit;
// `problem` then says what is wrong with an amount that was there ("division by
// zero"), or stays empty when the text is simply no quantity.
std::optional<TypedQuantity> ReadTypedQuantity(std::u16string_view text, std::u16string& problem);
std::optional<TypedQuantity> ReadTypedQuantity(std::u16string_view text);

// A quantity and its target: "5 ft 3 in" cm, "5ft3in to cm", "1:30:00" min, "2
// 1/2 cups" mL, "1 fl oz" mL. The target is the last word; a connecting word
// before it is dropped when the quantity reads without it ("5 ft 3 in in cm").
struct QuantityRequest {
    std::u16string text; // the quantity's words, joined by one blank
    TypedQuantity quantity;
    std::u16string to; // the target's words, joined by one blank
};
// `targetWords` is how many words the target takes ("sq ft" takes two).
std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words,
                                                    std::u16string& problem,
                                                    size_t targetWords = 1);
std::optional<QuantityRequest> SplitQuantityRequest(std::span<const std::u16string_view> words);

// A quantity request whose units were all found in one rubric and sub-rubric.
struct QuantityConversion {
    // The parts summed in the first part's unit, the leading minus applied.
    double value = 0;
    UnitRef from;
    // The target, or the largest part of a compound target.
    UnitRef to;
    // The parts of a compound target, largest first; empty for one unit.
    std::vector<CompoundPart> targetParts;
};
// Why a quantity request converts nothing: the lookup's outcome (unknown,
// ambiguous or mismatched units, with the words in the order part, ..., target)
// or a target of several parts that the rubric cannot write.
struct QuantityProblem {
    UnitsFound units;
    std::u16string message;
};
using QuantityOutcome = std::variant<QuantityConversion, QuantityProblem>;

// Finds all the units of the request together: the parts and the target (or a
// compound target's largest part) must name units of one rubric and sub-rubric,
// and no word may name two of them there.
QuantityOutcome ReadQuantityRequest(const UnitNames& names, const QuantityRequest& request,
                                    bool explain = true);

// The words as a quantity and a target whose units are found, the target being
// the last one, two or three words ("1 m2 sq ft"): of the splits that the
// catalogue allows, exactly one must remain, else the request is ambiguous.
// Nothing, with `problem` saying why when an amount was bad, when the words are
// no quantity at all; `request` is the split chosen (the first one tried when
// none converts).
std::optional<QuantityOutcome> ReadQuantityWords(const UnitNames& names,
                                                 std::span<const std::u16string_view> words,
                                                 QuantityRequest& request, std::u16string& problem);

} // namespace kvx
