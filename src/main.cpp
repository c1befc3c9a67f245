#include "app/CDivaderarApp.h"
#include "app/WindowRequests.h"
#include "currencies/AutomaticUpdate.h"
#include "platform/ProgramInfo.h"
#include "toolkit/DesktopHandlers.h"

#include <QApplication>
#include <QCoreApplication>
#include <string_view>

int main(int argc, char** argv) {
    // The silent update run and the connection watcher have no window: they
    // must start without a display, so no QApplication is made for them.
    const std::u16string commandLine = kvx::CommandLineOf(argc, argv);
    if (kvx::IsConnectUpdateRun(commandLine)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QString::fromUtf8(kvx::kProgramNameUtf8));
        if (kvx::IsWatcherRun(commandLine))
            return kvx::RunWatcher(kvx::CDivaderarApp::RunSilentUpdate);
        kvx::CDivaderarApp divaderar(commandLine);
        divaderar.InitInstance();
        return divaderar.ExitStatus();
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kvx::kProgramNameUtf8));
    kvx::InstallDesktopHandlers();

    // QApplication has taken its own options out of argv by now.
    const std::u16string arguments = kvx::CommandLineOf(argc, argv);
    // A request goes to the window already running in the session, if any.
    if (const auto request = kvx::ConvertRequestOf(arguments);
        request && kvx::HandRequestToRunningWindow(QString::fromStdU16String(*request)))
        return 0;
    kvx::CDivaderarApp divaderar(arguments);
    divaderar.InitInstance();
    return divaderar.ExitStatus();
}
