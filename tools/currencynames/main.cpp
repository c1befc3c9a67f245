// kvx_currencynames <locale> <ISO 4217 code>...
//
// Prints "<key><TAB><name>" for each code, the key being the code in small
// letters as in languages/units/formulas.tsv and the name ICU's long display
// name of the currency in the locale, its first letter capitalised as the other
// unit names are. A code that ICU cannot name in that locale (it would answer the
// code itself, or a name of another locale) is reported and fails the run, so
// that no name is ever made up.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <unicode/uchar.h>
#include <unicode/ucurr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace {

std::string Utf8Of(std::u16string_view text) {
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length,
                reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                &error);
    out.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
    return out;
}

std::u16string Capitalised(std::u16string name) {
    if (name.empty())
        return name;
    size_t at = 0;
    UChar32 first = 0;
    U16_NEXT(name.data(), at, name.size(), first);
    std::u16string head;
    const UChar32 upper = u_toupper(first);
    if (U_IS_BMP(upper)) {
        head.push_back(static_cast<char16_t>(upper));
    } else {
        head.push_back(static_cast<char16_t>(U16_LEAD(upper)));
        head.push_back(static_cast<char16_t>(U16_TRAIL(upper)));
    }
    return head + name.substr(at);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvx_currencynames <locale> <code>...\n");
        return 2;
    }
    const char* locale = argv[1];
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string_view code = argv[i];
        if (code.size() != 3) {
            std::fprintf(stderr, "%s: not an ISO 4217 code\n", argv[i]);
            ++failures;
            continue;
        }
        const UChar isoCode[4] = {static_cast<UChar>(code[0]), static_cast<UChar>(code[1]),
                                  static_cast<UChar>(code[2]), 0};
        UBool isChoiceFormat = false;
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        const UChar* name =
            ucurr_getName(isoCode, locale, UCURR_LONG_NAME, &isChoiceFormat, &length, &error);
        const std::u16string text(reinterpret_cast<const char16_t*>(name),
                                  static_cast<size_t>(length));
        // ICU answers a name of a parent locale (or the code) with a warning;
        // only a name of the language itself is taken.
        if (U_FAILURE(error) || error == U_USING_DEFAULT_WARNING || text.empty() ||
            Utf8Of(text) == code) {
            std::fprintf(stderr, "%s: ICU has no name in %s\n", argv[i], locale);
            ++failures;
            continue;
        }
        std::string key(code);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::printf("%s\t%s\n", key.c_str(), Utf8Of(Capitalised(text)).c_str());
    }
    return failures == 0 ? 0 : 1;
}
