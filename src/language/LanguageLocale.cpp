#include "language/LanguageLocale.h"

#include "language/LanguageModule.h"
#include "platform/Text.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace kvx {

namespace {

constexpr uint16_t kLanguageIdText = 5;

} // namespace

QLocale LanguageLocale() {
    const std::string id = ToUtf8(Language().GetText(kLanguageIdText));
    int value = 0;
    std::from_chars(id.data(), id.data() + id.size(), value);
    // The primary language is in the low 10 bits of the identifier.
    switch (value & 0x3FF) {
    case 0x07:
        return QLocale(QLocale::German, QLocale::Germany);
    case 0x09:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 0x0A:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 0x0C:
        return QLocale(QLocale::French, QLocale::France);
    case 0x10:
        return QLocale(QLocale::Italian, QLocale::Italy);
    case 0x13:
        return QLocale(QLocale::Dutch, QLocale::Netherlands);
    case 0x16:
        return QLocale(QLocale::Portuguese, QLocale::Portugal);
    default:
        return QLocale();
    }
}

} // namespace kvx
