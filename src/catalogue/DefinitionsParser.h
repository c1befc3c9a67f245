#pragma once

#include <filesystem>
#include <string_view>

namespace kvx {

class UnitCatalogue;

// The longest piece of a physical line that is handled as one line.
inline constexpr size_t kDefinitionLineUnits = 255;

// Appends the units of one definitions file (UTF-16 little-endian, no byte-order
// mark, lines "code;name;fromBase;toBase;extra") to the catalogue, in file order.
// Longer lines are handled in pieces of 255 code units. False only when the file
// cannot be opened.
bool ParseDefinitionsFile(UnitCatalogue& catalogue, const std::filesystem::path& file);

// Appends the unit of one line, if it has one: comments ('*'), empty lines and
// lines whose first field is no rubric code add nothing.
void ParseDefinitionLine(UnitCatalogue& catalogue, std::u16string_view line);

} // namespace kvx
