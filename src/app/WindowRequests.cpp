#include "app/WindowRequests.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <utility>

namespace kvx {

namespace {

// A window that does not answer within this time is taken for hung: the start
// opens a window of its own instead of waiting.
constexpr int kHandOverTimeoutMs = 2000;

} // namespace

std::optional<std::u16string> ConvertRequestOf(std::u16string_view commandLine) {
    if (!commandLine.starts_with(kConvertArgument))
        return std::nullopt;
    std::u16string_view rest = commandLine.substr(kConvertArgument.size());
    if (!rest.empty() && rest.front() != u' ' && rest.front() != u'=')
        return std::nullopt;
    if (!rest.empty())
        rest.remove_prefix(1);
    return std::u16string(rest);
}

bool HandRequestToRunningWindow(const QString& request) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString service = QString::fromUtf8(kWindowServiceName);
    // Asking for the name first spares a start that the bus would try to activate.
    if (!bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QString::fromUtf8(kWindowObjectPath), QString::fromUtf8(kWindowInterface),
        QStringLiteral("Convert"));
    call << request;
    return bus.call(call, QDBus::Block, kHandOverTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

WindowRequests::WindowRequests(std::function<void(const QString&)> open) : open_(std::move(open)) {}

WindowRequests::~WindowRequests() {
    if (!listening_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromUtf8(kWindowServiceName));
    bus.unregisterObject(QString::fromUtf8(kWindowObjectPath));
}

bool WindowRequests::Listen() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QString::fromUtf8(kWindowObjectPath), this,
                            QDBusConnection::ExportAllSlots))
        return false;
    if (!bus.registerService(QString::fromUtf8(kWindowServiceName))) {
        bus.unregisterObject(QString::fromUtf8(kWindowObjectPath));
        return false;
    }
    listening_ = true;
    return true;
}

void WindowRequests::Convert(const QString& request) {
    // The caller waits for the reply: it goes before a conversion screen opens
    // and runs until the user closes it.
    QTimer::singleShot(0, this, [this, request] { open_(request); });
}

} // namespace kvx
