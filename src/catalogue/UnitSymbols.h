#pragma once

#include "catalogue/UnitCatalogue.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The name of the symbols file in the program folder; one file serves every
// language.
inline constexpr std::u16string_view kUnitSymbolsFileName = u"unit-symbols.tsv";

// The real file holds a few tens of KB; anything beyond these is no symbols file.
inline constexpr size_t kMaxUnitSymbolsFileBytes = 1024 * 1024;
inline constexpr size_t kMaxUnitSymbolsLineBytes = 1024;
// The longest symbol taken, in UTF-16 code units.
inline constexpr size_t kMaxUnitSymbolLength = 31;

// Attaches the symbols of a symbols file (UTF-8, lines
// "rubric<TAB>position<TAB>fromBase<TAB>symbol[<TAB>symbol...]", '#' comments) to
// the units of the catalogue. A line applies only when its rubric has a unit at
// that position (counted from 0) whose fromBase is the line's, so a file from
// another build cannot put symbols on the wrong unit. Damaged lines are skipped
// and the good ones still apply; a file that is missing, unreadable or larger
// than kMaxUnitSymbolsFileBytes leaves the units as they are. Returns the number
// of units that got symbols.
int LoadUnitSymbolsFile(UnitCatalogue& catalogue, const std::filesystem::path& file);

// The content of a symbols file; empty when it is missing, unreadable or larger
// than kMaxUnitSymbolsFileBytes.
std::string ReadUnitSymbolsFile(const std::filesystem::path& file);

// The same over the file's content, already in memory.
int LoadUnitSymbols(UnitCatalogue& catalogue, std::string_view content);

// For each of `symbols` (UTF-8), the rubrics in which a line of the symbols
// file's `content` gives it letter for letter: every rubric that a catalogue
// built from this file can hold it as a symbol in, and perhaps a few more (a
// line that LoadUnitSymbols drops still counts).
std::vector<RubricSet> RubricsWithSymbols(std::string_view content,
                                          std::span<const std::string_view> symbols);

} // namespace kvx
