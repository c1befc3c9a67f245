// Shows one of the currency dialogs on the device screen with the English language
// module and definitions file of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_currencies_demo manual|update [--module <file>] [--size <w>x<h>]
//                       [--screenshot <prefix> <w>x<h>...]

#include "catalogue/UnitCatalogue.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/CCurrenciesUpdateDlg.h"
#include "currencies/CManualCurrenciesDlg.h"
#include "currencies/CurrencyRates.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "demo/DemoSupport.h"
#include "demo/UiDriver.h"
#include "language/LanguageModule.h"
#include "platform/Registry.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"
#include "toolkit/ListBox.h"
#include "toolkit/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <string>

constexpr const char* kProgram = "kvx_currencies_demo";
constexpr const char* kArguments = "manual|update";

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string which;
    kvx::DemoOptions options;
    if (!kvx::ReadDemoCommandLine(argc, argv, which, options))
        return kvx::ShowDemoUsage(kProgram, kArguments);
    kvx::PrepareDemo(kProgram, options);

    const std::string programFolder = KVX_PROGRAM_DIR;

    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    kvx::Registry hive(root / "user.sqlite");
    kvx::SettingsStore settings(hive);
    settings.Write(kvx::stored::CurrencyRate(u"GBP"), u"-1.17");
    // As after an update of yesterday, which brought the ECB's rates of the day before.
    const int64_t downloaded = kvx::CurrentUnixTime() - 26 * 3600;
    kvx::WriteLastCurrencyUpdate(settings, downloaded);
    settings.Write(kvx::stored::RatesDate(),
                   kvx::ToU16String(QDateTime::fromSecsSinceEpoch(downloaded, QTimeZone::utc())
                                        .date()
                                        .addDays(-1)
                                        .toString(Qt::ISODate)));
    settings.Write(kvx::stored::RatesSource(), u"ECB");
    kvx::FileNotificationService notifications(root / "Notifications");
    kvx::AutomaticUpdate automaticUpdate(settings, notifications, kvx::RunningProgramFile());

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
            settings, automaticUpdate,
            []() -> kvx::RatesUpdateResult { return kvx::Failed(kvx::RatesUpdateFailure::Other); });
    else
        return kvx::ShowDemoUsage(kProgram, kArguments);

    kvx::ScreenshotNextDialog(kProgram, options, [](kvx::Dialog& shown) {
        // The pound, with its manual rate.
        if (auto* list = shown.ControlAs<kvx::ListBox>(kvx::CManualCurrenciesDlg::kCodeList))
            for (int i = 0; i < list->EntryCount(); ++i)
                if (list->EntryText(i) == u"GBP")
                    kvx::PickEntry(shown, kvx::CManualCurrenciesDlg::kCodeList, i);
    });
    dialog->DoModal();
    return 0;
}
