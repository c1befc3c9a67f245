#include "search/DesktopActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

namespace kvx {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool CopyToClipboard(const QString& text, const QString& ownerProgram) {
    if (IsSet("WAYLAND_DISPLAY")) {
        const QString wlCopy = QStandardPaths::findExecutable(QStringLiteral("wl-copy"));
        // wl-copy serves the selection from a process of its own and returns.
        if (!wlCopy.isEmpty() && QProcess::execute(wlCopy, {QStringLiteral("--"), text}) == 0)
            return true;
    }
    if (!IsSet("DISPLAY"))
        return false;
    return QProcess::startDetached(ownerProgram,
                                   {QString::fromUtf8(kClipboardOwnerArgument), text});
}

int RunClipboardOwner(int argc, char** argv) {
    // X11 (XWayland included) lets a program without a window own the clipboard.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(argv[2]));
    // Another program's copy ends the ownership, and this process with it.
    QObject::connect(clipboard, &QClipboard::dataChanged, &application, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return application.exec();
}

bool OpenWindowOnRequest(const QString& windowProgram, const QString& request) {
    return QProcess::startDetached(windowProgram, {QStringLiteral("--convert"), request});
}

} // namespace kvx
