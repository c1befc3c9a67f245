#include "currencies/CurrencyRates.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kvx {
namespace {

constexpr std::u16string_view kDefaultFrom = u"$/1.1";
constexpr std::u16string_view kDefaultTo = u"$*1.1";

UnitDef Currency(std::u16string_view name, std::u16string_view code) {
    UnitDef unit;
    unit.SetName(name);
    unit.SetFromBase(kDefaultFrom);
    unit.SetToBase(kDefaultTo);
    unit.SetExtra(code);
    return unit;
}

class CurrencyRatesTest : public testing::Test {
protected:
    // One US dollar unit; `stored` is its stored rate, or none at all.
    UnitDef Applied(const std::optional<std::u16string>& stored) {
        Rubric currencies;
        currencies.AppendUnit(Currency(u"US dollar", u"USD"));
        if (stored)
            settings_.WriteString(stored::kCurrencies, u"USD", *stored);
        ApplyCurrencyRates(currencies, settings_);
        return currencies.units.front();
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
};

TEST_F(CurrencyRatesTest, UsableRatesRewriteBothFormulasFromTheNumberAlone) {
    struct Case {
        std::u16string stored;
        std::u16string_view rate;
    };
    const Case cases[] = {
        {u"0.75", u"0.75"},
        {u"-0.8", u"0.8"}, // the manual mark is not part of the rate
        {u"1.5e2", u"1.5e2"},
        {u"1.5E-3", u"1.5E-3"},
        {u".5", u".5"},
        {u"  0.75", u"0.75"},
        {u"+0.5", u"0.5"},
        // What a damaged download leaves after the number never reaches a formula.
        {u"0.75*0", u"0.75"},
        {u"0.75 x", u"0.75"},
        {u"-0.8/0", u"0.8"},
        {u"0.75e", u"0.75"},
        {u"2.5e+1;", u"2.5e+1"},
    };
    for (const Case& c : cases) {
        const UnitDef unit = Applied(c.stored);
        EXPECT_EQ(unit.FromBase(), u"$/" + std::u16string(c.rate))
            << "stored " << std::string(c.stored.begin(), c.stored.end());
        EXPECT_EQ(unit.ToBase(), u"$*" + std::u16string(c.rate));
    }
}

TEST_F(CurrencyRatesTest, UnusableRatesLeaveTheDefinitionsFormulas) {
    const std::optional<std::u16string> cases[] = {
        std::nullopt,
        u"",
        u"0",
        u"-0",
        u"0.000",
        u"abc",
        u"-",
        u"--0.8",
        u"0,75",
        // A negative rate after the mark: its sign would be an operator.
        u" -0.8",
        // Beyond the range of a double, and the forms that are not decimal numbers.
        u"1e999",
        u"1e-999",
        u"inf",
        u"nan",
        u"0x1p3",
    };
    for (const auto& stored : cases) {
        const UnitDef unit = Applied(stored);
        const std::u16string shown = stored.value_or(u"(none)");
        EXPECT_EQ(unit.FromBase(), kDefaultFrom) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(unit.ToBase(), kDefaultTo) << std::string(shown.begin(), shown.end());
    }
}

TEST_F(CurrencyRatesTest, ARateTooLongForTheFormulaKeepsItsValue) {
    // 70 digits: cut to fit, the number would lose most of its magnitude.
    const std::u16string stored = u"1" + std::u16string(69, u'0');
    const UnitDef unit = Applied(stored);
    EXPECT_EQ(unit.FromBase(), u"$/1e+69");
    EXPECT_EQ(unit.ToBase(), u"$*1e+69");

    // Up to 61 characters fit as they are.
    const std::u16string longest = u"0." + std::u16string(58, u'5') + u"1";
    const UnitDef fitting = Applied(longest);
    EXPECT_EQ(fitting.ToBase(), u"$*" + longest);
    EXPECT_EQ(fitting.ToBase().size(), 63u);
}

TEST_F(CurrencyRatesTest, EveryUnitIsLookedUpByItsOwnCode) {
    Rubric currencies;
    currencies.AppendUnit(Currency(u"US dollar", u"USD"));
    currencies.AppendUnit(Currency(u"Pound", u"GBP"));
    currencies.AppendUnit(Currency(u"Dollar (again)", u"USD"));
    currencies.AppendUnit(Currency(u"No code", u""));
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.9");
    settings_.WriteString(stored::kCurrencies, u"JPY", u"0.006"); // no unit has it

    ApplyCurrencyRates(currencies, settings_);

    EXPECT_EQ(currencies.units[0].ToBase(), u"$*0.9");
    EXPECT_EQ(currencies.units[1].ToBase(), kDefaultTo);
    EXPECT_EQ(currencies.units[2].FromBase(), u"$/0.9");
    EXPECT_EQ(currencies.units[3].ToBase(), kDefaultTo);
    EXPECT_EQ(currencies.units[0].Name(), u"US dollar");
    EXPECT_EQ(currencies.units[0].Extra(), u"USD");
}

TEST_F(CurrencyRatesTest, RatesAreReadWithAPointWhateverTheLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const UnitDef point = Applied(u"0.75");
    const UnitDef comma = Applied(u"0,75");
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(point.ToBase(), u"$*0.75");
    EXPECT_EQ(comma.ToBase(), kDefaultTo);
}

} // namespace
} // namespace kvx
