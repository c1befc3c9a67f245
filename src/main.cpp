#include "app/CDivaderarApp.h"
#include "platform/ProgramInfo.h"
#include "platform/ui/DesktopHandlers.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kvx::kProgramNameUtf8));
    kvx::InstallDesktopHandlers();

    // QApplication has taken its own options out of argv by now.
    kvx::CDivaderarApp divaderar(kvx::CommandLineOf(argc, argv));
    divaderar.InitInstance();
    return divaderar.exitStatus();
}
