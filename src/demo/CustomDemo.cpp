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
#include "demo/DemoSupport.h"
#include "dialogs/CCheckVersionDlg.h"

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

constexpr const char* kProgram = "kvx_custom_demo";
constexpr const char* kArguments = "editor|version";

// The demonstration has no settings store: only the environment names a server.
std::optional<std::string> DemoServer() {
    const char* server = std::getenv("KVX_SERVER_URL");
    return server && *server ? std::optional<std::string>(server) : std::nullopt;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string which;
    kvx::DemoOptions options;
    if (!kvx::ReadDemoCommandLine(argc, argv, which, options))
        return kvx::ShowDemoUsage(kProgram, kArguments);
    kvx::PrepareDemo(kProgram, options);

    std::unique_ptr<kvx::Dialog> dialog;
    if (which == "editor")
        dialog = std::make_unique<kvx::CEditCustomUnitsDlg>();
    else if (which == "version")
        dialog = std::make_unique<kvx::CCheckVersionDlg>(kvx::VersionCheckUrl(DemoServer()));
    else
        return kvx::ShowDemoUsage(kProgram, kArguments);

    kvx::ScreenshotNextDialog(kProgram, options);
    dialog->DoModal();
    return 0;
}
