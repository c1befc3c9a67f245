#pragma once

#include "catalogue/UnitCatalogue.h"

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kvx {

// The longest piece of a physical line that is handled as one line.
inline constexpr size_t kDefinitionLineUnits = 255;

// The most of a units file that is read: 1 MiB, over twenty times a language's
// whole definitions file, and far more than anyone writes by hand. A larger file
// is read up to its last whole line within this bound, so that a huge one cannot
// make every start take seconds and a gigabyte of memory.
inline constexpr size_t kUnitsFileMaxBytes = size_t{1} << 20;

// What reading a units file came to. `file` is the file read, for a message.
struct DefinitionsFileResult {
    std::filesystem::path file;
    // False when the file cannot be opened (or is a folder).
    bool opened = false;
    // The file is larger than the bound: the rest was not read.
    bool cut = false;
    // Cut, and without a line end within the bound: none of it could be read.
    bool noWholeLine = false;
    // The numbers (from 1) of the lines that name a rubric but lack a formula:
    // such a unit would convert everything to 0, so it is not read.
    std::vector<size_t> linesWithoutFormulas;
    // The file is no UTF-16 little-endian text (8-bit text such as UTF-8 from an
    // editor, or big-endian UTF-16): none of it was read.
    bool notUtf16 = false;

    explicit operator bool() const { return opened; }
};

// Appends the units of one units file (UTF-16 little-endian, lines
// "code;name;fromBase;toBase;extra") to the catalogue, in file order. A leading
// byte-order mark is skipped. Longer lines are handled in pieces of 255 code
// units. At most `maxBytes` of the file are read. The lines of rubrics outside
// `rubrics` are passed over: they add no unit and are not checked.
DefinitionsFileResult ParseDefinitionsFile(UnitCatalogue& catalogue,
                                           const std::filesystem::path& file,
                                           size_t maxBytes = kUnitsFileMaxBytes,
                                           const RubricSet& rubrics = AllRubrics());

// Whether code units read as UTF-16 little-endian (after any byte-order mark) are
// such text. Every units file holds ASCII separators and formulas, each a unit
// with a zero high byte; 8-bit text read this way has no zero byte at all, and
// big-endian text has its zero bytes in the low halves. UTF-32 text read this way
// is every other unit a NUL, which no units file holds in numbers.
bool LooksLikeUtf16LittleEndian(std::u16string_view units);

// Appends the unit of one line, if it has one: comments ('*'), empty lines and
// lines whose first field is no rubric code add nothing. A line that names a
// rubric but lacks a formula (empty, or cut off by a NUL) adds nothing either,
// and the result says so.
enum class DefinitionLine { Unit, NoUnit, NoFormulas };
DefinitionLine ParseDefinitionLine(UnitCatalogue& catalogue, std::u16string_view line,
                                   const RubricSet& rubrics = AllRubrics());

} // namespace kvx
