// Shows one of the currency dialogs on the device screen with the English language
// module and definitions file of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_currencies_demo manual|update|update-partial [--module <file>]
//                       [--size <w>x<h>] [--screenshot <prefix> <w>x<h>...]
//
// update-partial  the update dialog after Update now, with the message of an
//                 update whose ECB feed answered, the IMF could not be reached and
//                 the UN's answer could not be read; drawn with the whole desktop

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
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

constexpr const char* kProgram = "kvx_currencies_demo";
constexpr const char* kArguments = "manual|update|update-partial";

namespace {

// The official sources as the demo serves them: the ECB's feed of a day, no
// connection to the IMF, a page instead of the UN's data.
kvx::Expected<std::filesystem::path, kvx::DownloadFailure>
ServePartialAnswers(const std::string& url, const std::filesystem::path& folder) {
    std::string body;
    if (url == "ecb")
        body = "<Envelope><Cube><Cube time='2026-12-11'><Cube currency='USD' rate='1.1708'/>"
               "<Cube currency='JPY' rate='182.41'/><Cube currency='GBP' rate='0.8759'/>"
               "</Cube></Cube></Envelope>";
    else if (url == "un")
        body = "<html><body>Service unavailable</body></html>";
    else
        return kvx::Failed(kvx::DownloadFailure::NoConnection);
    const std::filesystem::path cacheFile = folder / ("answer-" + url);
    std::ofstream(cacheFile, std::ios::binary) << body;
    return cacheFile;
}

// Each size: Update now, then the message it shows over the dialog.
void ShotsAfterUpdateNow(const kvx::DemoOptions& options) {
    kvx::SetModalHook([options](kvx::Dialog& dialog) {
        for (const QSize& shot : options.shots) {
            kvx::DeviceScreen::Instance().ResizeScreen(shot);
            const QString file = QString::fromStdString(options.prefix) +
                                 QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
            QTimer::singleShot(1500, [file] {
                const kvx::DeviceScreen& screen = kvx::DeviceScreen::Instance();
                const QRect window(screen.mapToGlobal(QPoint(0, 0)), screen.size());
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                    .save(file);
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            kvx::TapControl(dialog, kvx::CCurrenciesUpdateDlg::kUpdateNow);
        }
        dialog.EndDialog(kvx::kIdCancel);
    });
}

} // namespace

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
    else if (which == "update-partial")
        dialog = std::make_unique<
            kvx::CCurrenciesUpdateDlg>(settings, automaticUpdate, [&settings, root] {
            const kvx::RatesSource source{kvx::RatesSource::Kind::EcbDailyFeed, "ecb", "imf", "un"};
            return kvx::UpdateCurrencyRates(
                settings, source, kvx::CurrentUnixTime(),
                [root](const std::string& url) { return ServePartialAnswers(url, root); });
        });
    else
        return kvx::ShowDemoUsage(kProgram, kArguments);

    if (which == "update-partial" && !options.shots.empty()) {
        ShotsAfterUpdateNow(options);
        dialog->DoModal();
        return 0;
    }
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
