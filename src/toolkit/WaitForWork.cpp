#include "toolkit/WaitForWork.h"

#include "platform/Download.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <thread>

namespace kvx {

namespace {

// Drops the user's input for the whole application while it is installed.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close: // the window's close button would cancel the dialogs below
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void RunWhileWaiting(const std::function<void()>& work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QEventLoop loop;
    InputBlocker blocker;
    // The quit is posted to the loop's thread: when the work ends before the
    // loop starts, the loop still finds it waiting and ends at once.
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

bool DownloadWhileWaiting(const std::string& url, std::filesystem::path& cacheFile) {
    bool downloaded = false;
    std::filesystem::path file;
    RunWhileWaiting([&] { downloaded = DownloadToCacheFile(url, file); });
    if (downloaded)
        cacheFile = file;
    return downloaded;
}

} // namespace kvx
