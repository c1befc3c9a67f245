// How the words of a request split into ENTRY, FROM and TO, for the command line
// and the stream alike.

#include "session/Request.h"

#include "platform/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

TEST(RequestTest, SplitsTheFormsPeopleType) {
    struct Case {
        std::vector<std::string_view> words;
        bool ok;
        std::string entry;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {{"12", "ft", "m"}, true, "12", "ft", "m"},
        {{"12ft", "m"}, true, "12", "ft", "m"},
        {{"12 ft", "m"}, true, "12", "ft", "m"},
        {{"12", "ft", "to", "m"}, true, "12", "ft", "m"},
        {{"12", "ft", "as", "m"}, true, "12", "ft", "m"},
        {{"12", "ft", "To", "m"}, true, "12", "ft", "m"},
        {{"12ft", "in", "m"}, true, "12", "ft", "m"},
        // Three words: "in" is the inch, not a connecting word.
        {{"12", "ft", "in"}, true, "12", "ft", "in"},
        {{"12 ft", "to"}, true, "12", "ft", "to"},
        {{"-40°F", "°C"}, true, "-40", "°F", "°C"},
        {{"1,5e3mm", "m"}, true, "1,5e3", "mm", "m"},
        // An "e" that no digit follows belongs to the unit.
        {{"12em", "pt"}, true, "12", "em", "pt"},
        {{"2e-m", "x"}, true, "2", "e-m", "x"},
        // Formulas stay whole.
        {{"3*4", "ft", "m"}, true, "3*4", "ft", "m"},
        {{"1e5", "ft", "m"}, true, "1e5", "ft", "m"},
        // A glued first word that does not make a request stays the entry.
        {{"12 ft", "Foot", "Metre"}, true, "12 ft", "Foot", "Metre"},
        {{"12", "ft", "into", "m"}, false, "", "", ""},
        {{"12", "ft"}, false, "", "", ""},
        {{"12ft"}, false, "", "", ""},
        {{"ft", "m"}, false, "", "", ""},
        {{}, false, "", "", ""},
        {{"1", "2", "3", "4", "5"}, false, "", "", ""},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const auto word : c.words)
            typed += "[" + std::string(word) + "]";
        SCOPED_TRACE(typed);
        Request request;
        ASSERT_EQ(SplitRequest(c.words, request), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(request.entry, c.entry);
        EXPECT_EQ(request.from, c.from);
        EXPECT_EQ(request.to, c.to);
    }
}

TEST(RequestTest, TheLeadingNumberStopsWhereTheUnitBegins) {
    EXPECT_EQ(LeadingNumberLength("12ft"), 2u);
    EXPECT_EQ(LeadingNumberLength("-1.5e-3kg"), 7u);
    EXPECT_EQ(LeadingNumberLength("1E+2"), 4u);
    EXPECT_EQ(LeadingNumberLength("5e"), 1u);
    EXPECT_EQ(LeadingNumberLength("-.x"), 0u);
    EXPECT_EQ(LeadingNumberLength("ft"), 0u);
}

TEST(RequestTest, SplitsAQuantityFromItsTarget) {
    const std::pair<std::vector<std::u16string_view>, std::string> cases[] = {
        {{u"5 ft 3 in", u"cm"}, "[5 ft 3 in] cm"},
        {{u"5ft3in", u"to", u"cm"}, "[5ft3in] cm"},
        {{u"5", u"ft", u"3", u"in", u"cm"}, "[5 ft 3 in] cm"},
        // The quantity keeps an "in" that it needs, and drops the connecting one.
        {{u"5", u"ft", u"3", u"in", u"in", u"cm"}, "[5 ft 3 in] cm"},
        {{u"5", u"ft", u"3", u"in", u"IN", u"cm"}, "[5 ft 3 in] cm"},
        {{u"1:30:00", u"min"}, "[1:30:00] min"},
        {{u"170", u"cm", u"ft+in"}, "[170 cm] ft+in"},
        {{u"5 ft 3", u"cm"}, "none"},
        {{u"ft", u"cm"}, "none"},
        {{u"5 ft 3 in"}, "none"},
        {{}, "none"},
    };
    for (const auto& [words, expected] : cases) {
        const auto request = SplitQuantityRequest(words);
        EXPECT_EQ(request ? "[" + ToUtf8(request->text) + "] " + ToUtf8(request->to) : "none",
                  expected)
            << ToUtf8(words.empty() ? u"" : words.front());
    }
}

} // namespace
} // namespace kvx
