#pragma once

// The device screen: one top-level window whose client area plays the pocket
// computer's screen. The title bar at the top shows the top dialog's caption and,
// for dialogs, an OK button; the top dialog's menu bar sits at the bottom; the
// dialogs run modally in between, stacked, only the top one shown. Resizing the
// window turns the device: every open dialog gets its size change. The window's
// close button plays the device's: the stacked dialogs are closed from the top
// down through their Cancel, the main window last.

#include "toolkit/Accessibility.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace kvx {

class Dialog;
class MenuBarWidget;

// Where the window is on the desktop: its client area's rectangle while not
// maximised, and whether it is maximised.
struct WindowPlacement {
    QRect normal;
    bool maximised = false;
};

// The placement moved and, where it must be, shrunk into `available` (the free
// area of a screen): a window never starts off its screen or larger than it.
QRect FitIntoScreen(QRect window, QRect available, QSize minimum);

// The size of a first window in `available` (the free area of a screen): the
// portrait default where it fits, else the same turned to landscape (a wide, low
// screen), else the default of the free area's own shape shrunk into it.
QSize FirstWindowSize(QRect available, QSize minimum);

// Whether some part of `window` lies on one of the screens.
bool IsOnAScreen(QRect window);

class DeviceScreen : public QWidget, public AccessibleProvider {
public:
    static constexpr QSize kDefaultSize{480, 640};

    // Made on first use, with the default size; needs a QApplication.
    static DeviceScreen& Instance();
    // Null before first use.
    static DeviceScreen* Existing();

    // The screen: the window's client area.
    QSize ScreenSize() const { return size(); }
    // Where dialogs are shown, between the title bar and the menu bar.
    QRect DialogArea() const;
    // Turns the device; every open dialog gets its size change before this returns.
    void ResizeScreen(QSize size);

    const std::vector<Dialog*>& Dialogs() const { return dialogs_; }
    Dialog* TopDialog() const { return dialogs_.empty() ? nullptr : dialogs_.back(); }

    QString TitleText() const;
    QToolButton* DoneButton() const { return done_; }
    MenuBarWidget& GetMenuBarWidget() const { return *menuBar_; }

    // For dialogs: shown on top, taken off, changed, destroyed.
    void Push(Dialog& dialog);
    void Pop(Dialog& dialog);
    void RefreshChrome(const Dialog& dialog);
    void Remove(Dialog& dialog);

    WindowPlacement Placement() const;
    // Puts the window where it was: on the screen under its middle (else the
    // primary one), inside that screen's free area.
    void RestorePlacement(const WindowPlacement& placement);
    // Gives a window that has no stored place its first size (FirstWindowSize)
    // on the screen it will open on, and a place inside that screen's free area.
    void FitFirstPlacement();

    // The keyboard of the window, before the control with the focus: the menu
    // bar's keys first, then the top dialog's (Escape, and what a dialog adds).
    // True when the key was taken.
    bool HandleKey(const QKeyEvent& key);

    // A frame named after the program, as any application's main window.
    QAccessibleInterface* CreateAccessible() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DeviceScreen();
    void LayOutScreen();
    void ShowTop();
    void CancelTopForClose();

    QWidget* titleBar_;
    QLabel* caption_;
    QToolButton* done_;
    QWidget* content_;
    QWidget* layer_;
    MenuBarWidget* menuBar_;
    std::vector<Dialog*> dialogs_;
    std::map<const Dialog*, QPointer<QWidget>> coveredFocus_;
    QSize laidOut_;
    bool closing_ = false;
};

// The screen's width and height, as the dialogs ask for them.
QSize ScreenSize();

} // namespace kvx
