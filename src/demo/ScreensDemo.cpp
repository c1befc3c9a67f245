// Shows one of the program's own screens on the device screen with the language
// modules and definitions files of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_screens_demo picker|grid|find|convert|feet|height|weight|lists|currency-fresh|
//                    currency-stale|currency-built-in|message [--module <file>]
//                    [--size <w>x<h>]
//                    [--screenshot <prefix> <w>x<h>...]
//
// picker   the language picker with every language of the build, the second one
//          selected
// grid     the rubric grid, with the tip of its third button shown as for a
//          mouse resting on it
// find     the rubric grid with its find field open on "me", or on the text of
//          the environment's KVX_DEMO_FIND
// convert  the length rubric converting −1e45 / 7 metres in fixed notation with
//          precision 10, a result wider than its control
// feet     the length rubric converting 12 feet into metres, as the metainfo's
//          screenshot shows an everyday conversion
// height, weight
//          170 centimetres into feet and 72 kilograms into stones, with the
//          result in parts beneath
// currency-fresh, currency-stale, currency-built-in
//          the currencies converting 100 US dollars into euros, opened from the
//          grid, with rates of the ECB two days old, nine days old, or never
//          updated
// lists    the same with its source unit list open, or the open list of the
//          rubric that the environment's KVX_DEMO_RUBRIC names ("TMP"); drawn
//          with the whole desktop, since the open list is a window of its own
// message  a message box over the about box; drawn with the whole desktop, since
//          the box is a window of its own

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "catalogue/UnitCatalogue.h"
#include "conversion/CConvertDlg.h"
#include "demo/DemoSupport.h"
#include "demo/UiDriver.h"
#include "dialogs/CAboutDlg.h"
#include "language/CLangueDlg.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"
#include "toolkit/DropDownList.h"
#include "toolkit/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kProgram = "kvx_screens_demo";
constexpr const char* kArguments = "picker|grid|find|convert|feet|height|weight|lists|"
                                   "currency-fresh|currency-stale|currency-built-in|message";

// The conversions shown by name: the rubric, the units by their symbols (so that
// each language stores its own names), the entry.
struct ConversionShown {
    std::string_view which;
    std::u16string_view rubric, from, to, entry;
};
constexpr ConversionShown kConversionsShown[] = {
    {"convert", u"LEN", u"m", u"m", u"-1e45/7"}, {"feet", u"LEN", u"ft", u"m", u"12"},
    {"lists", u"LEN", u"ft", u"m", u"12"},       {"height", u"LEN", u"cm", u"ft", u"170"},
    {"weight", u"MAS", u"kg", u"st", u"72"},
};

const ConversionShown* FindConversionShown(std::string_view which) {
    for (const ConversionShown& shown : kConversionsShown)
        if (shown.which == which)
            return &shown;
    return nullptr;
}

// Rates of the ECB as an update stores them, of the UTC day `daysAgo` days back.
void StoreEcbRates(kvx::SettingsStore& settings, int daysAgo) {
    const std::u16string day = kvx::ToU16String(
        QDateTime::currentDateTimeUtc().date().addDays(-daysAgo).toString(Qt::ISODate));
    for (const auto& [code, rate] : {std::pair{u"USD", u"0.8523"}, std::pair{u"GBP", u"1.1412"}}) {
        settings.Write(kvx::stored::CurrencyRate(code), rate);
        settings.Write(kvx::stored::RateDate(code), day);
        settings.Write(kvx::stored::RateSource(code), u"ECB");
    }
    settings.Write(kvx::stored::RatesDate(), day);
    settings.Write(kvx::stored::RatesSource(), u"ECB");
}

// The tip of a mouse resting on the button, shown at once.
void ShowRestingTip(kvx::CToolTipBitmapButton& button) {
    kvx::OwnerDrawButton* widget = button.Button();
    if (!widget)
        return;
    button.ToolTip().Hide();
    const QPointF point(widget->width() * 0.6, widget->height() * 0.5);
    QEnterEvent enter(point, widget->mapTo(widget->window(), point), widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &enter);
    button.ToolTip().OnTimer(kvx::CPPCToolTips::kTimerId);
}

void Pause(int milliseconds) {
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

// The part of the desktop where the device window is, with the windows of its
// own (a message box, an open list) that lie over it.
void SaveDesktopShot(const QString& file) {
    const kvx::DeviceScreen& screen = kvx::DeviceScreen::Instance();
    const QRect window(screen.mapToGlobal(QPoint(0, 0)), screen.size());
    if (!QGuiApplication::primaryScreen()
             ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
             .save(file))
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, qPrintable(file));
}

QString ShotFile(const kvx::DemoOptions& options, QSize shot) {
    return QString::fromStdString(options.prefix) +
           QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
}

// Each size: the message box over the dialog, drawn with the whole desktop.
void ShotsOfAMessageBox(const kvx::DemoOptions& options) {
    kvx::SetModalHook([options](kvx::Dialog& dialog) {
        for (const QSize& shot : options.shots) {
            kvx::DeviceScreen::Instance().ResizeScreen(shot);
            const QString file = ShotFile(options, shot);
            QTimer::singleShot(500, [file] {
                SaveDesktopShot(file);
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            kvx::ShowMessageBox({u"The rates could not be downloaded from the server. Check the "
                                 u"connection of the computer to the internet and try again "
                                 u"later, or enter the rates by hand.",
                                 std::u16string(kvx::kProgramName), kvx::MessageIcon::Warning,
                                 kvx::MessageButtons::Ok});
            Pause(100);
        }
        dialog.EndDialog(kvx::kIdCancel);
    });
}

// Each size: the conversion screen with its source unit list open.
void ShotsOfAnOpenList(const kvx::DemoOptions& options) {
    kvx::SetModalHook([options](kvx::Dialog& dialog) {
        auto* list = dialog.ControlAs<kvx::DropDownList>(kvx::CConvertDlg::kFromList);
        kvx::TypeText(dialog, kvx::CConvertDlg::kEntry, u"12");
        for (const QSize& shot : options.shots) {
            kvx::DeviceScreen::Instance().ResizeScreen(shot);
            Pause(300);
            if (list)
                list->showPopup();
            Pause(500);
            SaveDesktopShot(ShotFile(options, shot));
            if (list)
                list->hidePopup();
        }
        dialog.EndDialog(kvx::kIdCancel);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kvx::kProgramNameUtf8));
    std::string which;
    kvx::DemoOptions options;
    if (!kvx::ReadDemoCommandLine(argc, argv, which, options))
        return kvx::ShowDemoUsage(kProgram, kArguments);
    kvx::PrepareDemo(kProgram, options);

    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const std::filesystem::path programFolder = std::string(KVX_PROGRAM_DIR) + "/";
    kvx::CDivaderarApp app(
        u"", kvx::StartupPaths{programFolder, root / "user.sqlite", root / "local-machine.sqlite"});

    if (which == "picker") {
        kvx::CLangueDlg picker(app.Settings(), programFolder);
        kvx::ScreenshotNextDialog(kProgram, options, [](kvx::Dialog& shown) {
            kvx::TapControl(shown, kvx::CLangueDlg::kFirstSlot + 1);
        });
        picker.DoModal();
    } else if (which == "grid") {
        kvx::CRubricsDlg grid(app);
        kvx::ScreenshotNextDialog(kProgram, options,
                                  [&grid](kvx::Dialog&) { ShowRestingTip(grid.RubricButton(2)); });
        grid.DoModal();
    } else if (which == "find") {
        kvx::CRubricsDlg grid(app);
        QString typed = QStringLiteral("me");
        if (const char* text = std::getenv("KVX_DEMO_FIND"))
            typed = QString::fromUtf8(text);
        kvx::ScreenshotNextDialog(kProgram, options,
                                  [&grid, typed](kvx::Dialog&) { grid.OpenFind(typed); });
        grid.DoModal();
    } else if (const ConversionShown* conversion = FindConversionShown(which)) {
        // "lists" shows the open list of the rubric that the environment names.
        const char* asked = std::getenv("KVX_DEMO_RUBRIC");
        const std::u16string rubric =
            which == "lists" && asked ? kvx::FromUtf8(asked) : std::u16string(conversion->rubric);
        kvx::SettingsStore& settings = app.Settings();
        kvx::CRubricsDlg grid(app);
        grid.BuildCatalogue();
        const auto index = kvx::FindRubricIndex(rubric);
        if (!index)
            return kvx::ShowDemoUsage(kProgram, kArguments);
        const kvx::Rubric& shown = grid.Catalogue()[*kvx::FindRubricIndex(conversion->rubric)];
        const auto nameOf = [&shown](std::u16string_view symbol) {
            const auto position = shown.FindSymbol(symbol);
            return position ? std::u16string(shown.UnitAt(*position).Name()) : std::u16string();
        };
        settings.Write(kvx::stored::FromUnit(conversion->rubric), nameOf(conversion->from));
        settings.Write(kvx::stored::ToUnit(conversion->rubric), nameOf(conversion->to));
        if (which == "convert") {
            settings.Write(kvx::stored::Notation(conversion->rubric), 2);
            settings.Write(kvx::stored::Precision(conversion->rubric), 10);
        }
        kvx::CConvertDlg convert(grid.Catalogue()[*index], settings);
        const std::u16string entry(conversion->entry);
        if (which == "lists" && !options.shots.empty())
            ShotsOfAnOpenList(options);
        else
            kvx::ScreenshotNextDialog(kProgram, options, [entry](kvx::Dialog& screen) {
                if (screen.ControlText(kvx::CConvertDlg::kEntry).value_or(u"").empty())
                    kvx::TypeText(screen, kvx::CConvertDlg::kEntry, entry);
            });
        convert.DoModal();
    } else if (which.starts_with("currency-")) {
        kvx::SettingsStore& settings = app.Settings();
        if (which == "currency-fresh")
            StoreEcbRates(settings, 2);
        else if (which == "currency-stale")
            StoreEcbRates(settings, 9);
        else if (which != "currency-built-in")
            return kvx::ShowDemoUsage(kProgram, kArguments);
        kvx::CRubricsDlg grid(app);
        // The grid opens the screen, as a tap on its picture does, so that the
        // screen has the grid's rates line.
        kvx::ScreenshotNextDialog(kProgram, options, [](kvx::Dialog& shown) {
            if (shown.ControlText(kvx::CConvertDlg::kEntry).value_or(u"").empty())
                kvx::TypeText(shown, kvx::CConvertDlg::kEntry, u"100");
        });
        grid.BuildCatalogue();
        // The units by their names in the language shown.
        const kvx::Rubric& currencies = grid.Catalogue()[kvx::kCurrencyRubric];
        for (int unit = 0; unit < currencies.UnitCount(); ++unit) {
            const kvx::UnitDef& currency = currencies.UnitAt(unit);
            if (currency.Extra() == u"USD")
                settings.Write(kvx::stored::FromUnit(u"CNY"), currency.Name());
            else if (currency.Extra() == u"EUR")
                settings.Write(kvx::stored::ToUnit(u"CNY"), currency.Name());
        }
        QCoreApplication::processEvents(); // the rates, which the grid applies after a build
        grid.SendCommand(kvx::CRubricsDlg::kFirstRubricCommand + kvx::kCurrencyRubric);
    } else if (which == "message") {
        kvx::CAboutDlg about;
        if (!options.shots.empty())
            ShotsOfAMessageBox(options);
        about.DoModal();
    } else {
        return kvx::ShowDemoUsage(kProgram, kArguments);
    }
    return 0;
}
