#pragma once

// The program's texts are UTF-16 like Qt's: conversions at the edge of the layer
// copy code units and never re-encode.

#include <QString>
#include <string>
#include <string_view>

namespace kvx {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

} // namespace kvx
