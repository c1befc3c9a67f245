#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "toolkit/CPPCToolTips.h"
#include "toolkit/CToolTipBitmapButton.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/TemplateRegistry.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(ToolTipPlacementTest, SitsAboveThePointCentredAndInsideTheScreen) {
    struct Case {
        QPoint point;
        QPoint origin;
        QSize text;
        TipRect expected;
    };
    const QSize screen(240, 320);
    for (const Case& c : {
             // Centred above the point, its bottom on the point.
             Case{{120, 100}, {0, 0}, {40, 12}, {98, 84, 142, 100}},
             // Left of the screen: moved right to 0.
             Case{{50, 40}, {0, 0}, {100, 12}, {0, 24, 104, 40}},
             // Right edge: the tip's right edge on the screen's.
             Case{{230, 100}, {0, 0}, {40, 12}, {196, 84, 240, 100}},
             // Top edge: the top at 0, covering the point.
             Case{{120, 5}, {0, 0}, {40, 12}, {98, 0, 142, 16}},
             // The owner's origin moves the point onto the screen.
             Case{{10, 10}, {100, 200}, {40, 12}, {88, 194, 132, 210}},
             // Wider than the screen: the left edge wins.
             Case{{120, 100}, {0, 0}, {300, 12}, {0, 84, 304, 100}},
         })
        EXPECT_EQ(PlaceToolTip(c.point, c.origin, c.text, screen), c.expected)
            << c.point.x() << "," << c.point.y();
}

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override { ResizeScreen(480, 640); }

    QWidget owner;
    CPPCToolTips tip;
};

TEST_F(ToolTipTest, ShowsAfterTheInitialDelayAndGoesAfterTheDisplayTime) {
    tip.SetText(u"Length");
    tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
    ASSERT_NE(tip.Window(), nullptr);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Pending);
    EXPECT_FALSE(tip.IsShowing());
    EXPECT_EQ(tip.Timers().Interval(CPPCToolTips::kTimerId), 300);

    tip.OnTimer(CPPCToolTips::kTimerId);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Shown);
    EXPECT_TRUE(tip.Window()->isVisibleTo(tip.Window()->parentWidget()));
    EXPECT_EQ(tip.Timers().Interval(CPPCToolTips::kTimerId), 2000);

    tip.OnTimer(CPPCToolTips::kTimerId);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
    EXPECT_EQ(tip.Window(), nullptr);
    EXPECT_FALSE(tip.Timers().IsActive(CPPCToolTips::kTimerId));
}

TEST_F(ToolTipTest, LiftingOrMovingTheStylusHidesAtOnceAndAQuickTapShowsNothing) {
    tip.SetText(u"Length");
    for (StylusMessage release : {StylusMessage::Up, StylusMessage::Move, StylusMessage::RightUp}) {
        // Shown, then released.
        tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
        tip.OnTimer(CPPCToolTips::kTimerId);
        tip.RelayEvent(release, QPoint(10, 10), owner);
        EXPECT_EQ(tip.Window(), nullptr);
        EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
        EXPECT_FALSE(tip.Timers().IsActive(CPPCToolTips::kTimerId));
        // Released before the initial delay: never shown.
        tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
        tip.RelayEvent(release, QPoint(10, 10), owner);
        EXPECT_EQ(tip.Window(), nullptr);
        tip.OnTimer(CPPCToolTips::kTimerId); // a late tick changes nothing
        EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
        EXPECT_EQ(tip.Window(), nullptr);
    }
}

// A mouse resting on the owner: the tip waits for the hover delay, then stays
// (no display time) below the pointer until the mouse leaves or the stylus lifts.
TEST_F(ToolTipTest, ARestingMouseShowsTheTipBelowThePointerUntilItLeaves) {
    owner.setParent(&DeviceScreen::Instance());
    owner.setGeometry(100, 100, 60, 60);
    tip.SetText(u"Length");
    tip.SetHoverDelay(700);
    for (StylusMessage end : {StylusMessage::Leave, StylusMessage::Up}) {
        tip.RelayEvent(StylusMessage::Enter, QPoint(30, 20), owner);
        ASSERT_NE(tip.Window(), nullptr);
        EXPECT_EQ(tip.Timers().Interval(CPPCToolTips::kTimerId), 700);
        EXPECT_GT(tip.Window()->geometry().top(),
                  owner.mapTo(tip.Window()->parentWidget(), QPoint(30, 20)).y());
        tip.OnTimer(CPPCToolTips::kTimerId);
        EXPECT_EQ(tip.GetState(), CPPCToolTips::Shown);
        EXPECT_FALSE(tip.Timers().IsActive(CPPCToolTips::kTimerId));
        // A press on the shown tip's owner keeps that one tip.
        tip.RelayEvent(StylusMessage::Down, QPoint(30, 20), owner);
        EXPECT_EQ(tip.GetState(), CPPCToolTips::Shown);
        tip.RelayEvent(end, QPoint(30, 20), owner);
        EXPECT_EQ(tip.Window(), nullptr);
        EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
    }
    tip.SetText(u"");
    tip.RelayEvent(StylusMessage::Enter, QPoint(30, 20), owner);
    EXPECT_EQ(tip.Window(), nullptr);
    owner.setParent(nullptr);
}

TEST_F(ToolTipTest, EmptyTextNeverMakesAWindow) {
    tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
    EXPECT_EQ(tip.Window(), nullptr);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
    EXPECT_FALSE(tip.Timers().IsActive(CPPCToolTips::kTimerId));
}

TEST_F(ToolTipTest, TapAndHoldEndsAPendingTipAfterTheHoldDelayUnshown) {
    tip.SetText(u"Length");
    tip.SetDelays(-1, 1200, -1);
    EXPECT_EQ(tip.InitialDelay(), 300);
    EXPECT_EQ(tip.DisplayTime(), 2000);
    tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
    tip.RelayEvent(StylusMessage::ContextMenu, QPoint(10, 10), owner);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Shown);
    EXPECT_EQ(tip.Timers().Interval(CPPCToolTips::kTimerId), 1200);
    EXPECT_FALSE(tip.IsShowing());
    tip.OnTimer(CPPCToolTips::kTimerId);
    EXPECT_EQ(tip.Window(), nullptr);
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
}

TEST_F(ToolTipTest, RunsOnItsOwnTimerAndPaintsTheTipOnItsBackground) {
    tip.SetText(u"A&B");
    tip.SetDelays(0, 0, 0);
    owner.setParent(&DeviceScreen::Instance());
    tip.RelayEvent(StylusMessage::Down, QPoint(10, 10), owner);
    ASSERT_NE(tip.Window(), nullptr);
    QWidget* window = tip.Window();
    for (int round = 0; round < 50 && tip.GetState() == CPPCToolTips::Pending; ++round)
        QCoreApplication::processEvents();
    ASSERT_EQ(tip.GetState(), CPPCToolTips::Shown);
    // The ampersand is measured as a character, not taken for an access key.
    const QFontMetrics metrics(owner.font());
    EXPECT_EQ(window->width(), metrics.horizontalAdvance(QStringLiteral("A&B")) + 4);
    const QImage drawn = window->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() - 2, drawn.height() - 2)), QColor(255, 255, 177));
    EXPECT_EQ(QColor(drawn.pixel(0, 0)), QColor(0, 0, 0));
    for (int round = 0; round < 50 && tip.GetState() == CPPCToolTips::Shown; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
    owner.setParent(nullptr);
}

using K = ControlKind;
enum : uint16_t {
    kButtonsTemplate = 9401,
    kPictureButton = 3020,
    kUnknownPictureButton = 3021,
    kPushButton = 3022,
};
constexpr std::array kControls{
    ControlTemplate{kPictureButton, K::OwnerDrawButton, StyleNone, u"TESTPIC", 10, 10, 30, 30},
    ControlTemplate{kUnknownPictureButton, K::OwnerDrawButton, StyleNone, u"NOPICTURE", 50, 10, 30,
                    30},
    ControlTemplate{kPushButton, K::PushButton, StyleNone, u"TESTPIC", 90, 10, 30, 30},
};
constexpr std::array kTemplates{
    DialogTemplate{kButtonsTemplate, 160, 165, u"Buttons", u"MS Shell Dlg", 8, kControls},
};

class BitmapButtonTest : public test::OwnTemplatesTest {
protected:
    BitmapButtonTest() : OwnTemplatesTest(kTemplates) {}

    static QColor DrawnCentre(const CToolTipBitmapButton& button, ButtonDrawState state) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        button.DrawItem(painter, image.rect(), state);
        painter.end();
        return QColor::fromRgba(image.pixel(10, 10));
    }
};

TEST_F(BitmapButtonTest, BindsThePicturesNamedAfterItsCaptionAndDrawsTheOneForItsState) {
    Dialog dialog(kButtonsTemplate);
    CToolTipBitmapButton button;
    ASSERT_TRUE(button.Bind(kPictureButton, dialog));
    // TESTPICU red, TESTPICD blue, no TESTPICF, TESTPICX grey.
    struct Case {
        ButtonDrawState state;
        QColor expected;
    };
    for (const Case& c : {Case{{false, false, false}, Qt::red}, Case{{true, true, false}, Qt::blue},
                          Case{{false, true, false}, Qt::red},
                          Case{{false, false, true}, QColor(0x80, 0x80, 0x80)}})
        EXPECT_EQ(DrawnCentre(button, c.state), c.expected);

    CToolTipBitmapButton missing;
    EXPECT_FALSE(missing.Bind(kUnknownPictureButton, dialog));
    EXPECT_EQ(DrawnCentre(missing, {}).alpha(), 0);
    CToolTipBitmapButton plain;
    EXPECT_FALSE(plain.Bind(kPushButton, dialog)); // not an owner-drawn button
    EXPECT_FALSE(plain.Bind(4000, dialog));
}

TEST_F(BitmapButtonTest, EveryStylusMessageOfTheButtonReachesItsTipAndStillTheButton) {
    Dialog dialog(kButtonsTemplate);
    CToolTipBitmapButton button;
    ASSERT_TRUE(button.Bind(kPictureButton, dialog));
    button.SetToolTipText(u"Next page");
    int clicks = 0;
    QObject::connect(button.Button(), &QAbstractButton::clicked, [&] { ++clicks; });
    ModalScript script;
    script.Then([&](Dialog&) {
        OwnerDrawButton& widget = *button.Button();
        const QPointF centre = QRectF(widget.rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, widget.mapToGlobal(centre),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        EXPECT_EQ(button.ToolTip().GetState(), CPPCToolTips::Pending);
        EXPECT_TRUE(widget.isDown());
        // Centred above the stylus on the device screen.
        const QPoint onScreen = widget.mapTo(&DeviceScreen::Instance(), centre.toPoint());
        EXPECT_EQ(button.ToolTip().Window()->geometry().bottom() + 1, onScreen.y());

        QContextMenuEvent hold(QContextMenuEvent::Mouse, centre.toPoint(),
                               widget.mapToGlobal(centre.toPoint()));
        QApplication::sendEvent(&widget, &hold);
        EXPECT_EQ(button.ToolTip().GetState(), CPPCToolTips::Shown);

        QMouseEvent release(QEvent::MouseButtonRelease, centre, widget.mapToGlobal(centre),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        EXPECT_EQ(button.ToolTip().Window(), nullptr);
    });
    dialog.DoModal();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace kvx
