#include "toolkit/DeviceScreen.h"

#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/MessageBox.h"
#include "toolkit/DesktopHandlers.h"
#include "toolkit/Dialog.h"
#include "toolkit/EditControl.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/TemplateRegistry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

using K = ControlKind;

enum : uint16_t {
    kLowerTemplate = 9101,
    kUpperTemplate = 9102,
    kEntry = 20,
    kOpenButton = 21,
};

constexpr std::array kControls{
    ControlTemplate{kEntry, K::Edit, StyleBorder, u"", 2, 2, 100, 14},
    ControlTemplate{kOpenButton, K::PushButton, StyleNone, u"Open", 2, 20, 40, 14},
};
constexpr std::array kTemplates{
    DialogTemplate{kLowerTemplate, 160, 165, u"Lower", u"MS Shell Dlg", 8, kControls},
    DialogTemplate{kUpperTemplate, 160, 165, u"Upper", u"MS Shell Dlg", 8, kControls},
};

// Records what happens to it; the open button opens `upper` modally and keeps its result.
class RecordingDialog : public Dialog {
public:
    RecordingDialog(uint16_t templateId, std::vector<std::string>& log, std::string name)
        : Dialog(templateId), log_(log), name_(std::move(name)) {}

    Dialog* upper = nullptr;
    int upperResult = 0;
    std::vector<QSize> sizes;
    bool refuseCancel = false;

    void OnSize(int width, int height) override { sizes.emplace_back(width, height); }
    void OnCancel() override {
        log_.push_back(name_ + " cancel");
        if (!refuseCancel)
            Dialog::OnCancel();
    }
    bool HandleEvent(const Event& event) override {
        static const EventTable<RecordingDialog> table{
            OnCommand(kOpenButton, &RecordingDialog::OnOpen),
        };
        return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
    }

private:
    void OnOpen() {
        if (upper)
            upperResult = upper->DoModal();
    }
    std::vector<std::string>& log_;
    std::string name_;
};

class DeviceScreenTest : public test::OwnTemplatesTest {
protected:
    DeviceScreenTest() : OwnTemplatesTest(kTemplates) {}

    void CloseWindow() {
        QCloseEvent close;
        QApplication::sendEvent(&DeviceScreen::Instance(), &close);
    }

    std::vector<std::string> log;
};

TEST_F(DeviceScreenTest, StackedDialogReturnsItsResultAndTheOneBelowKeepsItsState) {
    RecordingDialog lower(kLowerTemplate, log, "lower");
    RecordingDialog upper(kUpperTemplate, log, "upper");
    lower.upper = &upper;
    DeviceScreen& screen = DeviceScreen::Instance();

    ModalScript script;
    script.Then([&](Dialog& shown) {
        QApplication::setActiveWindow(&screen);
        EXPECT_EQ(shown.focusWidget(), shown.Control(kEntry)); // the first control takes it
        TypeText(shown, kEntry, u"12.5");
        EXPECT_EQ(screen.TitleText(), "Lower");
        shown.Control(kOpenButton)->setFocus();
        TapControl(shown, kOpenButton); // runs the upper dialog to its end
        EXPECT_EQ(lower.upperResult, 7);
        EXPECT_EQ(screen.TopDialog(), &lower);
        EXPECT_EQ(screen.TitleText(), "Lower");
        EXPECT_TRUE(lower.isVisible());
        EXPECT_EQ(lower.ControlText(kEntry), u"12.5");
        EXPECT_EQ(screen.focusWidget(), shown.Control(kOpenButton));
        shown.EndDialog(kIdOk);
    });
    script.Then([&](Dialog& shown) {
        EXPECT_EQ(&shown, &upper);
        EXPECT_EQ(screen.Dialogs().size(), 2u);
        EXPECT_EQ(screen.TitleText(), "Upper");
        EXPECT_FALSE(lower.isVisible());
        shown.Control(kEntry)->setFocus();
        shown.EndDialog(7);
    });
    EXPECT_EQ(lower.DoModal(), kIdOk);
    EXPECT_TRUE(screen.Dialogs().empty());
    EXPECT_EQ(script.Unscripted(), 0);
}

TEST_F(DeviceScreenTest, TitleBarOkButtonEndsTheDialogAndTheMainWindowHidesIt) {
    RecordingDialog dialog(kLowerTemplate, log, "dialog");
    ModalScript script;
    script.Then([](Dialog& shown) {
        QToolButton* done = DeviceScreen::Instance().DoneButton();
        EXPECT_TRUE(done->isVisible());
        shown.SetDoneButtonVisible(false);
        EXPECT_FALSE(done->isVisible());
        shown.SetDoneButtonVisible(true);
        done->click();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
}

TEST_F(DeviceScreenTest, TurningTheScreenReachesEveryOpenDialogWithTheWholeScreensSize) {
    RecordingDialog lower(kLowerTemplate, log, "lower");
    RecordingDialog upper(kUpperTemplate, log, "upper");
    lower.upper = &upper;
    ModalScript script;
    script.Then([](Dialog& shown) { TapControl(shown, kOpenButton); });
    script.Then([&](Dialog&) {
        lower.sizes.clear();
        upper.sizes.clear();
        ResizeScreen(640, 480);
        const std::vector<QSize> turned{QSize(640, 480)};
        EXPECT_EQ(lower.sizes, turned);
        EXPECT_EQ(upper.sizes, turned);
        // Both are laid out in the area between the title bar and the menu bar.
        const QRect area = DeviceScreen::Instance().DialogArea();
        EXPECT_EQ(upper.size(), area.size());
        EXPECT_EQ(lower.size(), area.size());
        EXPECT_GT(area.top(), 0);
        EXPECT_LT(area.bottom(), 480 - 1);
    });
    lower.DoModal();
    // The first size change comes with the dialog's initialisation.
    ASSERT_FALSE(upper.sizes.empty());
}

TEST_F(DeviceScreenTest, CloseButtonCancelsTheStackFromTheTopDown) {
    RecordingDialog lower(kLowerTemplate, log, "lower");
    RecordingDialog upper(kUpperTemplate, log, "upper");
    lower.upper = &upper;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        TapControl(shown, kOpenButton);
        EXPECT_EQ(log, std::vector<std::string>{"upper cancel"});
        // The lower dialog is cancelled from its own loop, once the upper one returned.
        EXPECT_FALSE(shown.HasEnded());
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.HasEnded());
    });
    script.Then([&](Dialog&) { CloseWindow(); });
    EXPECT_EQ(lower.DoModal(), kIdCancel);
    EXPECT_EQ(upper.upperResult, 0);
    EXPECT_EQ(lower.upperResult, kIdCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"upper cancel", "lower cancel"}));
}

TEST_F(DeviceScreenTest, DialogThatRefusesToCloseStopsTheClosing) {
    RecordingDialog dialog(kLowerTemplate, log, "dialog");
    dialog.refuseCancel = true;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        CloseWindow();
        EXPECT_TRUE(shown.IsRunning());
        EXPECT_FALSE(shown.HasEnded());
        shown.EndDialog(kIdOk);
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(log, std::vector<std::string>{"dialog cancel"});
}

TEST_F(DeviceScreenTest, PostedEventsAndTimersArriveThroughTheDialogsLoop) {
    struct Counting : Dialog {
        Counting() : Dialog(kLowerTemplate) {}
        std::vector<std::pair<EventKind, int>> seen;
        bool HandleEvent(const Event& event) override {
            if (event.kind == EventKind::Message || event.kind == EventKind::Timer) {
                seen.emplace_back(event.kind, event.id);
                if (event.kind == EventKind::Timer) {
                    KillTimer(event.id);
                    EndDialog(kIdOk);
                }
                return true;
            }
            return Dialog::HandleEvent(event);
        }
    } dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        shown.PostEvent(Event{EventKind::Message, 1024});
        shown.SetTimer(5, 0);
        EXPECT_TRUE(dialog.seen.empty()); // posted: nothing is handled before the loop runs
        for (int round = 0; round < 100 && !shown.HasEnded(); ++round)
            QCoreApplication::processEvents();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.seen, (std::vector<std::pair<EventKind, int>>{{EventKind::Message, 1024},
                                                                   {EventKind::Timer, 5}}));
}

TEST_F(DeviceScreenTest, MessageBoxesAreWindowModalOverTheScreen) {
    const MessageBoxHandler guard = SetMessageBoxHandler(nullptr);
    InstallDesktopHandlers();
    RecordingDialog dialog(kLowerTemplate, log, "dialog");
    ModalScript script;
    script.Then([](Dialog&) {
        QWidget* seenOwner = nullptr;
        Qt::WindowModality seenModality = Qt::NonModal;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenOwner = box->parentWidget();
            seenModality = box->windowModality();
            box->button(QMessageBox::No)->click();
        });
        const MessageAnswer answer = ShowMessageBox(
            {u"Restore?", u"KVX Divaderar", MessageIcon::Question, MessageButtons::YesNo});
        EXPECT_EQ(answer, MessageAnswer::No);
        EXPECT_EQ(seenOwner, &DeviceScreen::Instance());
        EXPECT_EQ(seenModality, Qt::WindowModal);
    });
    dialog.DoModal();
    SetMessageBoxHandler(guard);
}

// A message box belongs to the device window: centred on it, no wider than it,
// in the font of the dialog on top, and its one OK answers Enter and Escape.
TEST_F(DeviceScreenTest, AMessageBoxIsCentredInsideTheWindowInTheDialogsFont) {
    const MessageBoxHandler guard = SetMessageBoxHandler(nullptr);
    InstallDesktopHandlers();
    RecordingDialog dialog(9101, log, "dialog");
    const std::u16string text =
        u"The rates could not be downloaded from the server. Check the connection of the "
        u"computer to the internet and try again later, or enter the rates by hand.";
    ModalScript script;
    script.Then([&](Dialog&) {
        DeviceScreen& screen = DeviceScreen::Instance();
        for (const QSize size : {QSize(240, 320), QSize(480, 640), QSize(900, 600)}) {
            for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
                SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                             (key == Qt::Key_Return ? " Enter" : " Escape"));
                ResizeScreen(size.width(), size.height());
                QRect seen;
                int seenPixels = 0;
                QTimer::singleShot(0, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr);
                    seen = box->geometry();
                    seenPixels = box->font().pixelSize();
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(box, &press);
                });
                const MessageAnswer answer = ShowMessageBox(
                    {text, u"KVX Divaderar", MessageIcon::Warning, MessageButtons::Ok});
                EXPECT_EQ(answer, MessageAnswer::Ok);
                const QRect window(screen.mapToGlobal(QPoint(0, 0)), screen.size());
                EXPECT_LE(seen.width(), window.width());
                EXPECT_GE(seen.left(), window.left());
                EXPECT_LE(seen.right(), window.right());
                EXPECT_GE(seen.top(), window.top());
                EXPECT_LE(std::abs(seen.center().x() - window.center().x()), 2);
                if (seen.height() < window.height()) {
                    EXPECT_LE(std::abs(seen.center().y() - window.center().y()), 2);
                }
                EXPECT_EQ(seenPixels, dialog.DialogFont().pixelSize());
            }
        }
    });
    dialog.DoModal();
    ResizeScreen(480, 640);
    SetMessageBoxHandler(guard);
}

} // namespace
} // namespace kvx
