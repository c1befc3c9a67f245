#include "currencies/CManualCurrenciesDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "currencies/CurrencyRates.h"
#include "currencies/RatesUpdate.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "toolkit/CheckBox.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/EditControl.h"
#include "toolkit/ListBox.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/QtText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

using Dlg = CManualCurrenciesDlg;

UnitDef Currency(std::u16string_view name, std::u16string_view toBase, std::u16string_view code) {
    UnitDef unit;
    unit.SetName(name);
    unit.SetToBase(toBase);
    unit.SetFromBase(u"$");
    unit.SetExtra(code);
    return unit;
}

// The base currency, a second unit with the dollar's code, and a unit whose
// formula is too short to hold a default rate.
Rubric CurrenciesFixture() {
    Rubric rubric;
    rubric.code = u"CNY";
    rubric.AppendUnit(Currency(u"Euro", u"$", u"EUR"));
    rubric.AppendUnit(Currency(u"US dollar", u"$*0.75", u"USD"));
    rubric.AppendUnit(Currency(u"Pound", u"$*1.15", u"GBP"));
    rubric.AppendUnit(Currency(u"Dollar (old)", u"$*0.5", u"USD"));
    rubric.AppendUnit(Currency(u"Yen", u"$", u"JPY"));
    rubric.AppendUnit(Currency(u"Swiss franc", u"$*1.05", u"usd"));
    return rubric;
}

class ManualCurrenciesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
    }

    // Runs the dialog with the action inside its loop; a dialog the action left
    // open is cancelled. Returns the dialog's result.
    int Run(const std::function<void(Dlg&)>& act) {
        Dlg dialog(currencies_, settings_);
        ModalScript script;
        script.Then([&](Dialog&) { act(dialog); });
        const int result = dialog.DoModal();
        EXPECT_EQ(script.Unscripted(), 0);
        return result;
    }

    static std::vector<std::u16string> Lines(Dlg& dialog) {
        std::vector<std::u16string> lines;
        auto* list = dialog.ControlAs<ListBox>(Dlg::kCodeList);
        for (int i = 0; i < list->EntryCount(); ++i)
            lines.push_back(list->EntryText(i));
        return lines;
    }
    static void Pick(Dlg& dialog, std::u16string_view code) {
        const auto lines = Lines(dialog);
        const auto found = std::find(lines.begin(), lines.end(), code);
        ASSERT_NE(found, lines.end());
        ASSERT_TRUE(PickEntry(dialog, Dlg::kCodeList, static_cast<int>(found - lines.begin())));
    }
    // Replaces the edit's whole text by typing, as the user does.
    static void Retype(Dlg& dialog, std::u16string_view text) {
        dialog.ControlAs<LineEdit>(Dlg::kRateEdit)->SetSelection(0, 1000);
        if (text.empty())
            TypeText(dialog, Dlg::kRateEdit, u"\b");
        else
            TypeText(dialog, Dlg::kRateEdit, text);
    }
    static bool Checked(Dlg& dialog) {
        return dialog.ControlAs<CheckBox>(Dlg::kManualBox)->isChecked();
    }
    static std::u16string Edit(Dlg& dialog) { return dialog.ControlText(Dlg::kRateEdit).value(); }

    std::u16string Stored(std::u16string_view code) const {
        return settings_.ReadString(stored::kCurrencies, code, u"<absent>");
    }

    Rubric currencies_ = CurrenciesFixture();
    test::TempFolder folder_;
    Registry hive_{folder_ / "user.sqlite"};
    SettingsStore settings_{hive_};
};

TEST_F(ManualCurrenciesDlgTest, ListsEachCodeOnceWithItsStoredOrDefaultRate) {
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-0.80");
    settings_.WriteString(stored::kCurrencies, u"JPY", u"0.0064");
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(ToU16String(DeviceScreen::Instance().TitleText()), u"Enter rates");
        EXPECT_EQ(dialog.ControlText(Dlg::kRateLabel), u"Rate:");
        std::u16string label = dialog.ControlText(Dlg::kManualBox).value();
        std::replace(label.begin(), label.end(), u'\n', u' ');
        EXPECT_EQ(label, Language().GetText(402));
        EXPECT_EQ(DeviceScreen::Instance().GetMenuBarWidget().ButtonCount(), 2);

        // The base currency is never listed, a code only once (letter case counts).
        EXPECT_EQ(Lines(dialog), (std::vector<std::u16string>{u"USD", u"GBP", u"JPY", u"usd"}));
        EXPECT_EQ(dialog.ControlAs<ListBox>(Dlg::kCodeList)->SelectedIndex(), -1);
        EXPECT_EQ(Edit(dialog), u"");
        EXPECT_FALSE(Checked(dialog));

        Pick(dialog, u"USD"); // the first unit's default rate
        EXPECT_EQ(Edit(dialog), u"0.75");
        EXPECT_FALSE(Checked(dialog));
        Pick(dialog, u"GBP");
        EXPECT_EQ(Edit(dialog), u"0.80");
        EXPECT_TRUE(Checked(dialog));
        Pick(dialog, u"JPY");
        EXPECT_EQ(Edit(dialog), u"0.0064");
        EXPECT_FALSE(Checked(dialog));
        Pick(dialog, u"usd");
        EXPECT_EQ(Edit(dialog), u"1.05");

        // Showing rows touches none of them.
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies),
              (std::vector<std::u16string>{u"GBP", u"JPY"}));
    EXPECT_EQ(Stored(u"GBP"), u"-0.80");
    EXPECT_EQ(Stored(u"JPY"), u"0.0064");
}

// The edit takes only the characters a rate keeps: what shows is what is stored
// ("1e5" once showed while "15" was stored).
TEST_F(ManualCurrenciesDlgTest, TheEditTakesOnlyWhatTheRateKeeps) {
    struct Case {
        std::u16string_view typed;
        std::u16string_view shown;
        std::u16string_view stored;
    };
    const Case cases[] = {
        {u"1,25", u"1,25", u"1.25"},    {u"1a2b", u"12", u"12"},  {u"-3", u"3", u"3"},
        {u"1.2.3", u"1.2.3", u"1.2.3"}, {u"x,y", u",", u"."},     {u"1e5", u"15", u"15"},
        {u"1E-5", u"15", u"15"},        {u"٣", u"", u"<absent>"}, // no rate character: emptied
    };
    for (const Case& each : cases) {
        // Named references, not a structured binding: a lambda may capture
        // those only from C++20 compilers newer than clang 14.
        const auto& typed = each.typed;
        const auto& shown = each.shown;
        const auto& stored = each.stored;
        SCOPED_TRACE(ToUtf8(typed));
        Run([&](Dlg& dialog) {
            Pick(dialog, u"USD");
            Retype(dialog, typed);
            EXPECT_EQ(Edit(dialog), shown);
            EXPECT_EQ(CleanRateInput(Edit(dialog)), stored == u"<absent>" ? u"" : stored);
            Pick(dialog, u"GBP");
            Pick(dialog, u"USD");
            EXPECT_EQ(Edit(dialog), stored == u"<absent>" ? u"" : stored); // kept with '.'
            dialog.SendCommand(kIdOk);
        });
        EXPECT_EQ(Stored(u"USD"), stored);
        EXPECT_EQ(Stored(u"GBP"), u"<absent>");
    }
}

TEST_F(ManualCurrenciesDlgTest, TheManualBoxDecidesTheMarkOfTheWrittenRate) {
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-0.80");
    Run([&](Dlg& dialog) {
        Pick(dialog, u"GBP");
        TapControl(dialog, Dlg::kManualBox);
        EXPECT_FALSE(Checked(dialog));
        Pick(dialog, u"USD");
        TapControl(dialog, Dlg::kManualBox);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(Stored(u"GBP"), u"0.80");
    EXPECT_EQ(Stored(u"USD"), u"-0.75"); // the default rate, now stored as manual
}

TEST_F(ManualCurrenciesDlgTest, AnEmptiedRateDeletesTheStoredValueWithItsMark) {
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-0.80");
    settings_.WriteString(stored::kCurrencies, u"JPY", u"0.0064");
    Run([&](Dlg& dialog) {
        Pick(dialog, u"GBP");
        Retype(dialog, u"");
        Pick(dialog, u"JPY");
        Retype(dialog, u""); // emptied, then typed with nothing a rate keeps
        TypeText(dialog, Dlg::kRateEdit, u"abc");
        EXPECT_EQ(Edit(dialog), u"");
        dialog.SendCommand(kIdOk);
    });
    EXPECT_TRUE(settings_.ValueNames(stored::kCurrencies).empty());
}

TEST_F(ManualCurrenciesDlgTest, NothingIsWrittenOnCancelOrForInputWithoutASelection) {
    settings_.WriteString(stored::kCurrencies, u"GBP", u"0.80");
    const int cancelled = Run([&](Dlg& dialog) {
        Pick(dialog, u"GBP");
        Retype(dialog, u"9");
        TapControl(dialog, Dlg::kManualBox);
        dialog.SendCommand(kIdCancel);
    });
    EXPECT_EQ(cancelled, kIdCancel);
    EXPECT_EQ(Stored(u"GBP"), u"0.80");

    Run([&](Dlg& dialog) {
        TypeText(dialog, Dlg::kRateEdit, u"9");
        TapControl(dialog, Dlg::kManualBox);
        for (const CurrencyRateEntry& row : dialog.Rows())
            EXPECT_FALSE(row.modified) << ToUtf8(row.code);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"GBP"});
    EXPECT_EQ(Stored(u"GBP"), u"0.80");
}

TEST_F(ManualCurrenciesDlgTest, LongRatesAreCutTo55Characters) {
    const std::u16string longRate = u"0." + std::u16string(70, u'1');
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-" + longRate);
    Run([&](Dlg& dialog) {
        Pick(dialog, u"GBP");
        EXPECT_EQ(Edit(dialog), longRate.substr(0, 55));
        Pick(dialog, u"USD");
        Retype(dialog, longRate);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(Stored(u"USD"), longRate.substr(0, 55));
    EXPECT_EQ(Stored(u"GBP"), u"-" + longRate); // untouched rows are not written
}

// A currency tied to the dollar, from the shipped English units: listed with the
// default rate derived from the dollar's, and kept as typed by hand.
TEST_F(ManualCurrenciesDlgTest, AShippedDollarPegIsListedAndTakesAManualRate) {
    UnitCatalogue shipped;
    ASSERT_TRUE(ParseDefinitionsFile(shipped, std::filesystem::path(KVX_PROGRAM_DIR) /
                                                  "KVX Divaderar English.dat"));
    currencies_ = shipped[FindRubricIndex(u"CNY").value()];
    Run([&](Dlg& dialog) {
        const auto lines = Lines(dialog);
        for (const char16_t* code : {u"SAR", u"KYD", u"BAM", u"STN"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), code), lines.end()) << ToUtf8(code);
        Pick(dialog, u"SAR");
        EXPECT_EQ(Edit(dialog), u"0.2352");
        Retype(dialog, u"0.25");
        TapControl(dialog, Dlg::kManualBox);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(Stored(u"SAR"), u"-0.25");
    const RateOrigin origin = RateOriginOf(settings_, u"SAR");
    EXPECT_EQ(origin.kind, RateOrigin::Kind::Manual);
    EXPECT_EQ(origin.date, LocalDay(CurrentUnixTime()));
    EXPECT_EQ(origin.source, "by hand");
}

using test::WriteUtf16File;

TEST_F(ManualCurrenciesDlgTest, TheGridAppliesTheRatesAfterOkOnly) {
    const std::filesystem::path program = folder_ / "program";
    std::filesystem::create_directories(program);
    WriteUtf16File(program / "KVX Divaderar English.dat",
                   u"CNY;Euro;$;$;EUR\nCNY;US dollar;$/1.1;$*1.1;USD\n");
    CDivaderarApp app(u"", StartupPaths{program.native() + "/", folder_ / "grid-user.sqlite",
                                        folder_ / "local-machine.sqlite"});
    CRubricsDlg grid(app);
    const auto dollar = [&] { return std::u16string(grid.Catalogue()[0].UnitAt(1).ToBase()); };
    const auto setDollar = [](std::u16string_view rate, int closeWith) {
        return [=](Dialog& shown) {
            auto* rates = dynamic_cast<Dlg*>(&shown);
            ASSERT_NE(rates, nullptr);
            Pick(*rates, u"USD");
            Retype(*rates, rate);
            rates->SendCommand(closeWith);
        };
    };
    ModalScript script;
    script.Then([&](Dialog&) {
        QCoreApplication::processEvents(); // the rates of the first build
        // Stored behind the grid's back: applying the rates after Cancel would show it.
        app.Settings().WriteString(stored::kCurrencies, u"USD", u"0.9");
        grid.SendCommand(CRubricsDlg::kManualRates);
        EXPECT_EQ(dollar(), u"$*1.1");
        grid.SendCommand(CRubricsDlg::kManualRates);
        EXPECT_EQ(dollar(), u"$*0.5");
        grid.EndDialog(kIdCancel);
    });
    script.Then(setDollar(u"0.7", kIdCancel));
    script.Then(setDollar(u"0.5", kIdOk));
    grid.DoModal();
    EXPECT_EQ(script.Unscripted(), 0);
    EXPECT_EQ(app.Settings().ReadString(stored::kCurrencies, u"USD"), u"0.5");
}

} // namespace
} // namespace kvx
