#pragma once

// The key that names a unit in the stored history, the same in every language:
// a currency by its code, a unit of the user's own by its name, any other by its
// place in its rubric together with its formula from the base unit, which every
// language's definitions share. A unit whose place now holds another formula (the
// definitions changed) no longer answers to the key.

#include "catalogue/UnitCatalogue.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvx {

std::u16string KeyOfUnit(const Rubric& rubric, int position);

// Whether the text has the form of a key; says nothing of any catalogue.
bool IsUnitKey(std::u16string_view key);

// The position of the unit that the key names in the rubric; nothing when no
// unit answers to it or the unit is hidden.
std::optional<int> FindUnitByKey(const Rubric& rubric, std::u16string_view key);

} // namespace kvx
