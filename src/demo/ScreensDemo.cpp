// Shows one of the program's own screens on the device screen with the language
// modules and definitions files of the build, and settings in a temporary folder.
// With --screenshot, the screen is drawn into PNG files at each of the given sizes
// instead, and the program ends.
//
//   kvx_screens_demo picker|grid|find|history|convert|feet|favourite|height|weight|lists|
//                    currency-fresh|currency-stale|currency-built-in|currency-un|message
//                    [--module <file>]
//                    [--size <w>x<h>]
//                    [--screenshot <prefix> <w>x<h>...]
//
// picker   the language picker with every language of the build, the second one
//          selected
// grid     the rubric grid, with the tip of its third button shown as for a
//          mouse resting on it
// find     the rubric grid with its find field open on "me", or on the text of
//          the environment's KVX_DEMO_FIND
// history  the rubric grid with its find field opened empty: two favourite pairs,
//          then three recent conversions
// favourite
//          the length rubric converting 12 feet into metres, opened from the grid
//          with its pair marked as a favourite, the star beside the result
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
// currency-un
//          the same converting 100 Bangladeshi taka into US dollars, with the
//          UN's rate of the taka of the first of the month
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
#include "history/ConversionMemory.h"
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
constexpr const char* kArguments = "picker|grid|find|history|convert|feet|favourite|height|"
                                   "weight|lists|currency-fresh|currency-stale|"
                                   "currency-built-in|currency-un|message";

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

// A rate as an update stores it, with its own day and source.
void StoreRate(kvx::SettingsStore& settings, std::u16string_view code, std::u16string_view rate,
               const QDate& day, std::u16string_view source) {
    settings.Write(kvx::stored::CurrencyRate(code), rate);
    settings.Write(kvx::stored::RateDate(code), kvx::ToU16String(day.toString(Qt::ISODate)));
    settings.Write(kvx::stored::RateSource(code), source);
}

// Rates of the ECB as an update stores them, of the UTC day `daysAgo` days back.
void StoreEcbRates(kvx::SettingsStore& settings, int daysAgo) {
    const QDate day = QDateTime::currentDateTimeUtc().date().addDays(-daysAgo);
    StoreRate(settings, u"USD", u"0.8523", day, u"ECB");
    StoreRate(settings, u"GBP", u"1.1412", day, u"ECB");
    settings.Write(kvx::stored::RatesDate(), kvx::ToU16String(day.toString(Qt::ISODate)));
    settings.Write(kvx::stored::RatesSource(), u"ECB");
}

// The unit of a rubric by its symbol, or a currency by its code.
int UnitOf(const kvx::Rubric& rubric, std::u16string_view symbol) {
    if (const auto position = rubric.FindSymbol(symbol))
        return *position;
    for (int unit = 0; unit < rubric.UnitCount(); ++unit)
        if (rubric.UnitAt(unit).Extra() == symbol)
            return unit;
    return 0;
}

// What a user who converts the same few things remembers: feet to metres and
// cups to millilitres as favourites, and three conversions of the day.
void RememberSomeConversions(kvx::CRubricsDlg& grid) {
    const kvx::UnitCatalogue& catalogue = grid.Catalogue();
    kvx::ConversionMemory& memory = grid.Memory();
    const auto rubric = [&](std::u16string_view code) -> const kvx::Rubric& {
        return catalogue[kvx::FindRubricIndex(code).value_or(0)];
    };
    const auto favourite = [&](std::u16string_view code, std::u16string_view from,
                               std::u16string_view to) {
        const kvx::Rubric& units = rubric(code);
        if (!memory.IsFavourite(units, UnitOf(units, from), UnitOf(units, to)))
            memory.ToggleFavourite(units, UnitOf(units, from), UnitOf(units, to));
    };
    const auto record = [&](std::u16string_view code, std::u16string_view from,
                            std::u16string_view to, std::u16string entry, std::u16string result) {
        const kvx::Rubric& units = rubric(code);
        memory.Record(units, UnitOf(units, from), UnitOf(units, to), std::move(entry),
                      std::move(result), u"2026-12-13");
    };
    favourite(u"LEN", u"ft", u"m");
    favourite(u"VOL", u"cup", u"ml");
    record(u"MAS", u"kg", u"lb", u"72", u"158.73283");
    record(u"CNY", u"USD", u"EUR", u"100", u"85.23");
    record(u"TMP", u"°F", u"°C", u"72", u"22.222222");
}

// The ECB's rates of two days back and the UN's taka of the first of the month,
// crossed through the ECB's dollar at the UN's 122.465 taka per dollar.
void StoreUnRate(kvx::SettingsStore& settings) {
    StoreEcbRates(settings, 2);
    const QDate today = QDateTime::currentDateTimeUtc().date();
    StoreRate(settings, u"BDT", u"0.006959539460253949", QDate(today.year(), today.month(), 1),
              u"UN");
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
    } else if (which == "history") {
        kvx::CRubricsDlg grid(app);
        grid.BuildCatalogue();
        RememberSomeConversions(grid);
        kvx::ScreenshotNextDialog(kProgram, options, [&grid](kvx::Dialog&) { grid.OpenFind({}); });
        // Shown for a person or a screen reader, the field opens once the grid runs.
        if (options.shots.empty())
            QTimer::singleShot(0, &grid, [&grid] { grid.OpenFind({}); });
        grid.DoModal();
    } else if (which == "favourite") {
        kvx::CRubricsDlg grid(app);
        grid.BuildCatalogue();
        RememberSomeConversions(grid);
        const auto length = kvx::FindRubricIndex(u"LEN").value_or(0);
        const kvx::Rubric& units = grid.Catalogue()[length];
        kvx::ScreenshotNextDialog(kProgram, options);
        grid.OpenPresetConversion(length, {u"12", UnitOf(units, u"ft"), UnitOf(units, u"m")});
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
        else if (which == "currency-un")
            StoreUnRate(settings);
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
            const bool un = which == "currency-un";
            if (currency.Extra() == (un ? u"BDT" : u"USD"))
                settings.Write(kvx::stored::FromUnit(u"CNY"), currency.Name());
            else if (currency.Extra() == (un ? u"USD" : u"EUR"))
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
