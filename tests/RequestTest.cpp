// How the words of a request split into ENTRY, FROM and TO, for the command line
// and the stream alike.

#include "session/Request.h"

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

} // namespace
} // namespace kvx
