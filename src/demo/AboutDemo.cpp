// Shows the about box on the device screen, with the English language module when
// it has been built. With --menu, the box gets a menu bar from the module (and with
// --popup, one of its popups is open). With --screenshot, the screen is drawn into
// PNG files at each of the given sizes instead, and the program ends.
//
//   kvx_about_demo [--module <file>] [--size <w>x<h>] [--menu <id> [--popup <index>]]
//                  [--screenshot <prefix> <w>x<h>...]

#include "demo/DemoSupport.h"
#include "demo/UiDriver.h"
#include "dialogs/CAboutDlg.h"
#include "language/CreateMenuBar.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>

constexpr const char* kProgram = "kvx_about_demo";
constexpr const char* kArguments = "[--menu <id> [--popup <index>]]";

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::DemoOptions options;
    int menu = -1;
    int popup = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--menu") && i + 1 < argc)
            menu = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--popup") && i + 1 < argc)
            popup = std::atoi(argv[++i]);
        else if (!kvx::ReadDemoOption(argc, argv, i, options))
            return kvx::ShowDemoUsage(kProgram, kArguments);
    }
    kvx::PrepareDemo(kProgram, options);

    kvx::CAboutDlg about;
    if (menu >= 0)
        kvx::CreateMenuBar(about, kvx::kMenuBarFromMenuResource, static_cast<uint16_t>(menu));
    kvx::ScreenshotNextDialog(kProgram, options, [popup](kvx::Dialog&) {
        if (popup >= 0)
            kvx::OpenMenuPopup(popup);
    });
    about.DoModal();
    return 0;
}
