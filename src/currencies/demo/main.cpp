// Shows one of the currency dialogs on the device screen with the English language
// module and definitions file of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_currencies_demo manual|update [--module <file>] [--screenshot <prefix> <w>x<h>...]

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
#include "platform/ui/DesktopHandlers.h"
#include "platform/ui/DeviceScreen.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/UiDriver.h"

#include <QApplication>
#include <QTemporaryDir>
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
    std::fprintf(stderr, "usage: kvx_currencies_demo manual|update [--module <file>] "
                         "[--screenshot <prefix> <w>x<h>...]\n");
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
    std::string module = "english.so";
    std::string prefix;
    std::vector<QSize> shots;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--module") && i + 1 < argc) {
            module = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--screenshot") || i + 1 >= argc)
            return Usage();
        prefix = argv[++i];
        QSize shot;
        while (i + 1 < argc && ParseSize(argv[i + 1], shot)) {
            shots.push_back(shot);
            ++i;
        }
    }

    const std::string programFolder = KVX_PROGRAM_DIR;
    if (auto loaded = kvx::LoadLanguageModuleFile(programFolder + "/" + module))
        kvx::Language().Adopt(std::move(loaded));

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

    kvx::DeviceScreen& screen = kvx::DeviceScreen::Instance();
    screen.ResizeScreen(shots.empty() ? kvx::DeviceScreen::kDefaultSize : shots.front());

    std::unique_ptr<kvx::Dialog> dialog;
    if (which == "manual")
        dialog =
            std::make_unique<kvx::CManualCurrenciesDlg>(catalogue[kvx::kCurrencyRubric], settings);
    else if (which == "update")
        dialog = std::make_unique<kvx::CCurrenciesUpdateDlg>(
            settings, notifications, [] { return false; }, kvx::RunningProgramFile());
    else
        return Usage();

    if (!shots.empty()) {
        kvx::SetModalHook([&](kvx::Dialog& shown) {
            // The pound, with its manual rate.
            if (auto* list = shown.controlAs<kvx::ListBox>(kvx::CManualCurrenciesDlg::kCodeList))
                for (int i = 0; i < list->entryCount(); ++i)
                    if (list->entryText(i) == u"GBP")
                        kvx::PickEntry(shown, kvx::CManualCurrenciesDlg::kCodeList, i);
            for (const QSize& shot : shots) {
                screen.ResizeScreen(shot);
                Pause(300);
                const QString file =
                    QString::fromStdString(prefix) +
                    QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
                if (!screen.grab().save(file))
                    std::fprintf(stderr, "kvx_currencies_demo: cannot write %s\n",
                                 qPrintable(file));
            }
            shown.EndDialog(kvx::kIdCancel);
        });
    }
    dialog->DoModal();
    return 0;
}
