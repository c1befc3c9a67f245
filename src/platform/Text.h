#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The program's texts are UTF-16 (fixed-width fields count UTF-16 code units);
// file names, the terminal and the libraries speak UTF-8. Invalid sequences
// become U+FFFD rather than being dropped, so a damaged text stays visible.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

// Strict decoding for the build's own sources: a broken byte sequence is a fault
// to report, not something to paper over in a shipped file.
std::optional<std::u16string> FromUtf8Strictly(std::string_view text);
// What FromUtf8Strictly accepts, without building the text.
bool IsStrictUtf8(std::string_view text);
// Whether the UTF-8 bytes, as FromUtf8 reads them, are exactly the UTF-16 text,
// without building a copy of either.
bool EqualsUtf8(std::string_view utf8, std::u16string_view text);

// Case folding for the ASCII letters only, every other character as it is: rubric
// codes, registry keys and value names, file names and locale names, which the
// program compares the same way whatever the user's locale.
char16_t FoldAsciiCase(char16_t ch);
std::u16string FoldAsciiCase(std::u16string_view text);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Full Unicode case folding (ICU's default folding, as the Unicode
// CaseFolding table defines it: "Électronvolt" and "ÉLECTRONVOLT", "Straße" and
// "STRASSE" fold alike), for names that people type and read. Two names that
// differ only in case would look like one unit in a list, so every comparison of
// names "without regard to case" (hidden units, list order, the uniqueness of
// unit names) folds with this one rule. Unpaired surrogates stay as they are.
std::u16string FoldUnicodeCase(std::u16string_view text);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// For finding what a user types, who may leave out accents ("metre cube" finds
// "Mètre cube"): canonical decomposition, the combining marks dropped, then the
// full case folding above. Not for telling names apart, only for matching them.
std::u16string FoldForMatching(std::u16string_view text);

// The text in Unicode's composed form (NFC), so that "A" followed by a combining
// ring is "Å" as a name holds it. ASCII text is returned as it is, without ICU.
std::u16string ComposedText(std::u16string_view text);

// UTF-16 little-endian bytes without a byte order mark, as the settings and the
// custom units file keep texts: every code unit, an unpaired surrogate too, is
// written as it is.
std::vector<uint8_t> Utf16LittleEndianBytes(std::u16string_view text);

} // namespace kvx
