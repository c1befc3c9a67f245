#include "toolkit/DesktopHandlers.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <algorithm>

namespace kvx {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box of the device window: centred on it, never wider than it, in the
// font of the dialog on top. Qt sizes a box for the whole desktop each time it
// lays it out; the box is fitted to the window after that.
class DeviceMessageBox : public QMessageBox {
public:
    DeviceMessageBox(Icon icon, const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(icon, title, text, NoButton, owner), owner_(owner) {
        if (DeviceScreen* screen = DeviceScreen::Existing(); screen && screen == owner) {
            if (const Dialog* top = screen->TopDialog())
                setFont(top->DialogFont());
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        FitIntoOwner();
    }
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            FitIntoOwner();
        return handled;
    }

private:
    void FitIntoOwner() {
        if (!owner_ || !owner_->isVisible() || !isVisible())
            return;
        const QRect area(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
        const int margin = std::min(8, area.width() / 20);
        const int widest = std::max(1, area.width() - 2 * margin);
        int boxWidth = width();
        int boxHeight = height();
        if (boxWidth > widest) {
            // The texts wrap into the narrower box.
            for (QLabel* label : findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    label->setWordWrap(true);
            boxWidth = widest;
            boxHeight = layout() && layout()->hasHeightForWidth()
                            ? layout()->totalHeightForWidth(boxWidth)
                            : sizeHint().height();
            setFixedSize(boxWidth, boxHeight);
        }
        QPoint at = area.center() - QPoint(boxWidth / 2, boxHeight / 2);
        at.setY(std::max(at.y(), area.top()));
        if (geometry().topLeft() != at)
            move(at);
    }

    QPointer<QWidget> owner_;
};

MessageAnswer ShowQtMessageBox(const MessageRequest& request) {
    // Window-modal over the device screen when there is one, as the device shows
    // its boxes over the screen.
    QWidget* owner = DeviceScreen::Existing();
    if (!owner || !owner->isVisible())
        owner = QApplication::activeWindow();
    DeviceMessageBox box(ToQtIcon(request.icon), ToQString(request.caption),
                         ToQString(request.text), owner);
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    // Texts from a language module are data: never rich text.
    box.setTextFormat(Qt::PlainText);
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        // The one answer there is: Enter and Escape both give it.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return request.buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                           : MessageAnswer::Ok;
    }
}

bool OpenWithDesktop(const ShellRequest& request) {
    const QString target = ToQString(request.target);
    if (request.kind == ShellRequest::Kind::OpenInBrowser) {
        // xdg-open drops the "#anchor" of a file:// address, so the address goes to
        // the default web browser itself.
        const QUrl url(target);
        const QString browser = qEnvironmentVariable("BROWSER");
        if (!browser.isEmpty() && QProcess::startDetached(browser, {url.toString()}))
            return true;
        if (QProcess::startDetached(QStringLiteral("x-www-browser"), {url.toString()}))
            return true;
        return QDesktopServices::openUrl(url);
    }
    const QUrl url = QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

} // namespace

void InstallDesktopHandlers() {
    SetMessageBoxHandler(ShowQtMessageBox);
    SetShellHandler(OpenWithDesktop);
}

} // namespace kvx
