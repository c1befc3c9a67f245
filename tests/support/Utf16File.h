#pragma once

#include <filesystem>
#include <string_view>

namespace kvx::test {

// Writes `text` as UTF-16 little-endian without a byte order mark, as the
// definitions files are stored.
void WriteUtf16File(const std::filesystem::path& file, std::u16string_view text);

} // namespace kvx::test
