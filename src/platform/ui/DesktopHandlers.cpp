/*
 * Connects the program's platform-neutral message box and shell requests to Qt.
 * InstallDesktopHandlers registers ShowQtMessageBox and OpenWithDesktop with the platform layer.
 * After that, each message request is shown as a modal QMessageBox, and the button pressed is
 * mapped back to a MessageAnswer. Each shell request opens its target through a browser or through
 * the desktop's default handler.
 */
#include "platform/ui/DesktopHandlers.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/ui/DeviceScreen.h"
#include "platform/ui/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace kvx {

namespace {

// Error maps to Qt's Critical icon. None, and any value not listed, falls through to NoIcon.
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

MessageAnswer ShowQtMessageBox(const MessageRequest& request) {
    // Window-modal over the device screen when there is one, as the device shows
    // its boxes over the screen.
    QWidget* owner = DeviceScreen::existing();
    // The device screen is passed over when it does not exist yet or is hidden. The active window
    // then owns the box, and it may be null.
    if (!owner || !owner->isVisible())
        owner = QApplication::activeWindow();
    QMessageBox box(ToQtIcon(request.icon), ToQString(request.caption), ToQString(request.text),
                    QMessageBox::NoButton, owner);
    // Window modality is set only when there is an owner window for the box to block.
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    // Texts from a language module are data: never rich text.
    box.setTextFormat(Qt::PlainText);
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // exec() returns the standard button that closed the box. A box closed some other way can give
    // a value outside the four cases below.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    // Any other result counts as the harmless answer: Cancel for an OK/Cancel box, otherwise OK.
    // So a Yes/No box closed without a choice reports Ok, neither Yes nor No.
    default:
        return request.buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                           : MessageAnswer::Ok;
    }
}

// Returns whether some opener started. A browser request tries the program named by BROWSER, then
// x-www-browser, then the desktop's URL handler, and stops at the first that starts. Every other
// kind goes straight to the desktop handler.
bool OpenWithDesktop(const ShellRequest& request) {
    const QString target = ToQString(request.target);
    if (request.kind == ShellRequest::Kind::OpenInBrowser) {
        // xdg-open drops the "#anchor" of a file:// address, so the address goes to
        // the default web browser itself.
        const QUrl url(target);
        // An unset or empty BROWSER skips straight to x-www-browser.
        const QString browser = qEnvironmentVariable("BROWSER");
        // startDetached reports only that the process started. A browser that starts and then
        // fails to show the page still counts as success.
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

// Both handlers use Qt widgets or services, so this should run once a QApplication exists.
void InstallDesktopHandlers() {
    SetMessageBoxHandler(ShowQtMessageBox);
    SetShellHandler(OpenWithDesktop);
}

} // namespace kvx
