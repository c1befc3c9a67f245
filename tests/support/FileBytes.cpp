#include "support/FileBytes.h"

#include <fstream>
#include <iterator>

namespace kvx::test {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

void WriteUtf16File(const std::filesystem::path& file, std::u16string_view text) {
    std::ofstream(file, std::ios::binary) << Utf16Bytes(text);
}

} // namespace kvx::test
