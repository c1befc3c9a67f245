// How the words of a request split into ENTRY, FROM and TO, for the command line
// and the stream alike.

#include "session/Request.h"

#include "platform/Text.h"
#include "session/NumberReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

// Each case gives the words as they reach SplitRequest, so "12 ft" is one word holding a space.
// The connecting words "to" and "as" are dropped in any case of letters, but "into" is not one of
// them. A connecting word is kept as the target when nothing follows it, as in [12 ft][to].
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
        // More of a number follows: no unit glued to it.
        {{"1 1/2 cup", "mL"}, false, "", "", ""},
        {{"1/0 in", "mm"}, false, "", "", ""},
        {{"1:30:00", "min"}, false, "", "", ""},
        {{"12", "ft"}, false, "", "", ""},
        {{"12ft"}, false, "", "", ""},
        {{"ft", "m"}, false, "", "", ""},
        {{}, false, "", "", ""},
        {{"1", "2", "3", "4", "5"}, false, "", "", ""},
    };
    for (const Case& c : cases) {
        std::string typed;
        // The brackets show where each word begins and ends, so a glued word holding a space reads
        // as [12 ft][m] in a failure.
        for (const auto word : c.words)
            typed += "[" + std::string(word) + "]";
        SCOPED_TRACE(typed);
        Request request;
        // ASSERT_EQ returns from the whole test on a mismatch, so the later cases are not run. A
        // rejected split has nothing more to compare.
        ASSERT_EQ(SplitRequest(c.words, request), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(request.entry, c.entry);
        EXPECT_EQ(request.from, c.from);
        EXPECT_EQ(request.to, c.to);
    }
}

// One reader decides what a number is for every form of request.
TEST(RequestTest, TheNumberReaderReadsOneNumberOrSaysWhyNot) {
    // length counts only the UTF-16 code units of the number. "-1.5e-3kg" takes -, 1, ., 5, e, -
    // and 3, which is 7, while "5e" takes only 1 because no digit follows the e. A comma is a
    // decimal sign in "1,5" and "1234,567", but in "1,000" it could be a group separator, so it is
    // reported.
    const struct {
        std::u16string_view text;
        NumberProblem problem;
        double value;
        size_t length;
    } cases[] = {
        {u"12ft", NumberProblem::None, 12, 2},
        {u"-1.5e-3kg", NumberProblem::None, -1.5e-3, 7},
        {u"1E+2", NumberProblem::None, 100, 4},
        {u"5e", NumberProblem::None, 5, 1},
        {u"12em", NumberProblem::None, 12, 2},
        {u"1,5", NumberProblem::None, 1.5, 3},
        {u"0,125", NumberProblem::None, 0.125, 5},
        {u"1234,567", NumberProblem::None, 1234.567, 8},
        {u"\u22125", NumberProblem::None, -5, 2},
        {u"5.", NumberProblem::None, 5, 2},
        {u"-.x", NumberProblem::NoDigits, 0, 0},
        {u"ft", NumberProblem::NoDigits, 0, 0},
        // A group separator read as a decimal sign gives a wrong answer.
        {u"1,234.5", NumberProblem::TwoSeparators, 0, 0},
        {u"1.000.000", NumberProblem::TwoSeparators, 0, 0},
        {u"1,000", NumberProblem::AmbiguousGrouping, 0, 0},
        {u"\uFF11\uFF12", NumberProblem::FullWidthDigit, 0, 0},
        {u"1\uFF12", NumberProblem::FullWidthDigit, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        const NumberReading reading = ReadLeadingNumber(c.text);
        EXPECT_EQ(reading.problem, c.problem);
        // Cases with a problem carry zeros for value and length, and these are never compared.
        if (!reading.Read())
            continue;
        EXPECT_EQ(reading.value, c.value);
        EXPECT_EQ(reading.length, c.length);
        // The same number in UTF-8, as the stream holds it, takes the same bytes.
        const std::string utf8 = ToUtf8(c.text);
        // Only the value is compared in UTF-8. U+2212 is one UTF-16 unit but three UTF-8 bytes, so
        // U+2212 followed by 5 has length 2 in one encoding and 4 in the other.
        EXPECT_EQ(ReadLeadingNumber(std::string_view(utf8)).value, c.value);
    }
    // ReadAmount also takes a whole number before a fraction: 2 + 1/2 = 2.5 and 3/8 = 0.375. A
    // zero denominator is reported. In "2 3 in" the 3 is no fraction, so only the 2 is read.
    EXPECT_EQ(ReadAmount(u"2 1/2 cup").value, 2.5);
    EXPECT_EQ(ReadAmount(u"3/8in").value, 0.375);
    EXPECT_EQ(ReadAmount(u"1 1/0 in").problem, NumberProblem::DivisionByZero);
    EXPECT_EQ(ReadAmount(u"2 3 in").length, 1u);
}

// Letters, an x and parentheses are all UnknownCharacter. An empty entry has NoDigits, while a
// lone minus counts as an unknown character.
TEST(RequestTest, AnEntryIsNumbersAndOperatorsAndNothingElse) {
    const std::pair<std::u16string_view, NumberProblem> cases[] = {
        {u"1.5*3", NumberProblem::None},
        {u" -2 + 3 ", NumberProblem::None},
        {u"5\u22123", NumberProblem::None},
        {u"1e5", NumberProblem::None},
        {u"12ft", NumberProblem::UnknownCharacter},
        {u"5x3", NumberProblem::UnknownCharacter},
        {u"(1+2)", NumberProblem::UnknownCharacter},
        {u"1,234.5", NumberProblem::TwoSeparators},
        {u"\uFF15", NumberProblem::FullWidthDigit},
        {u"", NumberProblem::NoDigits},
        {u"-", NumberProblem::UnknownCharacter},
    };
    for (const auto& [entry, problem] : cases)
        EXPECT_EQ(CheckEntry(entry).problem, problem) << ToUtf8(entry);
    EXPECT_EQ(EntryProblemMessage(u"5x3"),
              u"bad entry \"5x3\": unexpected \"x\"; a number or a formula is expected");
    // EntryText writes with the decimal sign it is given, so 5.25 becomes 5,25, and it writes very
    // small values in exponent form.
    EXPECT_EQ(EntryText(5.25, u','), u"5,25");
    EXPECT_EQ(EntryText(-1e-7), u"-1e-07");
}

// Separate words are joined with single spaces into the quantity text, and the last word is the
// target. There is no request when the quantity before the target is incomplete, as in "5 ft 3",
// or when there is no quantity or no target.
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
        // Units of several words; the connecting word goes where the quantity reads.
        {{u"1", u"fl", u"oz", u"mL"}, "[1 fl oz] mL"},
        {{u"1", u"fl", u"oz", u"in", u"mL"}, "[1 fl oz] mL"},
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

// The sign is written once before all the parts, because a quantity has one negative flag.
// std::to_string prints six decimals, which is why 5 appears as 5.000000.
std::string Described(const std::optional<TypedQuantity>& quantity) {
    if (!quantity)
        return "none";
    std::string text = quantity->negative ? "-" : "";
    for (const QuantityPart& part : quantity->parts)
        text += "[" + std::to_string(part.amount) + " " + ToUtf8(part.unit) + "]";
    return text;
}

// A colon time gives hours, minutes and seconds; two fields give hours and minutes, and four
// fields give nothing. The letters d, m and s after numbers become °, ′ and ″, and a fraction or a
// comma decimal becomes one amount. A unit may hold spaces, digits or a slash, as in L/100 km.
TEST(RequestTest, ReadsQuantitiesAsPeopleTypeThem) {
    const std::vector<std::pair<std::u16string_view, std::string>> cases = {
        {u"5 ft 3 in", "[5.000000 ft][3.000000 in]"},
        {u"5ft3in", "[5.000000 ft][3.000000 in]"},
        {u"5' 3\"", "[5.000000 '][3.000000 \"]"},
        {u"1 h 30 min", "[1.000000 h][30.000000 min]"},
        {u"1:30:00", "[1.000000 h][30.000000 min][0.000000 s]"},
        {u"1:30", "[1.000000 h][30.000000 min]"},
        {u"12° 30′ 15″", "[12.000000 °][30.000000 ′][15.000000 ″]"},
        {u"12d30m15s", "[12.000000 °][30.000000 ′][15.000000 ″]"},
        {u"11 st 4 lb", "[11.000000 st][4.000000 lb]"},
        {u"3/8 in", "[0.375000 in]"},
        {u"2 1/2 cup", "[2.500000 cup]"},
        {u"-5 ft 3 in", "-[5.000000 ft][3.000000 in]"},
        {u"1,5 h", "[1.500000 h]"},
        // Units of several words and with digits; a number in another form.
        {u"1 pint 2 fl oz", "[1.000000 pint][2.000000 fl oz]"},
        {u"2 m2 30 cm2", "[2.000000 m2][30.000000 cm2]"},
        {u"1 L/100 km", "[1.000000 L/100 km]"},
        {u"1e3 J 5 kJ", "[1000.000000 J][5.000000 kJ]"},
        {u"\u22125\u00A0ft", "-[5.000000 ft]"},
        {u"12", "none"},
        {u"ft 3", "none"},
        {u"5 ft 3", "none"},
        {u"", "none"},
        {u"3/0 in", "none"},
        {u"1:x:00", "none"},
        {u"1:30:00:00", "none"},
        {u"1,234.5 ft", "none"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(Described(ReadTypedQuantity(typed)), expected) << ToUtf8(typed);
}

} // namespace
} // namespace kvx
