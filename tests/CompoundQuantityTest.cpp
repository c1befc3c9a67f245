/*
 * Tests how a quantity is split into a compound of nested units such as feet and inches, hours,
 * minutes and seconds, or degrees, minutes and seconds. A fixed table of units and a small length
 * rubric supply the inputs. Each case first converts an entry into the compound's last unit with
 * ConvertEntry and then hands that value to SplitCompound. The later tests check CompoundPartsFor,
 * which turns a target like "ft+in" into parts of a rubric, and DefaultCompoundFor, which picks a
 * target from a rubric code and a unit's symbols.
 */
#include "conversion/CompoundQuantity.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kvx {
namespace {

// Builds a unit from two expressions in $, one into its rubric's base and one back out of it.
UnitDef Unit(std::u16string_view toBase, std::u16string_view fromBase) {
    UnitDef unit;
    unit.SetToBase(toBase);
    unit.SetFromBase(fromBase);
    return unit;
}

// Units of four rubrics, each against its own base: metre, second, degree, kilogram.
const std::map<std::u16string, UnitDef> kUnits = {
    {u"ft", Unit(u"$*0.3048", u"$/0.3048")},
    {u"in", Unit(u"$*0.0254", u"$/0.0254")},
    {u"cm", Unit(u"$/100", u"$*100")},
    {u"h", Unit(u"$*3600", u"$/3600")},
    {u"min", Unit(u"$*60", u"$/60")},
    {u"s", Unit(u"$", u"$")},
    {u"°", Unit(u"$", u"$")},
    {u"′", Unit(u"$/60", u"$*60")},
    {u"″", Unit(u"$/3600", u"$*3600")},
    {u"rad", Unit(u"$*180/3.141592653589793", u"$*3.141592653589793/180")},
    {u"st", Unit(u"$*6.35029318", u"$/6.35029318")},
    {u"lb", Unit(u"$*0.45359237", u"$/0.45359237")},
    {u"oz", Unit(u"$*0.028349523125", u"$/0.028349523125")},
    {u"kg", Unit(u"$", u"$")},
};

// at() throws for a symbol not in kUnits, so a mistyped symbol fails the test instead of passing
// on a null unit. The pointers stay valid because kUnits is a const map that lives for the whole
// run.
std::vector<CompoundPart> Parts(std::initializer_list<std::u16string_view> symbols) {
    std::vector<CompoundPart> parts;
    for (const auto symbol : symbols)
        parts.push_back({&kUnits.at(std::u16string(symbol)), std::u16string(symbol)});
    return parts;
}

// One split case: the entry in unit from, the parts from largest to smallest, the format, and the
// text expected.
struct Case {
    const char* what;
    double entry;
    std::u16string_view from;
    std::vector<CompoundPart> parts;
    CompoundFormat format;
    std::u16string_view text;
};

// These cases show the third field at 0 giving decimals and at 16 giving sixteenths. For 170 cm
// that is 66.929 in, so 6.93 in or 6 15/16 in, since 6.929 × 16 ≈ 110.87 rounds to 111/16.
constexpr CompoundFormat kTwoDigits{ResultNotation::Fixed, 2, 0};
constexpr CompoundFormat kSixteenths{ResultNotation::Fixed, 2, 16};

// Rounding happens in the smallest part and can carry upward. For example, 71.9999 in is 5 ft
// 11.9999 in, which rounds to 12.00 in and so becomes 6 ft 0 in.
TEST(CompoundQuantityTest, SplitsRoundsAndCarriesUpward) {
    const std::vector<Case> cases = {
        {"height", 170, u"cm", Parts({u"ft", u"in"}), kTwoDigits, u"5 ft 6.93 in"},
        {"height in sixteenths", 170, u"cm", Parts({u"ft", u"in"}), kSixteenths,
         u"5 ft 6 15/16 in"},
        {"duration",
         100000,
         u"s",
         Parts({u"h", u"min", u"s"}),
         {ResultNotation::General, 8, 0},
         u"27 h 46 min 40 s"},
        {"angle", 0.2182, u"rad", Parts({u"°", u"′", u"″"}), kTwoDigits, u"12° 30′ 6.98″"},
        {"weight", 72, u"kg", Parts({u"st", u"lb"}), kTwoDigits, u"11 st 4.73 lb"},
        {"inches carry into a foot", 71.9999, u"in", Parts({u"ft", u"in"}), kTwoDigits,
         u"6 ft 0 in"},
        {"seconds carry into a minute", 59.9999, u"s", Parts({u"min", u"s"}), kTwoDigits,
         u"1 min 0 s"},
        {"ounces carry into a pound",
         15.99,
         u"oz",
         Parts({u"lb", u"oz"}),
         {ResultNotation::Fixed, 1, 0},
         u"1 lb 0 oz"},
        {"pounds carry into a stone", 13.9999, u"lb", Parts({u"st", u"lb"}), kTwoDigits,
         u"1 st 0 lb"},
        {"sixteenths carry into a foot", 11.99999, u"in", Parts({u"ft", u"in"}), kSixteenths,
         u"1 ft 0 in"},
        {"a carry goes on up", 3599.999, u"s", Parts({u"h", u"min", u"s"}), kTwoDigits,
         u"1 h 0 min 0 s"},
        {"negative: one sign in front", -63, u"in", Parts({u"ft", u"in"}), kTwoDigits,
         u"-5 ft 3 in"},
        {"zero", 0, u"in", Parts({u"ft", u"in"}), kTwoDigits, u"0 in"},
        {"a negative that rounds to zero has no sign", -0.001, u"in", Parts({u"ft", u"in"}),
         kTwoDigits, u"0 in"},
        {"one part only", 5.25, u"ft", Parts({u"ft"}), kTwoDigits, u"5.25 ft"},
        {"thirty-seconds",
         0.09375,
         u"in",
         Parts({u"ft", u"in"}),
         {ResultNotation::Fixed, 2, 32},
         u"3/32 in"},
        {"reduced: 8/16 is 1/2", 2.5, u"in", Parts({u"ft", u"in"}), kSixteenths, u"2 1/2 in"},
        {"no fraction when it rounds to 0", 2.01, u"in", Parts({u"ft", u"in"}), kSixteenths,
         u"2 in"},
    };
    // The entry goes through text because ConvertEntry parses a string. std::to_string writes six
    // decimals, which is enough for every entry here. The value is converted into the last part's
    // unit because SplitCompound expects it in that unit.
    for (const Case& c : cases) {
        const auto inLast = ConvertEntry(FromUtf8(std::to_string(c.entry)),
                                         kUnits.at(std::u16string(c.from)), *c.parts.back().unit);
        ASSERT_TRUE(inLast) << c.what;
        const auto split = SplitCompound(*inLast, c.parts, c.format);
        ASSERT_TRUE(split) << c.what;
        EXPECT_EQ(ToUtf8(split->text), ToUtf8(c.text)) << c.what;
    }
}

TEST(CompoundQuantityTest, GivesTheAmountsAsNumbers) {
    // −170/2.54 ≈ −66.93 in. The amounts come back without a sign, and the sign is held only in
    // negative.
    const auto split = SplitCompound(-170 / 2.54, Parts({u"ft", u"in"}), kTwoDigits);
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->negative);
    EXPECT_EQ(split->amounts, (std::vector<double>{5, 6.93}));
}

TEST(CompoundQuantityTest, RefusesPartsThatDoNotNestInWholeNumbers) {
    // One foot is 30.48 cm, not a whole number of centimetres.
    EXPECT_FALSE(SplitCompound(10, Parts({u"ft", u"cm"}), kTwoDigits)); // 30.48 cm
    EXPECT_FALSE(SplitCompound(10, Parts({u"in", u"ft"}), kTwoDigits)); // smallest first
    EXPECT_FALSE(SplitCompound(10, {}, kTwoDigits));
    EXPECT_FALSE(
        SplitCompound(std::numeric_limits<double>::infinity(), Parts({u"ft", u"in"}), kTwoDigits));
    // A part whose unit pointer is null must be refused rather than dereferenced.
    const std::vector<CompoundPart> withoutUnit = {{nullptr, u"ft"}, {&kUnits.at(u"in"), u"in"}};
    EXPECT_FALSE(SplitCompound(10, withoutUnit, kTwoDigits));
}

// A rubric as the catalogue holds it: units with their symbols, the yard and the
// centimetre to show which parts do not nest.
Rubric Length() {
    // Each key's symbol list gives the unit's spellings in the order the rubric stores them.
    const std::pair<std::u16string_view, std::vector<std::u16string>> units[] = {
        {u"yd", {u"yd"}},
        {u"ft", {u"ft", u"′", u"'"}},
        {u"in", {u"in", u"″", u"\""}},
        {u"cm", {u"cm"}},
        {u"mi", {u"mi"}},
    };
    Rubric rubric;
    rubric.code = u"LEN";
    for (const auto& [key, symbols] : units) {
        // Yard and mile are not in kUnits, so they are built here. The other keys reuse kUnits.
        rubric.AppendUnit(key == u"yd"   ? Unit(u"$*0.9144", u"$/0.9144")
                          : key == u"mi" ? Unit(u"$*1609.344", u"$/1609.344")
                                         : kUnits.at(std::u16string(key)));
        // Symbol lists are pushed in the same order as AppendUnit, so list i belongs to unit i.
        rubric.symbols.push_back(symbols);
    }
    return rubric;
}

TEST(CompoundQuantityTest, FindsTheTargetsPartsBySymbol) {
    const Rubric length = Length();
    const std::vector<std::pair<std::u16string_view, std::string>> cases = {
        {u"ft+in", "ft,in"}, {u"yd+ft+in", "yd,ft,in"}, {u" ft + in ", "ft,in"},
        {u"′+″", "′,″"},     {u"mi+yd", "mi,yd"},       {u"in+ft", "none"}, // smallest first
        {u"ft+cm", "none"},                                                 // 30.48 cm to the foot
        {u"ft+kg", "none"},                                                 // not of the rubric
        {u"FT+IN", "none"},  // symbols keep their letter case
        {u"ft+", "none"},    // an empty part
        {u"ft++in", "none"}, // an empty part
        {u"ft", "none"},     // one part is no compound
        {u"", "none"},
    };
    for (const auto& [target, expected] : cases) {
        const auto parts = CompoundPartsFor(length, target);
        // An empty result is recorded as "none", so a refusal can be compared like any other
        // answer.
        std::string found = parts ? "" : "none";
        for (const CompoundPart& part : parts.value_or(std::vector<CompoundPart>{})) {
            found += (found.empty() ? "" : ",") + ToUtf8(part.symbol);
            // Each part must point at the rubric's own unit for that symbol, not at a copy or at
            // kUnits.
            EXPECT_EQ(part.unit, &length.UnitAt(*length.FindSymbol(part.symbol)));
        }
        EXPECT_EQ(found, expected) << ToUtf8(target);
    }
}

// The choice depends on both the rubric code and the symbol, as the VOL case with "in" shows.
TEST(CompoundQuantityTest, OffersACompoundFormForTheUnitsPeopleReadSo) {
    struct DefaultCase {
        std::u16string_view rubric;
        std::u16string_view symbol;
        std::u16string_view target;
    };
    const DefaultCase cases[] = {
        {u"LEN", u"ft", u"ft+in"}, {u"LEN", u"in", u"ft+in"},  {u"LEN", u"yd", u"ft+in"},
        {u"LEN", u"m", u""},       {u"MAS", u"lb", u"st+lb"},  {u"MAS", u"st", u"st+lb"},
        {u"MAS", u"kg", u""},      {u"TME", u"h", u"h+min+s"}, {u"TME", u"min", u"h+min+s"},
        {u"TME", u"s", u""},       {u"ANG", u"°", u"°+′+″"},   {u"ANG", u"rad", u""},
        {u"VOL", u"in", u""}, // the symbol alone is not the unit: its rubric counts too
    };
    for (const DefaultCase& c : cases) {
        Rubric rubric;
        rubric.code = std::u16string(c.rubric);
        // A default UnitDef is enough, because only the code and the symbols are looked at here.
        rubric.AppendUnit(UnitDef());
        // A filler symbol comes first, so the expected target must come from the case's symbol in
        // second place.
        rubric.symbols.push_back({u"x", std::u16string(c.symbol)});
        EXPECT_EQ(ToUtf8(DefaultCompoundFor(rubric, 0)), ToUtf8(c.target))
            << ToUtf8(c.rubric) << " " << ToUtf8(c.symbol);
    }
    // The user's own units and a catalogue without its symbols file have no symbols.
    Rubric bare;
    // No symbol list is pushed, so unit 0 has no symbols and no compound is offered.
    bare.code = u"LEN";
    bare.AppendUnit(UnitDef());
    EXPECT_TRUE(DefaultCompoundFor(bare, 0).empty());
}

} // namespace
} // namespace kvx
