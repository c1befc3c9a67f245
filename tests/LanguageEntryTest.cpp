/*
 * Table tests for two language-entry helpers: LanguageIdOfText, which reads a decimal text into a
 * 16-bit identifier, and SortsBeforeInPicker, the case-blind ordering of names in the picker.
 */
#include "language/LanguageEntry.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(LanguageIdOfText, ReadsTheLeadingNumberOfTheFirstFifteenUnitsInSixteenBits) {
    // Per the cases, leading blanks and '+' are accepted, parsing stops at the first non-digit,
    // hex and words give 0, and values wrap modulo 65536: 66569 - 65536 = 1033.
    const std::pair<const char16_t*, uint16_t> cases[] = {
        {u"1033", 1033},
        {u"  3084", 3084},
        {u"+1036", 1036},
        {u"2060 (Belgium)", 2060},
        {u"", 0},
        {u"French", 0},
        {u"0x40C", 0},
        // Kept in 16 bits, as a language identifier is.
        {u"66569", 1033},
        {u"-1", 65535},
        // Only the first 15 units count: "000000000001033" is 1033, the rest is cut.
        {u"0000000000010339", 1033},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(LanguageIdOfText(text), id) << ToUtf8(text);
}

TEST(SortsBeforeInPicker, ComparesNamesWithoutRegardToCase) {
    const std::pair<const char16_t*, const char16_t*> ordered[] = {
        {u"deutsch", u"English"},
        {u"English", u"english (UK)"},
        {u"español", u"Français"},
        // Folded names compare in lower case: '_' (between 'Z' and 'a') first.
        {u"_Test", u"zulu"},
        {u"éesti", u"Ísland"},
        {u"Ελληνικά", u"русский"},
        {u"", u"A"},
    };
    // Each pair is checked both ways, so the order must be strict, not merely non-descending.
    for (const auto& [first, second] : ordered) {
        EXPECT_TRUE(SortsBeforeInPicker(first, second)) << ToUtf8(first) << " < " << ToUtf8(second);
        EXPECT_FALSE(SortsBeforeInPicker(second, first))
            << ToUtf8(second) << " < " << ToUtf8(first);
    }
    // Pairs that fold to the same text compare equal both ways; the last pair shows that ß matches
    // SS.
    for (const auto& [a, b] :
         {std::pair{u"FRANÇAIS", u"français"}, std::pair{u"РУССКИЙ", u"русский"},
          std::pair{u"DEUTSCH (SCHWEIZ) STRASSE", u"Deutsch (Schweiz) Straße"}}) {
        EXPECT_FALSE(SortsBeforeInPicker(a, b));
        EXPECT_FALSE(SortsBeforeInPicker(b, a));
    }
}

} // namespace
} // namespace kvx
