#pragma once

// A quantity written in several units of one rubric, from the largest to the
// smallest, as people say heights, weights, durations and angles: "5 ft 6.93 in",
// "11 st 4 lb", "27 h 46 min 40 s", "12° 30′ 15″". Every part but the last is a
// whole number; the last carries the precision or the fraction.

#include "conversion/Arithmetic.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class UnitDef;
struct Rubric;

struct CompoundPart {
    const UnitDef* unit = nullptr;
    std::u16string symbol;
};

// How the last part is written: in the notation and precision of a result, or,
// with a denominator, to the nearest fraction of it (16: sixteenths), reduced.
struct CompoundFormat {
    ResultNotation notation = ResultNotation::Fixed;
    int precision = 2;
    int denominator = 0;
};

struct CompoundResult {
    // The amount of each part, the last one as rounded; all of them positive or zero.
    std::vector<double> amounts;
    bool negative = false;
    // "5 ft 6 15/16 in"; parts in front that are zero are left out.
    std::u16string text;
};

// The value, given in the last part's unit, split into the parts. Rounding the
// last part carries upward ("5 ft 11.9999 in" at two digits is "6 ft 0 in"). A
// negative value keeps one sign in front. Nothing when the parts are empty, a part
// has no unit, a larger part is not a whole number of the next one (12 in to the
// foot), or the value is not finite.
std::optional<CompoundResult> SplitCompound(double valueInLastPart,
                                            std::span<const CompoundPart> parts,
                                            const CompoundFormat& format);

// The parts that a compound target names in the rubric: "ft+in", "h+min+s",
// "°+′+″", "st+lb", each part a symbol of the rubric as it is written (blanks
// around '+' are allowed). Nothing when there are fewer than two parts, a part is
// empty or no symbol of the rubric, the parts lie in different sub-rubrics, or
// the parts do not go from the largest to
// the smallest with each a whole number of the next, as SplitCompound needs.
std::optional<std::vector<CompoundPart>> CompoundPartsFor(const Rubric& rubric,
                                                          std::u16string_view target);

// The compound form in which people also read a result in the unit at that
// position: "ft+in" for the foot, the inch and the yard (a yard is read in feet and
// inches far more often than in yards, feet and inches), "st+lb" for the pound and
// the stone, "h+min+s" for the hour and the minute, "°+′+″" for the degree of
// angle. The units are told by their symbols, which are the same in every
// language; empty for every other unit, and for all of them without symbols.
std::u16string_view DefaultCompoundFor(const Rubric& rubric, int position);

} // namespace kvx
