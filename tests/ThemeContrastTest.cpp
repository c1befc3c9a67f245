// Every text of the dialogs reads under a light and under a dark desktop theme:
// each dialog is drawn with the palette, and each visible text control's ink is
// compared with its background as drawn, by the contrast formula of the web's
// accessibility guidelines.

#include "catalogue/UnitCatalogue.h"
#include "conversion/CConvertDlg.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/CCurrenciesUpdateDlg.h"
#include "currencies/CManualCurrenciesDlg.h"
#include "currencies/NotificationService.h"
#include "demo/DemoSupport.h"
#include "demo/UiDriver.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/COptionsDlg.h"
#include "dialogs/CSortRubDlg.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "settings/CatalogueBuilder.h"
#include "settings/RubricOrder.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"
#include "toolkit/Accessibility.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/OwnerDrawButton.h"
#include "toolkit/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace kvx {
namespace {

struct Sample {
    QColor background;
    QColor ink;
};

// The background is the colour most of the control is drawn in; the ink the
// drawn colour that stands out most from it, the middle of a stroke.
Sample SampleDrawn(QWidget& control) {
    const QImage image = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    Sample sample{QColor(background), QColor(background)};
    double best = 1;
    for (const auto& [colour, count] : counts) {
        const double ratio = ContrastRatio(QColor(colour), sample.background);
        if (ratio > best) {
            best = ratio;
            sample.ink = QColor(colour);
        }
    }
    return sample;
}

QString ShownText(QWidget& widget) {
    // A picture button's caption names its pictures; it is never shown.
    if (dynamic_cast<OwnerDrawButton*>(&widget))
        return QString();
    if (auto* label = qobject_cast<QLabel*>(&widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        return edit->text();
    return QString();
}

// Every visible control of the dialog that shows a text reads at 4.5:1 at least.
void ExpectReadableTexts(Dialog& dialog, const char* name, bool showsTexts) {
    int checked = 0;
    for (const int id : dialog.ControlIds()) {
        QWidget* control = dialog.Control(id);
        if (!control || !control->isVisible() || control->width() < 4 || control->height() < 4)
            continue;
        const QString text = ShownText(*control).trimmed();
        if (text.isEmpty())
            continue;
        const Sample sample = SampleDrawn(*control);
        const double ratio = ContrastRatio(sample.ink, sample.background);
        EXPECT_GE(ratio, 4.5) << name << ": control " << id << " \"" << text.toStdString()
                              << "\" draws " << sample.ink.name().toStdString() << " on "
                              << sample.background.name().toStdString();
        ++checked;
    }
    if (showsTexts) {
        EXPECT_GT(checked, 0) << name << " showed no text at all";
    }
}

class ThemeContrastTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        saved_ = QApplication::palette();
        if (GetParam())
            QApplication::setPalette(DarkPalette());
        BuildCatalogue(catalogue_,
                       {[](uint16_t id) { return Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
                       settings_);
    }
    void TearDown() override { QApplication::setPalette(saved_); }

    // Runs the dialog and checks it once it is shown.
    void Check(Dialog& dialog, const char* name, std::function<void(Dialog&)> prepare = {},
               bool showsTexts = true) {
        ModalScript script;
        script.Then([&](Dialog& shown) {
            if (prepare)
                prepare(shown);
            ExpectReadableTexts(shown, name, showsTexts);
            shown.EndDialog(kIdCancel);
        });
        dialog.DoModal();
    }

    QPalette saved_;
    test::TempFolder folder_;
    Registry hive_{folder_ / "user.sqlite"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_P(ThemeContrastTest, EveryDialogsTextsReadOnTheirBackground) {
    {
        CAboutDlg about;
        Check(about, "about");
    }
    {
        Rubric& length = catalogue_[*FindRubricIndex(u"LEN")];
        settings_.Write(stored::FromUnit(u"LEN"), u"Foot");
        settings_.Write(stored::ToUnit(u"LEN"), u"Metre");
        CConvertDlg convert(length, settings_);
        Check(convert, "conversion", [](Dialog& shown) {
            TypeText(shown, CConvertDlg::kEntry, u"12");
            ASSERT_EQ(shown.ControlText(CConvertDlg::kResult), u"3.6576");
        });
    }
    {
        FileNotificationService notifications(folder_ / "Notifications");
        AutomaticUpdate automaticUpdate(settings_, notifications, u"kvx");
        CCurrenciesUpdateDlg update(settings_, automaticUpdate, []() -> RatesUpdateResult {
            return Failed(RatesUpdateFailure::Other);
        });
        Check(update, "currency update");
    }
    {
        CManualCurrenciesDlg manual(catalogue_[*FindRubricIndex(u"CNY")], settings_);
        Check(manual, "manual rates");
    }
    {
        COptionsDlg options(catalogue_, settings_);
        Check(options, "hidden units");
    }
    {
        RubricOrder order{};
        for (int i = 0; i < kRubricCount; ++i)
            order[static_cast<size_t>(i)] = i;
        CSortRubDlg sort(catalogue_, order, settings_);
        // Its texts are the rows of its list, drawn by the list itself.
        Check(sort, "rubric order", {}, false);
    }
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ThemeContrastTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Dark" : "Light"; });

} // namespace
} // namespace kvx
