#include "conversion/Arithmetic.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace kvx {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Utf8(std::u16string_view text) {
    return ToUtf8(text);
}

TEST(EvaluateExpressionTest, ReadsStrictlyFromLeftToRight) {
    const struct {
        std::u16string_view text;
        double value;
    } cases[] = {
        {u"", 0},       {u"12", 12},      {u"2+3*4", 20},    {u"10/4*2", 5},
        {u"-5", -5},    {u"+5", 5},       {u"-", 0},         {u"*", 0},
        {u"3*-2", -2},  {u"2**3", 0},     {u"12+", 12},      {u"12*", 12},
        {u"1,5", 1.5},  {u"1 5", 15},     {u"1 234", 1234},  {u"1\u202F234", 1234},
        {u"007", 7},    {u"-007", -7},    {u"-40*1.8", -72}, {u"2*-5", -5},
        {u"10-2-3", 5}, {u"\u22125", -5}, {u"5\u22123", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateExpression(c.text), c.value) << Utf8(c.text);
    // A character without a meaning is an error, never skipped: "12abc3" is not
    // 123, and digits of other scripts are not digits here.
    for (const std::u16string_view text : {u"12abc3", u"$%1#2", u"\uFF11\uFF12", u"abc", u"5x"})
        EXPECT_TRUE(std::isnan(EvaluateExpression(text))) << Utf8(text);
}

TEST(EvaluateExpressionTest, TakesTheLongestLeadingDecimalNumber) {
    const struct {
        std::u16string_view text;
        double value;
    } cases[] = {
        {u"1e-3", 0.001},
        {u"1E+3", 1000},
        {u"2e+3", 2000},
        {u"1e", 1},
        {u"e5", 0},
        {u".", 0},
        {u".5", 0.5},
        {u"5.", 5},
        {u"1.2.3", 1.2},
        {u"1.5e3.2", 1500},
        {u"1e3e4", 1000},
        {u"1e-3-1", 0.001 - 1},
        // The '-' follows a blank, not the exponent letter: an operator.
        {u"1e -3", -2},
        {u"1 e-3", 0.001},
        {u"1e400", kInfinity},
        {u"-1e400", -kInfinity},
        {u"1e99999999999999999999", kInfinity},
        {u"1e-400", 0},
        {u"1e-99999999999999999999", 0},
        {u"0.0001e-320", 0},
        {u"4.9e-324", 4.9e-324},
        {u"5/0", kInfinity},
        {u"-5/0", -kInfinity},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateExpression(c.text), c.value) << Utf8(c.text);
    EXPECT_TRUE(std::isnan(EvaluateExpression(u"0/0")));
}

TEST(EvaluateExpressionTest, LongNumbersKeepEveryDigit) {
    // Numbers longer than the evaluator's stack buffer must not be cut.
    EXPECT_EQ(EvaluateExpression(u"1" + std::u16string(100, u'0')), 1e100);
    EXPECT_EQ(EvaluateExpression(u"1" + std::u16string(400, u'0')), kInfinity);
    EXPECT_EQ(EvaluateExpression(u"0." + std::u16string(399, u'0') + u"1e400"), 1.0);
    EXPECT_EQ(EvaluateExpression(u"0." + std::u16string(400, u'0') + u"1"), 0.0);
    EXPECT_EQ(EvaluateExpression(u"2*" + std::u16string(70, u'0') + u"3.5"), 7.0);
}

TEST(SubstituteValueTest, ReplacesEveryMarker) {
    EXPECT_EQ(SubstituteValue(u"$*$", u"3"), u"3*3");
    EXPECT_EQ(EvaluateExpression(SubstituteValue(u"$*$", u"3")), 9);
    EXPECT_EQ(SubstituteValue(u"42", u"3"), u"42");
    EXPECT_EQ(SubstituteValue(u"", u"3"), u"");
    EXPECT_EQ(SubstituteValue(u"$", u""), u"");
    const std::u16string longFormula(63, u'$');
    EXPECT_EQ(SubstituteValue(longFormula, u"-1.5").size(), 63u * 4);
}

TEST(FormatCarriedValueTest, WritesFifteenSignificantDigitsAsPrintfDoes) {
    const struct {
        double value;
        std::u16string_view text;
    } cases[] = {
        {0.1 * 3, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {-2.5, u"-2.5"},
        {0, u"0"},
        {-0.0, u"-0"},
        {1e20, u"1e+20"},
        {1e15, u"1e+15"},
        {123456789012345.0, u"123456789012345"},
        {0.0001, u"0.0001"},
        {0.00001, u"1e-05"},
        {1.5e-300, u"1.5e-300"},
        {kInfinity, u"1e+999"},
        {-kInfinity, u"-1e+999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCarriedValue(c.value), c.text) << c.value;

    // Every carried value reads back as itself cut to 15 digits, infinities included.
    for (const double value : {1.0 / 3, -2.5e-7, 6.02214076e23, kInfinity, -kInfinity})
        EXPECT_EQ(EvaluateExpression(FormatCarriedValue(value)),
                  std::strtod(ToUtf8(FormatCarriedValue(value)).c_str(), nullptr));
}

TEST(FormatCarriedValueTest, MatchesPrintfOnManyValues) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::ldexp(mantissa(random), exponent(random) * 3 / 4) *
                             std::pow(10.0, exponent(random) % 8);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%.15g", value);
        ASSERT_EQ(ToUtf8(FormatCarriedValue(value)), expected);
    }
}

TEST(FormatResultTest, FollowsPrintfAndTrimsFixedNotation) {
    const struct {
        double value;
        ResultNotation notation;
        int precision;
        std::u16string_view text;
    } cases[] = {
        {2.5, ResultNotation::Fixed, 8, u"2.5"},
        {100, ResultNotation::Fixed, 8, u"100"},
        {0, ResultNotation::Fixed, 8, u"0"},
        {-0.125, ResultNotation::Fixed, 8, u"-0.125"},
        {100, ResultNotation::Fixed, 0, u"100"},
        {2.5, ResultNotation::Fixed, 0, u"2"},
        {1e20, ResultNotation::Fixed, 8, u"100000000000000000000"},
        {1.0 / 3, ResultNotation::General, 8, u"0.33333333"},
        {1.0 / 3, ResultNotation::General, 0, u"0.3"},
        {123456789, ResultNotation::General, 8, u"1.2345679e+08"},
        {12345678, ResultNotation::General, 8, u"12345678"},
        {0.00001, ResultNotation::General, 8, u"1e-05"},
        {1.5, ResultNotation::Exponent, 3, u"1.500e+00"},
        {1.5, ResultNotation::Exponent, 0, u"2e+00"},
        {-1234.5, ResultNotation::Exponent, 2, u"-1.23e+03"},
        {kInfinity, ResultNotation::General, 8, u"inf"},
        {-kInfinity, ResultNotation::Fixed, 8, u"-inf"},
        // Precisions outside 0 to 10 are brought into range.
        {1.0 / 3, ResultNotation::General, -3, u"0.3"},
        {1.0 / 3, ResultNotation::General, 50, u"0.3333333333"},
        // An unknown notation reads as General.
        {1.0 / 3, static_cast<ResultNotation>(7), 4, u"0.3333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatResult(c.value, c.notation, c.precision), c.text)
            << c.value << " notation " << static_cast<int>(c.notation) << " precision "
            << c.precision;
    EXPECT_EQ(FormatResult(std::numeric_limits<double>::max(), ResultNotation::Fixed, 10).size(),
              309u);
}

UnitDef MakeUnit(std::u16string_view fromBase, std::u16string_view toBase) {
    UnitDef unit;
    unit.SetName(u"Unit");
    unit.SetFromBase(fromBase);
    unit.SetToBase(toBase);
    return unit;
}

TEST(ConvertEntryTest, RunsTheEntryThroughTheBaseUnit) {
    const UnitDef same = MakeUnit(u"$", u"$");
    const UnitDef foot = MakeUnit(u"$/0.3048", u"$*0.3048");
    const UnitDef inch = MakeUnit(u"$/0.0254", u"$*0.0254");
    const UnitDef fahrenheit = MakeUnit(u"$*9/5+32", u"$-32*5/9");
    const UnitDef doubled = MakeUnit(u"2*$", u"$");
    const UnitDef constant = MakeUnit(u"42", u"$");
    const UnitDef empty = MakeUnit(u"", u"");

    EXPECT_EQ(ConvertEntry(u"0.1*3", same, same), 0.3);
    // 12 * 0.3048 is carried as 3.6576, cut to 15 digits.
    EXPECT_EQ(ConvertEntry(u"12", foot, inch), 3.6576 / 0.0254);
    EXPECT_EQ(ConvertEntry(u"-40", fahrenheit, same), -40);
    EXPECT_EQ(ConvertEntry(u"-40", same, fahrenheit), -40);
    EXPECT_EQ(ConvertEntry(u"212", fahrenheit, same), 100);
    EXPECT_EQ(ConvertEntry(u"5", same, doubled), 10);
    EXPECT_EQ(ConvertEntry(u"7", same, constant), 42);
    EXPECT_EQ(ConvertEntry(u"7", empty, same), 0);
    EXPECT_TRUE(std::isnan(*ConvertEntry(u"abc", foot, inch)));
}

TEST(ConvertEntryTest, CutsOnlyTheCarriedValuesToFifteenDigits) {
    const UnitDef same = MakeUnit(u"$", u"$");
    const UnitDef third = MakeUnit(u"$/3", u"$");
    EXPECT_EQ(ConvertEntry(u"1/3", same, same), 0.333333333333333);
    EXPECT_EQ(ConvertEntry(u"1", same, third), 1.0 / 3);
    EXPECT_EQ(ConvertEntry(u"1/3", same, third), 0.333333333333333 / 3);
}

TEST(ConvertEntryTest, InfinitiesAreCarriedOn) {
    const UnitDef same = MakeUnit(u"$", u"$");
    const UnitDef foot = MakeUnit(u"$/0.3048", u"$*0.3048");
    EXPECT_EQ(ConvertEntry(u"5/0", foot, same), kInfinity);
    EXPECT_EQ(ConvertEntry(u"-5/0", same, foot), -kInfinity);
}

// 0/0 once read back as 0 in the next formula and showed as 32 °F; it stops the
// chain instead, wherever it arises, and shows as "nan".
TEST(ConvertEntryTest, NotANumberStopsTheChainAndShowsAsNan) {
    const UnitDef same = MakeUnit(u"$", u"$");
    const UnitDef celsius = MakeUnit(u"$-273.15", u"$+273.15");
    const UnitDef fahrenheit = MakeUnit(u"$-273.15*9/5+32", u"$-32*5/9+273.15");
    const UnitDef infinityMinusItself = MakeUnit(u"$", u"$-1e999");
    for (const auto& [entry, source, target] :
         std::vector<std::tuple<std::u16string, UnitDef, UnitDef>>{
             {u"0/0", celsius, fahrenheit},
             {u"0/0", celsius, same},
             {u"-0/0", fahrenheit, celsius},
             {u"5/0", infinityMinusItself, fahrenheit},
         }) {
        const std::optional<double> result = ConvertEntry(entry, source, target);
        ASSERT_TRUE(result.has_value()) << ToUtf8(entry);
        EXPECT_TRUE(std::isnan(*result)) << ToUtf8(entry) << " gives " << *result;
        EXPECT_EQ(FormatResult(*result, ResultNotation::General, 8), u"nan");
    }
}

// Fuel consumption converts through reciprocals, "$" after an operator: a negative
// value there used to become the zero operand (-5 km/l gave inf L/100 km and 0
// mpg). Such a conversion has no result; a "$" at the start keeps its sign.
TEST(ConvertEntryTest, NegativeValueAfterAnOperatorHasNoResult) {
    const UnitDef kmPerLitre = MakeUnit(u"$", u"$");
    const UnitDef litresPer100 = MakeUnit(u"100/$", u"100/$");
    const UnitDef spaced = MakeUnit(u"100 / $", u"1*2 - $");
    const UnitDef leading = MakeUnit(u"$*2", u"$/2");
    EXPECT_EQ(ConvertEntry(u"-5", kmPerLitre, litresPer100), std::nullopt);
    EXPECT_EQ(ConvertEntry(u"-5", litresPer100, kmPerLitre), std::nullopt);
    EXPECT_EQ(ConvertEntry(u"-5", spaced, kmPerLitre), std::nullopt);
    EXPECT_EQ(ConvertEntry(u"-5", kmPerLitre, spaced), std::nullopt);
    EXPECT_EQ(ConvertEntry(u"-5/0", kmPerLitre, litresPer100), std::nullopt);
    EXPECT_EQ(ConvertEntry(u"5", kmPerLitre, litresPer100), 20);
    EXPECT_EQ(ConvertEntry(u"5", kmPerLitre, spaced), 20);
    EXPECT_EQ(ConvertEntry(u"5", spaced, kmPerLitre), -3);
    EXPECT_EQ(ConvertEntry(u"-5", leading, leading), -5);
    EXPECT_EQ(ConvertEntry(u"-5", leading, kmPerLitre), -2.5);
}

// Numbers written as text use '.' whatever the user's locale.
TEST(NumberTextLocaleTest, GermanLocaleChangesNothing) {
    const double values[] = {2.5, 1.0 / 3, -1234.5678, 1e-7, 6.02e23};
    std::vector<std::u16string> inC;
    for (const double value : values) {
        inC.push_back(FormatCarriedValue(value));
        for (const auto notation :
             {ResultNotation::General, ResultNotation::Exponent, ResultNotation::Fixed})
            inC.push_back(FormatResult(value, notation, 8));
    }

    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 must be installed for this test";
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5") << "the locale does not use a decimal comma";

    std::vector<std::u16string> inGerman;
    for (const double value : values) {
        inGerman.push_back(FormatCarriedValue(value));
        for (const auto notation :
             {ResultNotation::General, ResultNotation::Exponent, ResultNotation::Fixed})
            inGerman.push_back(FormatResult(value, notation, 8));
    }
    const double parsed = EvaluateExpression(u"1.5e3");
    const UnitDef half = MakeUnit(u"$/2", u"$");
    const double converted = ConvertEntry(u"2.5", half, half).value_or(0);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(inGerman, inC);
    EXPECT_EQ(parsed, 1500);
    EXPECT_EQ(converted, 1.25);
}

} // namespace
} // namespace kvx
