#include "platform/Text.h"

#include <algorithm>
#include <cstddef>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <utility>

namespace kvx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]: its code point and length, or nothing
// when the sequence is broken, overlong, a surrogate or beyond U+10FFFF.
std::optional<std::pair<char32_t, size_t>> DecodeSequence(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return std::pair<char32_t, size_t>{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + length > text.size())
        return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::pair<char32_t, size_t>{cp, length};
}

} // namespace

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out.push_back(static_cast<unsigned char>(text[i]));
            ++i;
        } else if (const auto decoded = DecodeSequence(text, i)) {
            AppendUtf16(out, decoded->first);
            i += decoded->second;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
        }
    }
    return out;
}

std::optional<std::u16string> FromUtf8Strictly(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto decoded = DecodeSequence(text, i);
        if (!decoded)
            return std::nullopt;
        AppendUtf16(out, decoded->first);
        i += decoded->second;
    }
    return out;
}

bool IsStrictUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto decoded = DecodeSequence(text, i);
        if (!decoded)
            return false;
        i += decoded->second;
    }
    return true;
}

bool EqualsUtf8(std::string_view utf8, std::u16string_view text) {
    size_t at = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = static_cast<unsigned char>(utf8[i]);
        if (cp < 0x80) {
            ++i;
        } else if (const auto decoded = DecodeSequence(utf8, i)) {
            cp = decoded->first;
            i += decoded->second;
        } else {
            cp = kReplacement;
            ++i;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            if (at + 1 >= text.size() || text[at] != 0xD800 + (cp >> 10) ||
                text[at + 1] != 0xDC00 + (cp & 0x3FF))
                return false;
            at += 2;
        } else {
            if (at >= text.size() || text[at] != cp)
                return false;
            ++at;
        }
    }
    return at == text.size();
}

std::string ToUtf8(std::u16string_view text) {
    // Keys, names and numbers are mostly ASCII, copied as they are.
    size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80)
        ++ascii;
    std::string out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii == text.size())
        return out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = ascii; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

char16_t FoldAsciiCase(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

std::u16string FoldAsciiCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& ch : folded) {
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    }
    return folded;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Bytes of UTF-8 sequences are all above 0x7F and never fold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAsciiCase(static_cast<unsigned char>(x)) ==
                      FoldAsciiCase(static_cast<unsigned char>(y));
           });
}

std::vector<uint8_t> Utf16LittleEndianBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::u16string FoldUnicodeCase(std::u16string_view text) {
    if (text.empty())
        return {};
    // Most names are plain ASCII, whose full folding is the ASCII one; ICU's call
    // costs more than the rest of a start's name index.
    {
        std::u16string folded(text);
        bool ascii = true;
        for (char16_t& ch : folded) {
            ascii = ascii && ch < 0x80;
            if (ch >= u'A' && ch <= u'Z')
                ch = static_cast<char16_t>(ch - u'A' + u'a');
        }
        if (ascii)
            return folded;
    }
    // Full folding lengthens a text by at most three times ("ΐ" to three code
    // points); one retry with ICU's own figure covers anything beyond.
    std::u16string folded(text.size() * 3, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                          static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        if (U_SUCCESS(status)) {
            folded.resize(static_cast<size_t>(length));
            return folded;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        folded.assign(static_cast<size_t>(length), u'\0');
    }
    // ICU refuses only texts beyond its 32-bit lengths; they compare as they are.
    return std::u16string(text);
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return FoldUnicodeCase(a) == FoldUnicodeCase(b);
}

std::u16string FoldForMatching(std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return FoldUnicodeCase(text);
    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    const icu::UnicodeString decomposed = nfd->normalize(source, status);
    if (U_FAILURE(status))
        return FoldUnicodeCase(text);
    std::u16string bare;
    bare.reserve(static_cast<size_t>(decomposed.length()));
    for (int32_t at = 0; at < decomposed.length();) {
        const UChar32 cp = decomposed.char32At(at);
        at += U16_LENGTH(cp);
        if (u_charType(cp) == U_NON_SPACING_MARK)
            continue;
        AppendUtf16(bare, static_cast<char32_t>(cp));
    }
    return FoldUnicodeCase(bare);
}

std::u16string ComposedText(std::u16string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch < 0x80; }))
        return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::u16string(text);
    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return std::u16string(text);
    return std::u16string(composed.getBuffer(), static_cast<size_t>(composed.length()));
}

} // namespace kvx
