// Shows the about box on the device screen, with the English language module when
// it has been built. With --menu, the box gets a menu bar from the module (and with
// --popup, one of its popups is open). With --screenshot, the screen is drawn into
// PNG files at each of the given sizes instead, and the program ends.
//
//   kvx_about_demo [--module <file>] [--size <w>x<h>] [--menu <id> [--popup <index>]]
//                  [--screenshot <prefix> <w>x<h>...]

#include "dialogs/CAboutDlg.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "platform/ui/DesktopHandlers.h"
#include "platform/ui/DeviceScreen.h"
#include "platform/ui/UiDriver.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ParseSize(const char* text, QSize& size) {
    int width = 0;
    int height = 0;
    if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 1 || height < 1)
        return false;
    size = QSize(width, height);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: kvx_about_demo [--module <file>] [--size <w>x<h>] "
                         "[--menu <id> [--popup <index>]] [--screenshot <prefix> <w>x<h>...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::InstallDesktopHandlers();

    std::string module = KVX_DEFAULT_MODULE;
    QSize size = kvx::DeviceScreen::kDefaultSize;
    std::string prefix;
    std::vector<QSize> shots;
    int menu = -1;
    int popup = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--module") && i + 1 < argc) {
            module = argv[++i];
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!ParseSize(argv[++i], size))
                return Usage();
        } else if (!std::strcmp(argv[i], "--menu") && i + 1 < argc) {
            menu = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--popup") && i + 1 < argc) {
            popup = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            prefix = argv[++i];
            QSize shot;
            while (i + 1 < argc && ParseSize(argv[i + 1], shot)) {
                shots.push_back(shot);
                ++i;
            }
        } else {
            return Usage();
        }
    }

    if (auto loaded = kvx::LoadLanguageModuleFile(module))
        kvx::Language().Adopt(std::move(loaded));
    else
        std::fprintf(stderr, "kvx_about_demo: no language module at %s; showing text ids\n",
                     module.c_str());

    kvx::DeviceScreen& screen = kvx::DeviceScreen::Instance();
    screen.ResizeScreen(shots.empty() ? size : shots.front());

    kvx::CAboutDlg about;
    if (menu >= 0)
        kvx::CreateMenuBar(about, kvx::kMenuBarFromMenuResource, static_cast<uint16_t>(menu));
    if (!shots.empty()) {
        kvx::SetModalHook([&](kvx::Dialog& dialog) {
            for (const QSize& shot : shots) {
                screen.ResizeScreen(shot);
                if (popup >= 0)
                    kvx::OpenMenuPopup(popup);
                // Let the window system catch up with the new size before drawing.
                QTimer pause;
                pause.setSingleShot(true);
                QEventLoop wait;
                QObject::connect(&pause, &QTimer::timeout, &wait, &QEventLoop::quit);
                pause.start(300);
                wait.exec();
                const QString file =
                    QString::fromStdString(prefix) +
                    QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
                if (!screen.grab().save(file))
                    std::fprintf(stderr, "kvx_about_demo: cannot write %s\n", qPrintable(file));
            }
            dialog.EndDialog(kvx::kIdCancel);
        });
    }
    about.DoModal();
    return 0;
}
