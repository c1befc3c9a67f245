#include "platform/Text.h"

#include "platform/ShippedFolding.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <utility>

namespace kvx {
namespace {

TEST(TextTest, RoundTripsEveryPlane) {
    const std::string utf8 = "Réaumur µm 升 \xF0\x9D\x84\x9E"; // includes a surrogate pair
    const std::u16string utf16 = FromUtf8(utf8);
    EXPECT_EQ(utf16.size(), 15u);
    EXPECT_EQ(ToUtf8(utf16), utf8);
}

TEST(TextTest, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong '/'
        {"\xE2\x82", u"\uFFFD\uFFFD"},           // cut short
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.input), c.expected) << c.input;
        EXPECT_FALSE(FromUtf8Strictly(c.input)) << c.input;
    }
    EXPECT_EQ(FromUtf8Strictly("Réaumur \xF0\x9D\x84\x9E"), u"Réaumur \U0001D11E");
    EXPECT_EQ(ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy"); // lone surrogate
}

// The checks that read UTF-8 without decoding it into a copy must agree with the
// decoders they stand in for, on every kind of broken and whole sequence.
TEST(TextTest, InPlaceChecksAgreeWithTheDecoders) {
    const std::string inputs[] = {
        "",
        "ft",
        "$*0.3048",
        "\xC2\xB0"
        "F",
        "\xE2\x80\xB3",
        "\xF0\x9D\x84\x9E",
        "a\xFF"
        "b",
        "\xC0\xAF",
        "\xE2\x82",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "m\xC2",
    };
    for (const std::string& input : inputs) {
        EXPECT_EQ(IsStrictUtf8(input), FromUtf8Strictly(input).has_value()) << input;
        const std::u16string decoded = FromUtf8(input);
        EXPECT_TRUE(EqualsUtf8(input, decoded)) << input;
        EXPECT_FALSE(EqualsUtf8(input, decoded + u"x")) << input;
        if (!decoded.empty()) {
            EXPECT_FALSE(EqualsUtf8(input, decoded.substr(0, decoded.size() - 1))) << input;
            std::u16string other = decoded;
            other.back() = static_cast<char16_t>(other.back() ^ 1);
            EXPECT_FALSE(EqualsUtf8(input, other)) << input;
        }
    }
    // Units compare exactly: the same letters in other case are another text.
    EXPECT_FALSE(EqualsUtf8("mm", u"Mm"));
}

TEST(TextTest, AsciiRuleFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"LEN", u"len"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"É", u"é"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"LEN", u"LENS"));
    EXPECT_EQ(FoldAsciiCase(u"Software\\KVX ÉTÉ"), u"software\\kvx ÉtÉ");
    // Locale names and other UTF-8 texts: only ASCII bytes fold.
    EXPECT_TRUE(EqualsIgnoringAsciiCase(std::string_view("fr_FR"), std::string_view("FR_fr")));
    EXPECT_FALSE(
        EqualsIgnoringAsciiCase(std::string_view("\xC3\x89"), std::string_view("\xC3\xA9")));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(std::string_view("fr"), std::string_view("fr_")));
}

// Names people read fold by the full Unicode rule, in every script and where a
// letter folds to several.
TEST(TextTest, UnicodeRuleFoldsNamesOfEveryScript) {
    struct Case {
        std::u16string a;
        std::u16string b;
        bool equal;
    };
    const Case cases[] = {
        {u"Électronvolt", u"électronvolt", true},
        {u"ÅNGSTRÖM", u"ångström", true},
        {u"ΜΊΛΙΑ", u"μίλια", true},
        {u"Σίγμα", u"σίγμαΣ", false},
        {u"ΌΡΟΣ", u"όροσ", true}, // final sigma folds like sigma
        {u"όρος", u"όροσ", true},
        {u"МИЛЯ", u"миля", true},
        {u"ԱՐՇԻՆ", u"արշին", true}, // Armenian
        {u"ŁOKIEĆ", u"łokieć", true},
        {u"Straße", u"STRASSE", true}, // one letter folds to two
        {u"ǅ", u"ǆ", true},            // title case
        {u"𐐀", u"𐐨", true},            // Deseret, beyond the BMP
        {u"Fuß", u"Fus", false},
        {u"e\u0301", u"é", false},      // folding does not compose
        {u"\xD800x", u"\xD800X", true}, // an unpaired surrogate stays
        {u"", u"", true},
        {u"Foot-Pound @[Z]", u"fOOT-pOUND @[z]", true}, // plain ASCII, the common case
        {u"KM/H", u"km/h", true},
        {u"A_Z", u"a\x7Fz", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
    EXPECT_EQ(FoldUnicodeCase(u"Straße ΐ"), u"strasse \u03B9\u0308\u0301");
    EXPECT_EQ(FoldUnicodeCase(u"Metre @ZA[`{"), u"metre @za[`{");
    // Long texts fold whole.
    const std::u16string longText(100000, u'ΐ');
    EXPECT_EQ(FoldUnicodeCase(longText).size(), 300000u);
}

// Matching leaves out accents, with the characters of the shipped names (folded
// by the build's table) and with any other (folded by ICU when it is needed).
TEST(TextTest, MatchingFoldsAwayAccentsAndCase) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Mètre CUBE", u"metre cube"},
        {u"ÅNGSTRÖM", u"angstrom"},
        {u"Ǻǟ", u"aa"},          // not in any shipped name
        {u"e\u0301", u"e"},      // a mark typed on its own
        {u"Straße", u"strasse"}, // one letter folds to two
        {u"ΐ", u"\u03B9"},
        {u"км/ч", u"км/ч"},
        {u"", u""},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldForMatching(text), folded) << ToUtf8(text);
}

// The build folds the shipped texts' characters ahead with ICU, so that the
// program need not load it: each entry must be what ICU gives at run time.
TEST(TextTest, ShippedFoldingsAreIcusOwn) {
    ASSERT_GT(std::size(kShippedFoldings), 20u);
    for (const ShippedFolding& entry : kShippedFoldings) {
        const std::u16string character(1, entry.character);
        SCOPED_TRACE(ToUtf8(character));
        std::u16string folded(8, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        folded.resize(static_cast<size_t>(
            u_strFoldCase(folded.data(), 8, character.data(), 1, U_FOLD_CASE_DEFAULT, &status)));
        EXPECT_EQ(std::u16string(entry.fold, entry.foldLength), folded);
        EXPECT_EQ(FoldUnicodeCase(character), folded);
        if (entry.matchLength > 3)
            continue;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        const icu::UnicodeString decomposed =
            nfd->normalize(icu::UnicodeString(character.data(), 1), status);
        std::u16string bare;
        for (int32_t at = 0; at < decomposed.length(); ++at)
            if (u_charType(decomposed.charAt(at)) != U_NON_SPACING_MARK)
                bare.push_back(decomposed.charAt(at));
        EXPECT_EQ(std::u16string(entry.match, entry.matchLength), FoldUnicodeCase(bare));
    }
}

} // namespace
} // namespace kvx
