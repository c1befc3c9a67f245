/*
 * Converts text between UTF-8 and UTF-16, either strictly or by putting U+FFFD in place of what
 * cannot be decoded, and folds case and accents for comparing names. Folding tries ASCII first,
 * then the build-time table kShippedFoldings, and only then ICU. ICU's common library is opened by
 * dlopen on first need, and its functions are looked up once into a static table that every later
 * call shares. When ICU cannot be loaded, folding falls back to ASCII folding and normalisation
 * leaves text as it is.
 */
#include "platform/Text.h"

#include "platform/ShippedFolding.h"

#include <algorithm>
#include <cstddef>
#include <dlfcn.h>
#include <iterator>
#include <optional>
#include <type_traits>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uvernum.h>
#include <utility>

namespace kvx {

namespace {

// Stands for every byte that FromUtf8 or EqualsUtf8 cannot decode and for every lone surrogate
// that ToUtf8 meets.
constexpr char32_t kReplacement = 0xFFFD;

// Splits code points above the BMP into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
// 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Callers pass only code points that DecodeSequence accepted, paired surrogates, or U+FFFD. For
// example, U+00E9 gives C0|3 = C3 and then 80|29 = A9.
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
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    if (i + length > text.size())
        return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, this gives the smallest code point that needs that many bytes.
    // C0 80 decodes to 0, which is below 0x80, so that overlong form is refused.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::pair<char32_t, size_t>{cp, length};
}

} // namespace

// Each byte that starts no valid sequence becomes one U+FFFD and decoding moves on by a single
// byte. A trailing E2 82 therefore gives two replacements, because 82 is then tried as a lead byte
// and fails too.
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

// The first broken sequence makes the whole result nothing. An empty text gives an empty string,
// not nothing.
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

// Agrees with FromUtf8Strictly on which texts pass, but builds no output.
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

// Decodes as FromUtf8 does, broken bytes included, and compares as it goes without building a
// string. The result therefore equals FromUtf8(utf8) == text, and a U+FFFD in text matches one
// broken byte.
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
        // A code point above the BMP must match the same surrogate pair that AppendUtf16 would
        // write.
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
    // Units left over in text after all of utf8 is used make the two unequal.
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
    // Leaves room for the non-ASCII rest, which needs two or three UTF-8 bytes per unit.
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = ascii; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Only a high surrogate directly followed by a low one forms a pair. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and any other surrogate becomes U+FFFD.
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

// Only A to Z change; every other unit, ASCII or not, is returned unchanged.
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

// Writes the low byte of each unit first, so u'é' (0x00E9) gives E9 00. No byte-order mark is
// added.
std::vector<uint8_t> Utf16LittleEndianBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

namespace {

// ICU's exports carry its version ("u_strFoldCase_72"), as its headers rename them.
#define KVX_QUOTE(name) #name
// The second level of macros lets the argument expand to ICU's renamed symbol before # turns it
// into a string. Without it, dlsym would look up the bare name.
#define KVX_ICU_EXPORT(name) KVX_QUOTE(name)

// ICU, loaded by the first text that holds a character the shipped texts do not:
// its common library and the 30 MB of its data would otherwise be mapped and
// relocated at every start of kvx, which folds only shipped names.
struct IcuFunctions {
    decltype(&u_strFoldCase) foldCase = nullptr;
    decltype(&unorm2_getNFDInstance) nfdInstance = nullptr;
    decltype(&unorm2_getNFCInstance) nfcInstance = nullptr;
    decltype(&unorm2_normalize) normalize = nullptr;
    decltype(&u_charType) charType = nullptr;
};

// The lambda runs once, under the thread-safe start of a function-local static. A failed dlopen or
// a missing symbol is never retried, so after that every call returns null.
const IcuFunctions* Icu() {
    static const IcuFunctions icu = [] {
        IcuFunctions found;
        void* library = ::dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ::dlerror();
            return found;
        }
        // dlsym gives null for a missing export, which leaves that pointer null.
        const auto find = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
        };
        find(found.foldCase, KVX_ICU_EXPORT(u_strFoldCase));
        find(found.nfdInstance, KVX_ICU_EXPORT(unorm2_getNFDInstance));
        find(found.nfcInstance, KVX_ICU_EXPORT(unorm2_getNFCInstance));
        find(found.normalize, KVX_ICU_EXPORT(unorm2_normalize));
        find(found.charType, KVX_ICU_EXPORT(u_charType));
        return found;
    }();
    // ICU is used only when all five functions were found; otherwise callers take their ICU-less
    // fallback.
    const bool complete =
        icu.foldCase && icu.nfdInstance && icu.nfcInstance && icu.normalize && icu.charType;
    return complete ? &icu : nullptr;
}

// lower_bound needs kShippedFoldings sorted by ascending character; an unsorted table would miss
// entries it holds.
const ShippedFolding* FindShippedFolding(char16_t ch) {
    const auto* end = std::end(kShippedFoldings);
    const auto* found = std::lower_bound(
        std::begin(kShippedFoldings), end, ch,
        [](const ShippedFolding& entry, char16_t c) { return entry.character < c; });
    return found != end && found->character == ch ? found : nullptr;
}

// The folding from the table of the shipped texts' characters; nothing when the
// text holds another one.
std::optional<std::u16string> FoldWithShippedTable(std::u16string_view text, bool forMatching) {
    std::u16string folded;
    folded.reserve(text.size());
    for (const char16_t ch : text) {
        if (ch < 0x80) {
            folded.push_back(FoldAsciiCase(ch));
            continue;
        }
        const ShippedFolding* entry = FindShippedFolding(ch);
        // A character missing from the table, or a match longer than three units, makes the whole
        // text go to the ICU path instead.
        if (!entry || (forMatching && entry->matchLength > 3))
            return std::nullopt;
        if (forMatching)
            folded.append(entry->match, entry->matchLength);
        else
            folded.append(entry->fold, entry->foldLength);
    }
    return folded;
}

// Without ICU, only A to Z fold, so names that differ in non-ASCII case compare unequal.
std::u16string FoldWithIcu(std::u16string_view text) {
    const IcuFunctions* icu = Icu();
    if (!icu)
        return FoldAsciiCase(text);
    // Full folding lengthens a text by at most three times ("ΐ" to three code
    // points); one retry with ICU's own figure covers anything beyond.
    std::u16string folded(text.size() * 3, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            icu->foldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                          static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        if (U_SUCCESS(status)) {
            folded.resize(static_cast<size_t>(length));
            return folded;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        // On overflow, ICU returns the length it needs, so the second attempt gets a buffer of
        // exactly that size.
        folded.assign(static_cast<size_t>(length), u'\0');
    }
    // ICU refuses only texts beyond its 32-bit lengths; they compare as they are.
    return std::u16string(text);
}

// The text normalised by one of ICU's normalisers; nothing when ICU cannot give it.
std::optional<std::u16string> NormalizeWithIcu(std::u16string_view text, bool compose) {
    const IcuFunctions* icu = Icu();
    if (!icu)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Decomposition (NFD) is used for matching and composition (NFC) for ComposedText.
    const UNormalizer2* normalizer =
        compose ? icu->nfcInstance(&status) : icu->nfdInstance(&status);
    if (U_FAILURE(status))
        return std::nullopt;
    // A character decomposes into at most four ("ǖ" is one of the longest); a
    // composition is never longer than its text.
    std::u16string normalized(text.size() * 4, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t length =
            icu->normalize(normalizer, text.data(), static_cast<int32_t>(text.size()),
                           normalized.data(), static_cast<int32_t>(normalized.size()), &status);
        if (U_SUCCESS(status)) {
            normalized.resize(static_cast<size_t>(length));
            return normalized;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        // As in FoldWithIcu, a second overflow or any other error gives nothing rather than a
        // partial text.
        normalized.assign(static_cast<size_t>(length), u'\0');
    }
    return std::nullopt;
}

} // namespace

// The ASCII pass folds and checks in one loop; its copy is thrown away as soon as one unit is not
// ASCII. For example, "KVX" returns "kvx" here without the table or ICU.
std::u16string FoldUnicodeCase(std::u16string_view text) {
    if (text.empty())
        return {};
    // Most names are plain ASCII, whose full folding is the ASCII one, folded in
    // place; the rest of the shipped names use a few dozen characters folded at
    // build time.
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
    // The table is tried before ICU, so ICU is loaded only for characters it lacks.
    if (auto folded = FoldWithShippedTable(text, false))
        return std::move(*folded);
    return FoldWithIcu(text);
}

// Compares full foldings, which may differ in length from their texts. Where ICU folds, "Straße"
// equals "STRASSE", because ß folds to "ss".
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return FoldUnicodeCase(a) == FoldUnicodeCase(b);
}

// Outside the table, the text is decomposed, its non-spacing marks are dropped and the rest is
// folded. An accented letter then matches its bare base letter. Without ICU this is plain case
// folding.
std::u16string FoldForMatching(std::u16string_view text) {
    if (auto folded = FoldWithShippedTable(text, true))
        return std::move(*folded);
    const auto decomposed = NormalizeWithIcu(text, false);
    if (!decomposed)
        return FoldUnicodeCase(text);
    std::u16string bare;
    bare.reserve(decomposed->size());
    for (size_t at = 0; at < decomposed->size();) {
        UChar32 cp = 0;
        U16_NEXT(decomposed->data(), at, decomposed->size(), cp);
        // Icu() cannot be null here, because NormalizeWithIcu gave a value only when ICU was
        // loaded.
        if (Icu()->charType(cp) == U_NON_SPACING_MARK)
            continue;
        AppendUtf16(bare, static_cast<char32_t>(cp));
    }
    return FoldUnicodeCase(bare);
}

// ASCII is already composed and is returned without loading ICU. Other text comes back unchanged
// when ICU cannot compose it.
std::u16string ComposedText(std::u16string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch < 0x80; }))
        return std::u16string(text);
    return NormalizeWithIcu(text, true).value_or(std::u16string(text));
}

} // namespace kvx
