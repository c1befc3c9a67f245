#include "toolkit/WaitForWork.h"

#include "platform/Cancellation.h"
#include "platform/Download.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <optional>
#include <thread>

namespace kvx {

namespace {

// Drops the user's input for the whole application while it is installed; only
// Escape and a click on the cancel button get through, as the cancellation.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* cancelButton = nullptr, std::function<void()> cancel = {})
        : cancelButton_(cancelButton), cancel_(std::move(cancel)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (cancel_ && IsCancellation(target, event))
            cancel_();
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

private:
    bool IsCancellation(QObject* target, QEvent* event) const {
        if (event->type() == QEvent::KeyPress)
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (event->type() != QEvent::MouseButtonRelease || cancelButton_ == nullptr)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget != nullptr && (widget == cancelButton_ || cancelButton_->isAncestorOf(widget)))
            return true;
        // A click of the mouse reaches the window first, where it is dropped
        // before the button would see it: where it fell decides.
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        return cancelButton_->isVisible() &&
               cancelButton_->rect().contains(cancelButton_->mapFromGlobal(at).toPoint());
    }

    QWidget* cancelButton_;
    std::function<void()> cancel_;
};

bool OffTheApplicationsThread() {
    return QThread::currentThread() != QCoreApplication::instance()->thread();
}

} // namespace

void RunWhileWaiting(const std::function<void()>& work) {
    if (!QCoreApplication::instance() || OffTheApplicationsThread()) {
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

bool RunWhileWaiting(const std::function<void(std::stop_token)>& work, QWidget* cancelButton) {
    std::stop_source stop;
    const auto run = [&] {
        CancellationScope scope(stop.get_token());
        work(stop.get_token());
    };
    if (!QCoreApplication::instance() || OffTheApplicationsThread()) {
        run();
        return false;
    }
    QEventLoop loop;
    InputBlocker blocker(cancelButton, [&stop] { stop.request_stop(); });
    std::thread worker([&] {
        run();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return stop.stop_requested();
}

Expected<std::filesystem::path, DownloadFailure> DownloadWhileWaiting(const std::string& url) {
    std::optional<Expected<std::filesystem::path, DownloadFailure>> downloaded;
    RunWhileWaiting([&] { downloaded.emplace(DownloadToCacheFile(url)); });
    return std::move(*downloaded);
}

} // namespace kvx
