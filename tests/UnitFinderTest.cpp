#include "session/UnitFinder.h"

#include "catalogue/ShownUnitName.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr int kLength = 1;
constexpr int kVolume = 3;
constexpr int kMass = 4;
constexpr int kSpeed = 5;
constexpr int kTemperature = 6;
constexpr int kAngle = 9;

struct Unit {
    std::u16string_view name;
    std::initializer_list<std::u16string_view> symbols;
    int hidden = 0;
};

void Fill(UnitCatalogue& catalogue, int rubric, std::u16string name,
          std::initializer_list<Unit> units) {
    Rubric& target = catalogue[rubric];
    target.name = std::move(name);
    for (const Unit& unit : units) {
        UnitDef def;
        def.SetName(unit.name);
        def.SetFromBase(u"$");
        def.SetToBase(u"$");
        def.SetHidden(unit.hidden);
        target.AppendUnit(def);
        target.symbols.emplace_back(unit.symbols.begin(), unit.symbols.end());
    }
}

// Small, but with what goes wrong: a symbol that differs from another only in
// case, a symbol shared by two rubrics ("'"), accents, a hidden unit, a name word after
// a bracket, and a custom unit without symbols.
UnitCatalogue Fixture() {
    UnitCatalogue catalogue;
    Fill(catalogue, kLength, u"Length",
         {{u"Metre", {u"m"}},
          {u"Millimetre", {u"mm"}},
          {u"Megametre", {u"Mm"}},
          {u"Foot", {u"ft", u"'"}},
          {u"Furlong", {u"fur"}},
          {u"Mile (nautical)", {u"nmi"}},
          {u"Fathom", {u"ftm"}, 1}});
    Fill(catalogue, kVolume, u"Volume",
         {{u"Mètre cube", {u"m³"}}, {u"Fluid ounce (US)", {u"fl oz"}}});
    Fill(catalogue, kMass, u"Mass", {{u"Kilogram", {u"kg"}}, {u"Pound", {u"lb"}}});
    Fill(catalogue, kTemperature, u"Temperature",
         {{u"Degree Celsius", {u"°C"}}, {u"Degree Fahrenheit", {u"°F"}}});
    Fill(catalogue, kSpeed, u"Speed", {{u"Metre per second", {u"m/s"}}, {u"Mach", {u"M"}}});
    Fill(catalogue, kAngle, u"Angle", {{u"Degree", {u"°"}}, {u"Minute of arc", {u"'", u"arcmin"}}});
    Fill(catalogue, kCustomRubric, u"Custom units", {{u"Furlong per fortnight", {}}});
    return catalogue;
}

std::vector<std::u16string> Names(const UnitCatalogue& catalogue,
                                  const std::vector<UnitMatch>& matches) {
    std::vector<std::u16string> names;
    for (const UnitMatch& match : matches)
        names.emplace_back(catalogue[match.unit.rubric].UnitAt(match.unit.unit).Name());
    return names;
}

TEST(UnitFinderTest, FindsByNameWordsAndSymbolsBestFirst) {
    const UnitCatalogue catalogue = Fixture();
    using List = std::vector<std::u16string>;
    const struct {
        std::u16string_view typed;
        List expected;
    } cases[] = {
        // The exact symbol first, then names that begin so, then words inside.
        {u"m",
         {u"Metre", u"Millimetre", u"Megametre", u"Mile (nautical)", u"Mètre cube",
          u"Metre per second", u"Mach", u"Minute of arc"}},
        {u"°", {u"Degree", u"Degree Celsius", u"Degree Fahrenheit"}},
        {u"furl", {u"Furlong", u"Furlong per fortnight"}},
        // Case and accents are free in names, not in symbols: "Mm" is the megametre.
        {u"METRE C", {u"Mètre cube"}},
        {u"Mm", {u"Megametre"}},
        {u"mm", {u"Millimetre"}},
        // A word after a bracket or a space; not the middle of a word.
        {u"naut", {u"Mile (nautical)"}},
        {u"us", {u"Fluid ounce (US)"}},
        {u"(us", {u"Fluid ounce (US)"}},
        {u"fortnight", {u"Furlong per fortnight"}},
        {u"etre", {}},
        // The beginning of a symbol, after the names.
        {u"arc", {u"Minute of arc"}},
        {u"fl o", {u"Fluid ounce (US)"}},
        // A hidden unit is found neither by name nor by symbol.
        {u"fath", {}},
        {u"ftm", {}},
        {u"  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        EXPECT_EQ(Names(catalogue, FindUnits(catalogue, c.typed, 20)), c.expected);
    }
}

TEST(UnitFinderTest, RanksAndCutsAtTheLimit) {
    const UnitCatalogue catalogue = Fixture();
    // Mach by its symbol before the names that begin with "m" in rubric order.
    const std::vector<UnitMatch> expected = {{{kSpeed, 1}, MatchKind::ExactSymbol},
                                             {{kLength, 0}, MatchKind::NameStart},
                                             {{kLength, 1}, MatchKind::NameStart}};
    EXPECT_EQ(FindUnits(catalogue, u"M", 3), expected);
    EXPECT_TRUE(FindUnits(catalogue, u"m", 0).empty());
}

TEST(UnitFinderTest, ParsesWholeRequests) {
    const UnitCatalogue catalogue = Fixture();
    const std::u16string_view mismatch = u"%s and %s are of different rubrics.";
    const struct {
        std::u16string_view text;
        RequestOutcome expected;
    } cases[] = {
        {u"12 ft in m", ConversionRequest{u"12", {kLength, 3}, {kLength, 0}}},
        {u"12 ft m", ConversionRequest{u"12", {kLength, 3}, {kLength, 0}}},
        {u"  3.5   ft   to  mm ", ConversionRequest{u"3.5", {kLength, 3}, {kLength, 1}}},
        {u"100 °F to °C", ConversionRequest{u"100", {kTemperature, 1}, {kTemperature, 0}}},
        {u"-40 °C AS °F", ConversionRequest{u"-40", {kTemperature, 0}, {kTemperature, 1}}},
        // Names and their beginnings stand for units too.
        {u"2 furlong foot", ConversionRequest{u"2", {kLength, 4}, {kLength, 3}}},
        {u"1 kilo pound", ConversionRequest{u"1", {kMass, 0}, {kMass, 1}}},
        // Symbols keep their case: "M" is Mach.
        {u"1 M m/s", ConversionRequest{u"1", {kSpeed, 1}, {kSpeed, 0}}},
        // "'" is a foot and a minute of arc: the pair that shares a rubric wins.
        {u"12 ' in m", ConversionRequest{u"12", {kLength, 3}, {kLength, 0}}},
        {u"90 ' °", ConversionRequest{u"90", {kAngle, 1}, {kAngle, 0}}},
        {u"12ft m", ConversionRequest{u"12", {kLength, 3}, {kLength, 0}}},
        // Two rubrics: the message, naming each word with its rubric.
        {u"12 ft in kg", RequestMismatch{u"ft (Length) and kg (Mass) are of different rubrics."}},
        // A quantity of several parts opens summed in its first part's unit (every
        // unit here is its rubric's base, so the sum is plain), a plural found
        // singular.
        {u"5 ft 3 mm in m", ConversionRequest{u"8", {kLength, 3}, {kLength, 0}}},
        {u"-5ft3mm m", ConversionRequest{u"-8", {kLength, 3}, {kLength, 0}}},
        {u"2 1/2 kgs lb", ConversionRequest{u"2.5", {kMass, 0}, {kMass, 1}}},
        {u"5 ft 3 lb m", RequestMismatch{u"ft (Length) and lb (Mass) are of different rubrics."}},
        {u"5 ft 3 mm in kg",
         RequestMismatch{u"ft (Length) and kg (Mass) are of different rubrics."}},
        {u"5 ft 3 zz m", NoRequest{}},
        // Not requests: a search, a missing number, a connector where none belongs,
        // a unit nobody knows, a hidden unit.
        {u"furl", NoRequest{}},
        {u"ft in m", NoRequest{}},
        {u"12 ft", NoRequest{}},
        {u"12 ft m to", NoRequest{}},
        {u"12 ft by m", NoRequest{}},
        {u"12 ft in m now", NoRequest{}},
        {u"12 zz m", NoRequest{}},
        {u"12 ftm m", NoRequest{}},
        {u"e5 ft m", NoRequest{}},
    };
    const UnitNames names(catalogue);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ParseRequest(names, c.text, mismatch), c.expected);
    }
}

// The field reads a request as kvx does: the minus sign and the blanks of other
// keyboards, ambiguous units and the keypad's decimal sign.
TEST(UnitFinderTest, ReadsRequestsAsTheCommandLineDoes) {
    const UnitCatalogue catalogue = Fixture();
    const UnitNames names(catalogue);
    const std::u16string_view mismatch = u"%s and %s";
    const struct {
        std::u16string_view text;
        char16_t decimalSign;
        RequestOutcome expected;
    } cases[] = {
        {u"\u22125 ft m", u'.', ConversionRequest{u"\u22125", {kLength, 3}, {kLength, 0}}},
        {u"12\u00A0ft\u2009m", u'.', ConversionRequest{u"12", {kLength, 3}, {kLength, 0}}},
        {u"2 1/2 kgs lb", u',', ConversionRequest{u"2,5", {kMass, 0}, {kMass, 1}}},
        {u"1 fl oz m³", u'.', ConversionRequest{u"1", {kVolume, 1}, {kVolume, 0}}},
        // "MM" is the millimetre or the megametre: no request, a search.
        {u"1 MM m", u'.', NoRequest{}},
        {u"1 KG lb", u'.', ConversionRequest{u"1", {kMass, 0}, {kMass, 1}}},
        // Numbers that no form reads.
        {u"1,234.5 ft m", u'.', NoRequest{}},
        {u"1/0 ft m", u'.', NoRequest{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        EXPECT_EQ(ParseRequest(names, c.text, mismatch, c.decimalSign), c.expected);
    }
}

// A custom unit named like a built-in one of its rubric is shown apart from it, in
// the language's word, and reached by that name; the plain name stays the
// built-in unit's. Only the same rubric counts: the custom rubric's "Pound" is no
// mass.
TEST(UnitFinderTest, TellsACustomUnitFromTheBuiltInOneItsNameShadows) {
    UnitCatalogue catalogue = Fixture();
    Rubric& length = catalogue[kLength];
    const int builtIn = length.UnitCount();
    Fill(catalogue, kLength, u"Length", {{u"FOOT", {}}, {u"Rod", {}}});
    length.firstCustomUnit = builtIn;
    length.customWord = u"eigene";
    Fill(catalogue, kCustomRubric, u"Custom units", {{u"Pound", {}}});
    catalogue[kCustomRubric].firstCustomUnit = 0;
    const int customFoot = builtIn;

    EXPECT_EQ(ShownUnitName(length, 3), u"Foot (ft)");
    EXPECT_EQ(ShownUnitName(length, customFoot), u"FOOT (eigene)");
    EXPECT_EQ(ShownUnitName(length, customFoot + 1), u"Rod");
    EXPECT_EQ(ShownUnitName(catalogue[kCustomRubric], 1), u"Pound");
    const std::vector<std::u16string> bothFeet = {u"Foot", u"FOOT"};
    EXPECT_EQ(Names(catalogue, FindUnits(catalogue, u"foot", 20)), bothFeet);
    EXPECT_EQ(Names(catalogue, FindUnits(catalogue, u"foot (eig", 20)),
              std::vector<std::u16string>{u"FOOT"});

    const UnitNames names(catalogue);
    const struct {
        std::u16string_view text;
        RequestOutcome expected;
    } cases[] = {
        {u"1 foot m", ConversionRequest{u"1", {kLength, 3}, {kLength, 0}}},
        {u"1 Foot (eigene) m", ConversionRequest{u"1", {kLength, customFoot}, {kLength, 0}}},
        // kvx's messages are English: its word names the unit too.
        {u"1 foot (custom) in Foot", ConversionRequest{u"1", {kLength, customFoot}, {kLength, 3}}},
        {u"1 rod m", ConversionRequest{u"1", {kLength, customFoot + 1}, {kLength, 0}}},
        {u"1 pound kg", ConversionRequest{u"1", {kMass, 1}, {kMass, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        EXPECT_EQ(ParseRequest(names, c.text, u"%s %s"), c.expected);
    }
}

} // namespace
} // namespace kvx
