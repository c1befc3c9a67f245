#pragma once

// One window per session: a start of the program with a request
// (`kvx-divaderar --convert "5 ft 3 in in cm"`) hands the request over the
// session bus to the window already running, which comes to the front and opens
// it. Without a bus, or without a running window, the start opens a window of its
// own.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr const char* kWindowServiceName = "org.tervaluna.KvxDivaderar";
inline constexpr const char* kWindowObjectPath = "/org/tervaluna/KvxDivaderar";
inline constexpr const char* kWindowInterface = "org.tervaluna.KvxDivaderar.Window";
inline constexpr std::u16string_view kConvertArgument = u"--convert";

// The request of a command line "--convert TEXT", or nothing.
std::optional<std::u16string> ConvertRequestOf(std::u16string_view commandLine);

// Hands the request to the window running in the session; false when there is
// none, or no session bus.
bool HandRequestToRunningWindow(const QString& request);

// The running window's end of the bus: it owns the session bus name while it
// lives and passes each request handed to it on.
class WindowRequests : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tervaluna.KvxDivaderar.Window")

public:
    explicit WindowRequests(std::function<void(const QString& request)> open);
    ~WindowRequests() override;

    // False without a session bus, or when another window holds the name.
    bool Listen();

public slots:
    void Convert(const QString& request);

private:
    std::function<void(const QString&)> open_;
    bool listening_ = false;
};

} // namespace kvx
