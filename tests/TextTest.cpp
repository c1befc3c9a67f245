#include "platform/Text.h"

#include <gtest/gtest.h>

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

TEST(TextTest, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"LEN", u"len"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"É", u"é"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"LEN", u"LENS"));
}

} // namespace
} // namespace kvx
