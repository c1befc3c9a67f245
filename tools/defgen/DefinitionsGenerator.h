#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds a language's definitions file from the shared formulas table and that
// language's table of unit names. Everything the loader would silently cut or
// misread (an over-long field, a ';' inside a name, a line longer than one read)
// is an error here, so that a faulty table stops the build instead of shipping.
namespace kvx::defgen {

// The widths of the unit record, counted in UTF-16 code units without the
// terminator, and the longest line the loader reads in one piece.
inline constexpr size_t kMaxNameLength = 63;
inline constexpr size_t kMaxFormulaLength = 63;
inline constexpr size_t kMaxExtraLength = 5;
inline constexpr size_t kMaxLineLength = 255;

// The language text that holds the definitions file's name.
inline constexpr int kDefinitionsFileNameText = 5004;

// One input text and the name under which messages cite it.
struct SourceText {
    std::string name;
    std::string text;
};

struct GeneratedDefinitions {
    std::u16string text;             // the file's content: one unit a line, LF endings
    std::vector<std::string> errors; // "<source>:<line>: <message>"

    bool Succeeded() const { return errors.empty(); }
};

// formulas: "rubric<TAB>key<TAB>fromBase<TAB>toBase[<TAB>extra]" lines;
// names: "key<TAB>name" lines. In both, lines starting with '#' and blank lines
// are ignored, and a CR before the line end is dropped. The text is complete
// only when no error was found.
GeneratedDefinitions GenerateDefinitions(const SourceText& formulas, const SourceText& names);

// The longest symbol, in UTF-16 code units; the symbols file's loader skips longer ones.
inline constexpr size_t kMaxSymbolLength = 31;

struct GeneratedSymbols {
    std::string text;                // UTF-8, LF endings
    std::vector<std::string> errors; // "<source>:<line>: <message>"

    bool Succeeded() const { return errors.empty(); }
};

// symbols: "key<TAB>symbol[<TAB>symbol...]" or "key<TAB>none<TAB>reason" lines,
// one for every key of the formulas table. The result has one line per unit
// with symbols, "rubric<TAB>position<TAB>fromBase<TAB>symbol...", where position
// counts the rubric's units in table order from 0, as every definitions file
// lists them. Complete only when no error was found; a symbol used twice in a
// rubric is one.
GeneratedSymbols GenerateSymbols(const SourceText& formulas, const SourceText& symbols);

// The text of one identifier in a language's texts.txt ("<id><TAB><text>" lines,
// escapes \n \t \\), or nothing when the identifier is absent.
std::optional<std::string> FindLanguageText(std::string_view texts, int id);

// The definitions file name of a language (its text 5004), or an error message
// when it is absent or not a plain file name.
std::optional<std::string> FindDefinitionsFileName(std::string_view texts, std::string& error);

// UTF-16 little-endian bytes without a byte-order mark.
std::string EncodeUtf16Le(std::u16string_view text);

} // namespace kvx::defgen
