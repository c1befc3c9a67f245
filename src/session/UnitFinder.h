#pragma once

// Finding a unit by what the user types, in every rubric at once: the find field
// of the grid window shows the matches, and a whole request ("12 ft in m") names
// the entry and both units of a conversion. Names match case- and accent-free at
// the beginning of any word; symbols match as they are written, since "mm" and
// "Mm" are different units.

#include "catalogue/UnitCatalogue.h"
#include "session/UnitNames.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvx {

// Best first: the order in which matches are listed.
enum class MatchKind { ExactSymbol, NameStart, SymbolStart, WordStart };

struct UnitMatch {
    UnitRef unit;
    MatchKind kind = MatchKind::WordStart;
    bool operator==(const UnitMatch& other) const = default;
};

// The visible units (custom units included) that the typed text finds, best first,
// and within one kind in rubric index and unit order; at most `limit` of them.
// Blank text finds nothing.
std::vector<UnitMatch> FindUnits(const UnitCatalogue& catalogue, std::u16string_view typed,
                                 size_t limit);

// A whole request: "12 ft in m", "12 ft m", "100 °F to °C".
struct ConversionRequest {
    std::u16string entry;
    UnitRef from;
    UnitRef to;
    bool operator==(const ConversionRequest& other) const = default;
};
// The request's units are of two rubrics: the message to show instead.
struct RequestMismatch {
    std::u16string message;
    bool operator==(const RequestMismatch& other) const = default;
};
// Not a request at all: the text is a search for a unit.
struct NoRequest {
    bool operator==(const NoRequest&) const = default;
};
using RequestOutcome = std::variant<NoRequest, ConversionRequest, RequestMismatch>;

// `mismatchText` is the language's text for two units of different rubrics; its
// first "%s" becomes "ft (Length)", its second "kg (Mass)". The request is read as
// kvx reads it, its units found by UnitNames::ResolveTogether; a request whose
// units are unknown or ambiguous is a search. The entry of a quantity is written
// with `decimalSign`, the one that the language's keypad types.
RequestOutcome ParseRequest(const UnitNames& names, std::u16string_view text,
                            std::u16string_view mismatchText, char16_t decimalSign = u'.');

} // namespace kvx
