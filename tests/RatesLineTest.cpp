/*
 * Tests the line that tells which rates a currency conversion rests on. RatesLineTest writes
 * rates, days and sources into a settings store on a temporary registry file. It asks
 * DescribeRatesBehind for the line of two codes at a fixed noon and checks its text, its old flag
 * and its wording in German. RatesLineScreenTest builds the app over a program folder with a small
 * unit file and opens a rubric's conversion screen from the grid. A ModalScript runs one step in
 * each dialog shown, checking the line's place, colour, tap and keyboard, and that it is hidden
 * outside the currency rubric.
 */
#include "currencies/RatesLine.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "conversion/CConvertDlg.h"
#include "currencies/CCurrenciesUpdateDlg.h"
#include "currencies/CurrencyRates.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "toolkit/QtText.h"
#include "toolkit/StaticControl.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QTimeZone>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kvx {
namespace {

// Noon of 13 December 2026, UTC: the day the lines are judged on.
const int64_t kNow =
    QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();

class RatesLineTest : public ::testing::Test {
protected:
    // English is set before and after each test, so a test that switches language does not carry
    // over into the next one.
    void SetUp() override { test::UseEnglishModule(); }
    void TearDown() override { test::UseEnglishModule(); }

    // As an update stores its rates: each with its day and source.
    void StoreUpdate(std::u16string_view day, std::u16string_view source) {
        // USD and JPY each get a rate, day and source, then the update's shared day and source are
        // written.
        for (const auto& [code, rate] : {std::pair{u"USD", u"0.9"}, std::pair{u"JPY", u"0.006"}}) {
            settings_.Write(stored::CurrencyRate(code), rate);
            settings_.Write(stored::RateDate(code), day);
            settings_.Write(stored::RateSource(code), source);
        }
        settings_.Write(stored::RatesDate(), day);
        settings_.Write(stored::RatesSource(), source);
    }
    // The negative rate text marks a rate typed by hand; no source is written for it.
    void StoreByHand(std::u16string_view code, std::u16string_view day) {
        settings_.Write(stored::CurrencyRate(code), u"-1.17");
        settings_.Write(stored::RateDate(code), day);
    }
    // Always judged at kNow, so ages count back from 13 December 2026.
    std::optional<RatesLine> Line(std::u16string_view from, std::u16string_view to) {
        return DescribeRatesBehind(settings_, from, to, kNow);
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.sqlite"};
    SettingsStore settings_{hive_};
};

TEST_F(RatesLineTest, NamesTheOlderRateOfTheTwoWithItsDayAndSource) {
    struct Case {
        const char* what;
        std::u16string_view from, to;
        std::u16string_view expected;
        bool old;
    };
    // Never updated: the built-in rates, which always want updating.
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"Built-in rates of 1 Oct 2026 — update them");
    EXPECT_TRUE(Line(u"EUR", u"USD")->old);
    // A pair that gives no line at all: EUR to lower-case eur.
    EXPECT_FALSE(Line(u"EUR", u"eur"));

    StoreUpdate(u"2026-12-11", u"ECB");
    StoreByHand(u"GBP", u"2026-12-10");
    // The line names the older rate of the pair. GBP's hand-entered 10 Dec is older than USD's 11
    // Dec. CHF, which the update left out, falls back to the built-in rates and is old.
    const Case cases[] = {
        {"downloaded, either way round", u"USD", u"EUR", u"ECB rates of 11 Dec 2026", false},
        {"downloaded both", u"EUR", u"JPY", u"ECB rates of 11 Dec 2026", false},
        {"by hand is older", u"USD", u"GBP", u"GBP rate entered by hand on 10 Dec 2026", false},
        {"a code the update left out", u"USD", u"CHF",
         u"Built-in rates of 1 Oct 2026 — update them", true},
    };
    for (const Case& c : cases) {
        const auto line = Line(c.from, c.to);
        ASSERT_TRUE(line) << c.what;
        EXPECT_EQ(line->text, c.expected) << c.what;
        EXPECT_EQ(line->old, c.old) << c.what;
    }

    // Seven days old is still fresh; more is old and says how old.
    StoreUpdate(u"2026-12-06", u"ECB");
    // 13 minus 6 is 7 days, still fresh, so no age is shown.
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"ECB rates of 6 Dec 2026");
    StoreUpdate(u"2026-12-04", u"rates.example.com");
    const auto nineDays = Line(u"JPY", u"EUR");
    // 13 minus 4 is 9 days, so the line is old and gives its age; a source other than ECB is named
    // after the day.
    EXPECT_EQ(nineDays->text, u"Rates of 4 Dec 2026 from rates.example.com — 9 days old");
    EXPECT_TRUE(nineDays->old);
}

TEST_F(RatesLineTest, AStoreOfAnOlderVersionReadsWithoutADay) {
    // Rates with no day or source, as an older store keeps them.
    settings_.Write(stored::CurrencyRate(u"USD"), u"0.9");
    settings_.Write(stored::CurrencyRate(u"GBP"), u"-1.17");
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"Rates of an earlier update");
    EXPECT_FALSE(Line(u"USD", u"EUR")->old);
    EXPECT_EQ(Line(u"GBP", u"EUR")->text, u"GBP rate entered by hand");
    // A shared day not in ISO form is ignored, so the text stays the same.
    settings_.Write(stored::RatesDate(), u"11.12.2026");
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"Rates of an earlier update");
}

TEST_F(RatesLineTest, SpeaksTheLanguageInUseWithItsDayFormat) {
    test::UseLanguageModule("german.so");
    StoreUpdate(u"2026-12-11", u"ECB");
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"EZB-Kurse vom 11. Dez. 2026");
    StoreUpdate(u"2026-12-04", u"ECB");
    // German puts an en dash before the age and uses its own day format.
    EXPECT_EQ(Line(u"USD", u"EUR")->text, u"EZB-Kurse vom 4. Dez. 2026 – 9 Tage alt");
}

// The conversion screen of the currencies, opened from the grid as the user does.
class RatesLineScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        std::filesystem::create_directories(program_);
        // Writes a unit file with two currency units coded EUR and USD and two length units
        // without codes, which InRubric then selects as from and to units.
        test::WriteUtf16File(program_ / "KVX Divaderar English.dat",
                             u"CNY;Euro;$;$;EUR\nCNY;US dollar;$/1.1;$*1.1;USD\n"
                             u"LEN;Metre;$;$;\nLEN;Foot;$*0.3048;$/0.3048;\n");
    }

    // Opens the rubric's conversion screen from the grid and runs the steps in
    // it and in the dialogs it opens.
    void InRubric(int rubric, const std::vector<std::function<void(Dialog&)>>& steps) {
        // The app lives only inside this call, so settings_ points at its store only while the
        // steps run and is cleared afterwards.
        CDivaderarApp app(u"", StartupPaths{program_.native() + "/", folder_ / "user.sqlite",
                                            folder_ / "local-machine.sqlite"});
        settings_ = &app.Settings();
        settings_->Write(stored::FromUnit(u"CNY"), u"US dollar");
        settings_->Write(stored::ToUnit(u"CNY"), u"Euro");
        settings_->Write(stored::FromUnit(u"LEN"), u"Foot");
        settings_->Write(stored::ToUnit(u"LEN"), u"Metre");
        CRubricsDlg grid(app);
        ModalScript script;
        // The first step runs in the grid: after pending events it sends the rubric's command,
        // which opens the conversion screen, and then ends the grid.
        script.Then([&](Dialog&) {
            QCoreApplication::processEvents(); // the rates of the first build
            grid.SendCommand(CRubricsDlg::kFirstRubricCommand + rubric);
            grid.EndDialog(kIdCancel);
        });
        for (const auto& step : steps)
            script.Then(step);
        grid.DoModal();
        // Every dialog shown must have had a step; Unscripted counts the ones that did not.
        EXPECT_EQ(script.Unscripted(), 0);
        settings_ = nullptr;
    }
    static StaticControl& RatesLineOf(Dialog& shown) {
        return *shown.ControlAs<StaticControl>(CConvertDlg::kRatesLine);
    }
    // What a successful update stores, from inside the update dialog.
    std::function<void(Dialog&)> UpdateToday() {
        // Plays the update dialog: it writes a USD rate of 0.5 dated today in UTC with source ECB,
        // then cancels, so the screen must read the store again once the dialog closes.
        return [this](Dialog& update) {
            EXPECT_NE(dynamic_cast<CCurrenciesUpdateDlg*>(&update), nullptr);
            const QDate today = QDateTime::currentDateTimeUtc().date();
            const std::u16string day = ToU16String(today.toString(Qt::ISODate));
            settings_->Write(stored::CurrencyRate(u"USD"), u"0.5");
            settings_->Write(stored::RateDate(u"USD"), day);
            settings_->Write(stored::RateSource(u"USD"), u"ECB");
            settings_->Write(stored::RatesDate(), day);
            settings_->Write(stored::RatesSource(), u"ECB");
            update.EndDialog(kIdCancel);
        };
    }

    test::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    SettingsStore* settings_ = nullptr;
};

TEST_F(RatesLineScreenTest, ATapOnOldRatesOpensTheUpdateAndTheScreenFollowsIt) {
    // The theme's text colour, to tell the colour of old rates from the normal one.
    const QColor theme = QApplication::palette().color(QPalette::WindowText);
    InRubric(kCurrencyRubric,
             {[&](Dialog& convert) {
                  StaticControl& line = RatesLineOf(convert);
                  EXPECT_TRUE(line.isVisible());
                  EXPECT_EQ(line.Text16(), u"Built-in rates of 1 Oct 2026 — update them");
                  EXPECT_NE(line.DrawnTextColour(), theme);
                  // Beneath the result, over none of the screen's controls.
                  for (const int id : std::initializer_list<int>{
                           CConvertDlg::kResult, CConvertDlg::kSwapKey, CConvertDlg::kFromLabel,
                           CConvertDlg::kFirstKey + 1})
                      EXPECT_FALSE(line.geometry().intersects(convert.Control(id)->geometry()))
                          << id;
                  TypeText(convert, CConvertDlg::kEntry, u"2");
                  // Tapping the line opens the update dialog, where the UpdateToday step runs.
                  TapControl(convert, CConvertDlg::kRatesLine);
                  // Back from the update: the new rates, their day, the theme's colour.
                  EXPECT_TRUE(line.Text16().starts_with(u"ECB rates of ")) << ToUtf8(line.Text16());
                  EXPECT_EQ(line.DrawnTextColour(), theme);
                  // 2 US dollars at the new USD rate of 0.5 euros give 1 euro, which shows the
                  // result was worked out again with the new rate.
                  EXPECT_EQ(convert.ControlText(CConvertDlg::kResult), u"1");
                  convert.EndDialog(kIdCancel);
              },
              UpdateToday()});
}

TEST_F(RatesLineScreenTest, TheKeyboardReachesTheLineAndOtherRubricsShowNone) {
    InRubric(kCurrencyRubric, {[&](Dialog& convert) {
                                   StaticControl& line = RatesLineOf(convert);
                                   // Strong focus lets the keyboard reach the line; Return on it
                                   // opens the update as a tap does.
                                   EXPECT_EQ(line.focusPolicy(), Qt::StrongFocus);
                                   line.setFocus();
                                   QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                                                   Qt::NoModifier);
                                   QApplication::sendEvent(&line, &enter);
                                   EXPECT_TRUE(line.Text16().starts_with(u"ECB rates of "));
                                   convert.EndDialog(kIdCancel);
                               },
                               UpdateToday()});
    // Rubric 1 is the length rubric, whose screen hides the rates line and the compound line.
    constexpr int kLength = 1;
    InRubric(kLength, {[&](Dialog& convert) {
                 EXPECT_FALSE(RatesLineOf(convert).isVisible());
                 EXPECT_FALSE(convert.Control(CConvertDlg::kCompoundLine)->isVisible());
                 convert.EndDialog(kIdCancel);
             }});
}

} // namespace
} // namespace kvx
