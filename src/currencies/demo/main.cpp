// Shows one of the currency dialogs on the device screen with the English language
// module and definitions file of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_currencies_demo manual|update [--module <file>] [--size <w>x<h>]
//                       [--screenshot <prefix> <w>x<h>...]

#include "app/CatalogueBuilder.h"
#include "app/SettingsStore.h"
#include "catalogue/UnitCatalogue.h"
#include "currencies/AutoUpdate.h"
#include "currencies/CCurrenciesUpdateDlg.h"
#include "currencies/CManualCurrenciesDlg.h"
#include "currencies/CurrencyRates.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "platform/ui/DemoSupport.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/UiDriver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kvx_currencies_demo manual|update %s\n", kvx::kDemoOptionsUsage);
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
    kvx::PrepareDemo("kvx_currencies_demo", options);

    const std::string programFolder = KVX_PROGRAM_DIR;

    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    kvx::Registry hive(root / "user.sqlite");
    kvx::SettingsStore settings(hive);
    settings.WriteString(kvx::kCurrenciesSection, u"GBP", u"-1.17");
    kvx::WriteLastCurrencyUpdate(settings, kvx::CurrentUnixTime() - 26 * 3600);
    kvx::FileNotificationService notifications(root / "Notifications");

    kvx::UnitCatalogue catalogue;
    kvx::BuildCatalogue(catalogue,
                        {[](uint16_t id) { return kvx::Language().GetText(id); },
                         programFolder + "/", std::nullopt},
                        settings);

    std::unique_ptr<kvx::Dialog> dialog;
    if (which == "manual")
        dialog =
            std::make_unique<kvx::CManualCurrenciesDlg>(catalogue[kvx::kCurrencyRubric], settings);
    else if (which == "update")
        dialog = std::make_unique<kvx::CCurrenciesUpdateDlg>(
            settings, notifications, [] { return false; }, kvx::RunningProgramFile());
    else
        return Usage();

    kvx::ScreenshotNextDialog("kvx_currencies_demo", options, [](kvx::Dialog& shown) {
        // The pound, with its manual rate.
        if (auto* list = shown.controlAs<kvx::ListBox>(kvx::CManualCurrenciesDlg::kCodeList))
            for (int i = 0; i < list->entryCount(); ++i)
                if (list->entryText(i) == u"GBP")
                    kvx::PickEntry(shown, kvx::CManualCurrenciesDlg::kCodeList, i);
    });
    dialog->DoModal();
    return 0;
}
