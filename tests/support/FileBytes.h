#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvx::test {

// The whole content of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

// `text` as UTF-16 little-endian bytes without a byte order mark, as the
// definitions and custom units files are stored.
std::string Utf16Bytes(std::u16string_view text);

// Writes Utf16Bytes(text) as the whole content of `file`.
void WriteUtf16File(const std::filesystem::path& file, std::u16string_view text);

} // namespace kvx::test
