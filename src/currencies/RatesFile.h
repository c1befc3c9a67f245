#pragma once

// The rates file of the program's maker: lines "CODE;rate" in the Windows-1252
// code page, read as bytes from a download that anyone's server may have sent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// Bytes of the Windows-1252 code page as UTF-16; the five bytes the code page
// leaves undefined keep their value as a C1 control character.
std::u16string DecodeWindows1252(std::string_view bytes);

struct RateLine {
    std::u16string code;
    std::u16string rate;
};

// The longest line of a rates file, in bytes without its line end: a line is
// read into a buffer of 512 bytes with its line feed and the terminator.
inline constexpr size_t kLongestRateLine = 510;

// The rate lines of a rates file's bytes, in file order. A UTF-8 byte-order mark
// at the start is skipped; CR, LF and CR LF each end a line; a NUL ends a line's
// text. A line longer than kLongestRateLine is skipped whole: no piece of it is
// taken for a line of its own, so that what the file's author wrote in an ignored
// field never becomes a rate. A line is split at ';', runs of them counting as
// one; its first two tokens are the code and the rate text, further ones are
// ignored, and a line with fewer than two is skipped. Nothing when the last line
// has no line end: the file was cut short, and its last rate may be cut too.
std::optional<std::vector<RateLine>> ReadRateLines(std::string_view fileBytes);

} // namespace kvx
