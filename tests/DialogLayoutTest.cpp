#include "toolkit/DialogLayout.h"

#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/StaticControl.h"
#include "toolkit/TemplateRegistry.h"

#include <QFontMetrics>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace kvx {
namespace {

using K = ControlKind;

// Tahoma's base units, 6 × 13 at 11 pixels, growing in proportion.
FontUnits Proportional(int size) {
    return {6.0 * size / 11, 13.0 * size / 11};
}

// Small sizes round up, as hinted fonts do.
FontUnits RoundedUp(int size) {
    return {std::ceil(0.6 * size), std::ceil(1.17 * size) + 1};
}

bool Fits(int cx, int cy, QSize area, const FontUnits& units) {
    return cx * units.averageWidth / 4 <= area.width() && cy * units.height / 8 <= area.height();
}

TEST(DialogScaleTest, LargestFontAtWhichTheTemplateFitsSetsOneScaleForBothAxes) {
    for (const FontMeasure& measure : {FontMeasure(Proportional), FontMeasure(RoundedUp)}) {
        for (QSize area : {QSize(240, 280), QSize(239, 280), QSize(1000, 268), QSize(480, 536),
                           QSize(320, 188), QSize(100, 2000), QSize(3000, 90)}) {
            const DialogScale scale = FitDialogScale(160, 165, area, measure);
            const FontUnits units = measure(scale.fontPixelSize);
            // Dialog units are those of the font the dialog gets.
            EXPECT_DOUBLE_EQ(scale.unitX, units.averageWidth / 4);
            EXPECT_DOUBLE_EQ(scale.unitY, units.height / 8);
            EXPECT_TRUE(Fits(160, 165, area, units)) << area.width() << "x" << area.height();
            EXPECT_FALSE(Fits(160, 165, area, measure(scale.fontPixelSize + 1)))
                << area.width() << "x" << area.height();
        }
    }
    // 240 pixels across hold the 160 units of a template at 11 pixels, not one less.
    EXPECT_EQ(FitDialogScale(160, 165, {240, 280}, Proportional).fontPixelSize, 11);
    EXPECT_EQ(FitDialogScale(160, 165, {239, 280}, Proportional).fontPixelSize, 10);
    EXPECT_EQ(FitDialogScale(160, 165, {1000, 268}, Proportional).fontPixelSize, 10);
}

TEST(DialogScaleTest, InAWindowLargerThanTheLayoutNeedsTheFontStopsAndTheLayoutIsCentred) {
    struct Case {
        QSize area;
        int largest;
        int font;
        QPoint origin;
    };
    const Case cases[] = {
        // Below the limit nothing changes: the template keeps to the top left.
        {{240, 280}, 18, 11, {0, 0}},
        {{240, 280}, 11, 11, {0, 0}},
        // A maximised window: the font stops at the limit and the layout, 160 × 165
        // units at 6 × 13 pixels a font of 11, sits in the middle.
        {{1920, 1000},
         11,
         11,
         {(1920 - 240) / 2, static_cast<int>(std::lround((1000 - 268.125) / 2))}},
        {{1000, 1000},
         11,
         11,
         {(1000 - 240) / 2, static_cast<int>(std::lround((1000 - 268.125) / 2))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()));
        const DialogScale scale = FitDialogScale(160, 165, c.area, Proportional, c.largest);
        EXPECT_EQ(scale.fontPixelSize, c.font);
        EXPECT_EQ(scale.origin, c.origin);
        const QRect whole = MapDialogRect(scale, 0, 0, 160, 165);
        EXPECT_TRUE(QRect(QPoint(0, 0), c.area).contains(whole));
    }
}

TEST(DialogScaleTest, TheDialogFontGrowsToOneAndAHalfTimesTheDesktopsAtMost) {
    Dialog dialog(0);
    dialog.ApplyScreen(QSize(1920, 1080), QSize(1920, 1000));
    EXPECT_EQ(dialog.Scale().fontPixelSize, LargestDialogFontPixelSize());
    EXPECT_EQ(LargestDialogFontPixelSize(), std::lround(1.5 * DesktopFontPixelSize()));
    EXPECT_LE(CappedBarHeight(QSize(1920, 1080)), BarHeight(QSize(1920, 1080)));
    EXPECT_LE(CappedBarHeight(QSize(1920, 1080)), LargestDialogFontPixelSize() * 5 / 2);
}

TEST(DialogScaleTest, AdjacentControlsStayAdjacentAtAnyScale) {
    DialogScale scale;
    for (double unit : {1.37, 1.5, 2.91, 3.333}) {
        scale.unitX = scale.unitY = unit;
        for (int x = 96; x < 96 + 4 * 16; x += 16) {
            const QRect key = MapDialogRect(scale, x, 39, 16, 16);
            const QRect next = MapDialogRect(scale, x + 16, 39, 16, 16);
            EXPECT_EQ(key.x() + key.width(), next.x()) << "unit " << unit << " key at " << x;
        }
    }
}

TEST(DialogScaleTest, ScreenShapePicksTheTemplate) {
    struct Case {
        QSize screen;
        uint16_t expected;
    };
    for (const Case& c : {Case{{240, 320}, 100}, Case{{320, 240}, 101}, Case{{240, 240}, 134},
                          Case{{481, 480}, 101}, Case{{480, 481}, 100}})
        EXPECT_EQ(ChooseTemplateByShape(c.screen, 100, 101, 134), c.expected)
            << c.screen.width() << "x" << c.screen.height();
}

// A dialog of each kind of content the re-layout treats differently.
enum : uint16_t {
    kWideTemplate = 9001,
    kTallTemplate = 9002,
    kLabel = 10,
    kButton = 11,
    kEntry = 12,
    kList = 13,
};
constexpr std::array kWideControls{
    ControlTemplate{kLabel, K::Static, StyleNone, u"201", 2, 2, 60, 8},
    ControlTemplate{kButton, K::PushButton, StyleNone, u"204", 2, 12, 20, 14},
    ControlTemplate{kEntry, K::Edit, StyleBorder, u"", 2, 30, 80, 14},
    ControlTemplate{kList, K::DropDownList, StyleSorted | StyleVScroll, u"", 2, 50, 100, 100},
};
constexpr std::array kTallControls{
    ControlTemplate{kLabel, K::Static, StyleNone, u"201", 40, 2, 60, 8},
    ControlTemplate{kButton, K::PushButton, StyleNone, u"204", 40, 12, 20, 14},
    ControlTemplate{kEntry, K::Edit, StyleBorder, u"", 40, 30, 80, 14},
    ControlTemplate{kList, K::DropDownList, StyleSorted | StyleVScroll, u"", 40, 50, 100, 60},
};
constexpr std::array kLayoutTemplates{
    DialogTemplate{kWideTemplate, 160, 165, u"Layout", u"MS Shell Dlg", 8, kWideControls},
    DialogTemplate{kTallTemplate, 214, 116, u"Layout", u"MS Shell Dlg", 8, kTallControls},
};

class RelayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDialogTemplates(kLayoutTemplates);
        ResizeScreen(480, 640);
    }
    void TearDown() override { UnregisterDialogTemplates(kLayoutTemplates); }
};

TEST_F(RelayoutTest, MovesEveryControlAndPutsBackOnlyTheTextsOfStaticsAndButtons) {
    Dialog dialog(kWideTemplate);
    ModalScript script;
    script.Then([](Dialog& shown) {
        shown.SetControlText(kLabel, u"From:");
        shown.SetControlText(kButton, u".");
        TypeText(shown, kEntry, u"12.5");
        auto* list = shown.ControlAs<DropDownList>(kList);
        list->AddEntry(u"Metre");
        list->AddEntry(u"Inch");
        list->SelectIndex(1);

        ASSERT_TRUE(shown.ApplyTemplate(kTallTemplate));
        EXPECT_EQ(shown.Control(kLabel)->x(), MapDialogRect(shown.Scale(), 40, 2, 60, 8).x());
        EXPECT_EQ(shown.ControlText(kLabel), u"201");
        EXPECT_EQ(shown.ControlText(kButton), u"204");
        EXPECT_EQ(shown.ControlText(kEntry), u"12.5");
        EXPECT_EQ(list->EntryCount(), 2);
        EXPECT_EQ(list->EntryText(list->SelectedIndex()), u"Metre");
        EXPECT_FALSE(shown.ApplyTemplate(4242));
        EXPECT_EQ(shown.TemplateId(), kTallTemplate);
    });
    dialog.DoModal();
    EXPECT_EQ(script.Unscripted(), 0);
}

TEST_F(RelayoutTest, DropDownListIsOneLineHighAndItsOpenListKeepsToTheTemplate) {
    Dialog dialog(kWideTemplate);
    ModalScript script;
    script.Then([](Dialog& shown) {
        for (int side : {480, 240}) {
            ResizeScreen(side, side * 4 / 3);
            auto* list = shown.ControlAs<DropDownList>(kList);
            const QRect place = MapDialogRect(shown.Scale(), 2, 50, 100, 100);
            EXPECT_EQ(list->height(), list->sizeHint().height());
            EXPECT_LT(list->height(), place.height() / 3);
            const int row = QFontMetrics(list->font()).height() + 2;
            EXPECT_LE(list->height() + list->maxVisibleItems() * row, place.height());
            EXPECT_GT(list->height() + (list->maxVisibleItems() + 1) * row, place.height());
        }
    });
    dialog.DoModal();
}

} // namespace
} // namespace kvx
