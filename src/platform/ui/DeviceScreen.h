#pragma once

// The device screen: one top-level window whose client area plays the pocket
// computer's screen. The title bar at the top shows the top dialog's caption and,
// for dialogs, an OK button; the top dialog's menu bar sits at the bottom; the
// dialogs run modally in between, stacked, only the top one shown. Resizing the
// window turns the device: every open dialog gets its size change. The window's
// close button plays the device's: the stacked dialogs are closed from the top
// down through their Cancel, the main window last.

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

class QLabel;
class QToolButton;

namespace kvx {

class Dialog;
class MenuBarWidget;

class DeviceScreen : public QWidget {
public:
    static constexpr QSize kDefaultSize{480, 640};

    // Made on first use, with the default size; needs a QApplication.
    static DeviceScreen& Instance();
    // Null before first use.
    static DeviceScreen* existing();

    // The screen: the window's client area.
    QSize screenSize() const { return size(); }
    // Where dialogs are shown, between the title bar and the menu bar.
    QRect dialogArea() const;
    // Turns the device; every open dialog gets its size change before this returns.
    void ResizeScreen(QSize size);

    const std::vector<Dialog*>& dialogs() const { return dialogs_; }
    Dialog* topDialog() const { return dialogs_.empty() ? nullptr : dialogs_.back(); }

    QString titleText() const;
    QToolButton* doneButton() const { return done_; }
    MenuBarWidget& menuBarWidget() const { return *menuBar_; }

    // For dialogs: shown on top, taken off, changed, destroyed.
    void Push(Dialog& dialog);
    void Pop(Dialog& dialog);
    void RefreshChrome(const Dialog& dialog);
    void Remove(Dialog& dialog);

protected:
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
