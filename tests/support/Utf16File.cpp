#include "support/Utf16File.h"

#include <fstream>

namespace kvx::test {

void WriteUtf16File(const std::filesystem::path& file, std::u16string_view text) {
    std::ofstream out(file, std::ios::binary);
    for (const char16_t unit : text) {
        out.put(static_cast<char>(unit & 0xFF));
        out.put(static_cast<char>(unit >> 8));
    }
}

} // namespace kvx::test
