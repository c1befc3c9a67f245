// Shows the custom units editor or the version check on the device screen with
// the English language module. With --screenshot, the screen is drawn into PNG
// files at each of the given sizes instead, and the program ends.
//
//   kvx_custom_demo editor|version [--module <file>] [--size <w>x<h>]
//                   [--screenshot <prefix> <w>x<h>...]
//
// The editor shows the custom units file of the documents folder; the version
// check asks the server that KVX_SERVER_URL names.

#include "custom/CEditCustomUnitsDlg.h"
#include "dialogs/CCheckVersionDlg.h"
#include "platform/ui/DemoSupport.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kvx_custom_demo editor|version %s\n", kvx::kDemoOptionsUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return Usage();
    const std::string which = argv[1];
    kvx::DemoOptions options;
    for (int i = 2; i < argc; ++i)
        if (!kvx::ReadDemoOption(argc, argv, i, options))
            return Usage();
    kvx::PrepareDemo("kvx_custom_demo", options);

    std::unique_ptr<kvx::Dialog> dialog;
    if (which == "editor")
        dialog = std::make_unique<kvx::CEditCustomUnitsDlg>();
    else if (which == "version")
        dialog = std::make_unique<kvx::CCheckVersionDlg>();
    else
        return Usage();

    kvx::ScreenshotNextDialog("kvx_custom_demo", options);
    dialog->DoModal();
    return 0;
}
