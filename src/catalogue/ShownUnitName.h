#pragma once

// A unit as people read it in lists: "Foot (ft)", its name followed by its main
// symbol in brackets.

#include <span>
#include <string>
#include <string_view>

namespace kvx {

struct Rubric;

// The name and, in brackets, the first of the symbols. A name that already ends
// in one of its own symbols in brackets ("Pferdestärke (PS)", "Paardenkracht
// (pk)") gets no second pair: the symbol the language writes is the one to keep.
// A bracket that holds no symbol ("Femtometre (fermi)") still gets the symbol.
std::u16string ShownUnitName(std::u16string_view name, std::span<const std::u16string> symbols);

// The unit at `position` of the rubric, as above.
std::u16string ShownUnitName(const Rubric& rubric, int position);

} // namespace kvx
