// Shows the custom units editor or the version check on the device screen with
// the English language module. With --screenshot, the screen is drawn into PNG
// files at each of the given sizes instead, and the program ends.
//
//   kvx_custom_demo editor|version [--screenshot <prefix> <w>x<h>...]
//
// The editor shows the custom units file of the documents folder; the version
// check asks the server that KVX_SERVER_URL names.

#include "custom/CEditCustomUnitsDlg.h"
#include "dialogs/CCheckVersionDlg.h"
#include "language/LanguageModule.h"
#include "platform/ui/DesktopHandlers.h"
#include "platform/ui/DeviceScreen.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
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
    std::fprintf(stderr,
                 "usage: kvx_custom_demo editor|version [--screenshot <prefix> <w>x<h>...]\n");
    return 2;
}

void Pause(int milliseconds) {
    QTimer pause;
    pause.setSingleShot(true);
    QEventLoop wait;
    QObject::connect(&pause, &QTimer::timeout, &wait, &QEventLoop::quit);
    pause.start(milliseconds);
    wait.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::InstallDesktopHandlers();
    if (argc < 2)
        return Usage();
    const std::string which = argv[1];
    std::string prefix;
    std::vector<QSize> shots;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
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
    if (auto loaded = kvx::LoadLanguageModuleFile(KVX_DEFAULT_MODULE))
        kvx::Language().Adopt(std::move(loaded));

    kvx::DeviceScreen& screen = kvx::DeviceScreen::Instance();
    screen.ResizeScreen(shots.empty() ? kvx::DeviceScreen::kDefaultSize : shots.front());

    std::unique_ptr<kvx::Dialog> dialog;
    if (which == "editor")
        dialog = std::make_unique<kvx::CEditCustomUnitsDlg>();
    else if (which == "version")
        dialog = std::make_unique<kvx::CCheckVersionDlg>();
    else
        return Usage();

    if (!shots.empty()) {
        kvx::SetModalHook([&](kvx::Dialog& shown) {
            for (const QSize& shot : shots) {
                screen.ResizeScreen(shot);
                Pause(300);
                const QString file =
                    QString::fromStdString(prefix) +
                    QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
                if (!screen.grab().save(file))
                    std::fprintf(stderr, "kvx_custom_demo: cannot write %s\n", qPrintable(file));
            }
            shown.EndDialog(kvx::kIdCancel);
        });
    }
    dialog->DoModal();
    return 0;
}
