// kvx-search-provider: the answers of the desktop's search, started by the
// session bus at the first search and ended after a while without one.

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "platform/Registry.h"
#include "search/DesktopActions.h"
#include "search/SearchService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kvx::kClipboardOwnerArgument) == 0)
        return kvx::RunClipboardOwner(argc, argv);

    QCoreApplication application(argc, argv);
    // Nobody sees a message box of a service: a damaged file just gives no answers.
    kvx::SetMessageBoxHandler([](const kvx::MessageRequest& request) {
        return request.buttons == kvx::MessageButtons::YesNo ? kvx::MessageAnswer::No
                                                             : kvx::MessageAnswer::Ok;
    });
    const std::filesystem::path programFolder = kvx::ProgramFolderOfRunningProgram();
    kvx::SearchSession session(programFolder, kvx::CurrentUserHiveFile());
    const QString self = QCoreApplication::applicationFilePath();
    const QString window = QString::fromStdString((programFolder / kvx::kProgramNameUtf8).string());
    kvx::SearchService service(
        session,
        {[self](const QString& text) { return kvx::CopyToClipboard(text, self); },
         [window](const QString& request) { return kvx::OpenWindowOnRequest(window, request); }});
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!service.Register(bus))
        return 1;
    return application.exec();
}
