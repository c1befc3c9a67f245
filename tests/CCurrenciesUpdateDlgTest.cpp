/*
 * Tests the currency-update dialog and the text helpers behind it with gtest, on a simulated 480
 * by 640 screen in the English module. The fixture builds a temporary settings store, a
 * file-backed notification service and the automatic-update object. It hands the dialog an
 * injectable update function that counts calls, records whether the wait cursor showed, and writes
 * the update time on success. Each dialog test scripts its actions inside the modal loop with
 * ModalScript and scripts message-box answers beforehand, then checks the stored settings,
 * registrations and shown boxes once the loop ends. Later tests swap in the real rate download
 * against a local one-shot server to cover slow, failing, partial and cancelled updates.
 */
#include "currencies/CCurrenciesUpdateDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/ConnectionWatcher.h"
#include "currencies/CurrencyRates.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/CheckBox.h"
#include "toolkit/Cursors.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/QtText.h"
#include "toolkit/WaitForWork.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace kvx {
namespace {

using Dlg = CCurrenciesUpdateDlg;

// The program path given to AutomaticUpdate, with spaces in it. The notification registration and
// the autostart entry written on OK are compared against it.
constexpr std::u16string_view kProgram = u"/opt/KVX Divaderar/KVX Divaderar";

// Only the first %D% and the first %T% are replaced, as the third case shows by keeping its second
// pair. The time drops its seconds, so 14:05:59 shows as 14:05. Each locale picks its own date
// form, the C locale included. A pattern without markers, or an empty one, comes back unchanged.
TEST(LastUpdateTextTest, ReplacesTheFirstOfEachMarkerByTheLocalesDateAndTime) {
    const QDateTime local(QDate(2026, 3, 7), QTime(14, 5, 59));
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        std::u16string_view pattern;
        const QLocale& locale;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"Last update: %D% at %T%", british, u"Last update: 07/03/2026 at 14:05"},
        {u"Letzte Aktualisierung: %D%, %T%", german, u"Letzte Aktualisierung: 07.03.26, 14:05"},
        {u"%T% %D% %T% %D%", british, u"14:05 07/03/2026 %T% %D%"},
        {u"%D% %T%", QLocale::c(), u"7 Mar 2026 14:05"},
        {u"no markers", british, u"no markers"},
        {u"", british, u""},
    };
    // The pattern is streamed as UTF-8 so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(FormatLastUpdateText(local, c.pattern, c.locale), c.expected)
            << ToUtf8(c.pattern);
    // A twelve-hour clock keeps its day half and loses its seconds.
    const std::u16string american =
        FormatLastUpdateText(local, u"%T%", QLocale(QLocale::English, QLocale::UnitedStates));
    // On a twelve-hour clock 14:05 becomes 2:05 with PM at the end, and 59, the dropped seconds,
    // must appear nowhere in the text.
    EXPECT_TRUE(american.starts_with(u"2:05")) << ToUtf8(american);
    EXPECT_TRUE(american.ends_with(u"PM")) << ToUtf8(american);
    EXPECT_EQ(american.find(u"59"), std::u16string::npos) << ToUtf8(american);
}

// %D% is the rates' day and %E% the download day, both in the given day format. %T% is the
// download time in the time format, so 06:32:41 gives 06:32, and %S% is the source as passed. Only
// the first %S% is replaced, as the last case shows.
TEST(RatesStampTextTest, SaysTheDayAndSourceOfTheRatesInTheLanguagesDateFormat) {
    const QDate ratesDay(2026, 12, 11);
    const QDateTime downloaded(QDate(2026, 12, 13), QTime(6, 32, 41));
    struct Case {
        std::u16string_view pattern;
        // Held by value here, unlike the locale reference in the other test, since each case
        // builds its locale in place.
        QLocale locale;
        const char* dayFormat;
        std::u16string_view source;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"Rates of %D% (%S%), downloaded %E% at %T%", QLocale(QLocale::English), "d MMM yyyy",
         u"European Central Bank",
         u"Rates of 11 Dec 2026 (European Central Bank), downloaded 13 Dec 2026 at 06:32"},
        {u"Taux du %D% (%S%), téléchargés le %E% à %T%", QLocale(QLocale::French), "d MMM yyyy",
         u"rates.example.com",
         u"Taux du 11 déc. 2026 (rates.example.com), téléchargés le 13 déc. 2026 à 06:32"},
        {u"Kurse vom %D% (%S%), heruntergeladen am %E% um %T%", QLocale(QLocale::German),
         "d. MMM yyyy", u"Europäische Zentralbank",
         u"Kurse vom 11. Dez. 2026 (Europäische Zentralbank), heruntergeladen am 13. Dez. 2026 um "
         u"06:32"},
        {u"%S% %S%", QLocale(QLocale::English), "d MMM yyyy", u"ECB", u"ECB %S%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRatesStampText(c.pattern, ratesDay, c.source, downloaded, c.locale,
                                       QString::fromLatin1(c.dayFormat), QStringLiteral("HH:mm")),
                  c.expected)
            << ToUtf8(c.pattern);
}

// Members are built in declaration order, and each one is constructed from those declared before
// it. The store uses the hive, the hive uses the temporary folder, and the automatic update uses
// the store and the notification service, so reordering them would hand a constructor an unbuilt
// object.
class CurrenciesUpdateDlgTest : public ::testing::Test {
protected:
    // Each test starts in the English module on a portrait screen, so texts compare against the
    // English language table and the dialog begins on its portrait template.
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
    }

    // Runs the dialog with the action inside its loop; a dialog the action left
    // open is cancelled. Returns the dialog's result.
    int Run(const std::function<void(Dlg&)>& act) {
        // Built anew on every call, so each Run reads the settings as they stand then, and the
        // update function is whatever update_ holds at that moment.
        Dlg dialog(settings_, automaticUpdate_, update_);
        ModalScript script;
        // The single scripted step runs once the dialog's modal loop is going. An action that does
        // not close the dialog leaves it to be cancelled, as the comment above says.
        script.Then([&](Dialog&) { act(dialog); });
        const int result = dialog.DoModal();
        EXPECT_EQ(script.Unscripted(), 0);
        return result;
    }
    static std::u16string Text(Dlg& dialog, int id) { return dialog.ControlText(id).value(); }
    static bool Checked(Dlg& dialog) {
        return dialog.ControlAs<CheckBox>(Dlg::kAutoUpdateBox)->isChecked();
    }
    // Number of registrations the notification service currently lists.
    size_t Registrations() { return notifications_.ListHandles().value().size(); }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.sqlite"};
    SettingsStore settings_{hive_};
    FileNotificationService notifications_{folder_ / "Notifications"};
    AutomaticUpdate automaticUpdate_{settings_, notifications_, std::u16string(kProgram)};
    // How many times the fixture's update function ran.
    int updates_ = 0;
    // Lets a test choose the outcome of the next update while the dialog is open.
    bool updateSucceeds_ = true;
    // Records whether the wait cursor was already showing when the update began, which tells
    // whether the dialog set it before calling.
    bool waitCursorDuringUpdate_ = false;
    // On failure it returns the generic failure and writes nothing. On success it stores the
    // current time as the last update, so the dialog has a new time to show.
    std::function<RatesUpdateResult()> update_ = [this]() -> RatesUpdateResult {
        ++updates_;
        waitCursorDuringUpdate_ = IsWaitCursorShown();
        if (!updateSucceeds_)
            return Failed(RatesUpdateFailure::Other);
        WriteLastCurrencyUpdate(settings_, CurrentUnixTime());
        return Succeeded();
    };
};

// The label comparison undoes the line breaks the dialog inserted. The loop then resizes the
// screen while the dialog is open and checks that the template follows each shape, portrait,
// landscape and square, and that the last-update and explanation texts survive each switch.
TEST_F(CurrenciesUpdateDlgTest, FirstOpeningSaysNoUpdateYetInEveryShape) {
    Run([&](Dlg& dialog) {
        EXPECT_EQ(ToU16String(DeviceScreen::Instance().TitleText()), Language().GetText(350));
        EXPECT_EQ(Text(dialog, Dlg::kUpdateNow), Language().GetText(352));
        // The box's label is broken into lines where it needs more room.
        std::u16string label = Text(dialog, Dlg::kAutoUpdateBox);
        std::replace(label.begin(), label.end(), u'\n', u' ');
        EXPECT_EQ(label, Language().GetText(353));
        EXPECT_FALSE(Checked(dialog));
        EXPECT_TRUE(dialog.PurgeButton().HasNormalImage());
        const std::pair<QSize, uint16_t> shapes[] = {{{480, 640}, Dlg::kPortraitTemplate},
                                                     {{640, 480}, Dlg::kLandscapeTemplate},
                                                     {{480, 480}, Dlg::kSquareTemplate}};
        for (const auto& [screen, templateId] : shapes) {
            ResizeScreen(screen.width(), screen.height());
            EXPECT_EQ(dialog.TemplateId(), templateId);
            EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009));
            EXPECT_EQ(Text(dialog, Dlg::kExplanation), Language().GetText(351));
        }
    });
}

TEST_F(CurrenciesUpdateDlgTest, AStoredTimeIsShownAndAMalformedOneCountsAsNone) {
    // 1'700'000'000 is a plain count of seconds since the epoch. The dialog must show exactly what
    // FormatLastUpdateText makes of it.
    WriteLastCurrencyUpdate(settings_, 1'700'000'000);
    Run([&](Dlg& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), FormatLastUpdateText(1'700'000'000).value());
        EXPECT_TRUE(Text(dialog, Dlg::kLastUpdate).starts_with(u"Last update: "));
    });
    // Too short, or beyond any calendar.
    settings_.WriteBinary(stored::kSettings, stored::kLastCurrencyUpdate, {1, 2, 3});
    Run([&](Dlg& dialog) { EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009)); });
    WriteLastCurrencyUpdate(settings_, INT64_MAX);
    Run([&](Dlg& dialog) { EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009)); });
}

// The day and source stored beside the rates are shown; a store of an older
// version, without them, shows the time of the last update as before.
TEST_F(CurrenciesUpdateDlgTest, TheDayAndSourceOfTheRatesAreShown) {
    // Built from local time so the expected text shows 06:32 whatever the machine's time zone.
    const int64_t downloaded =
        QDateTime(QDate(2026, 12, 13), QTime(6, 32), Qt::LocalTime).toSecsSinceEpoch();
    WriteLastCurrencyUpdate(settings_, downloaded);
    // The day is stored as year-month-day text, and the dialog shows it in the English day format.
    settings_.Write(stored::RatesDate(), u"2026-12-11");
    // A stored short code is shown by its full name, while a host name, in the next Run, is shown
    // as stored.
    settings_.Write(stored::RatesSource(), u"ECB");
    Run([&](Dlg& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::kLastUpdate),
                  u"Rates of 11 Dec 2026 (European Central Bank), downloaded 13 Dec 2026 at "
                  u"06:32");
    });
    settings_.Write(stored::RatesSource(), u"rates.example.com");
    Run([&](Dlg& dialog) {
        EXPECT_TRUE(Text(dialog, Dlg::kLastUpdate)
                        .starts_with(u"Rates of 11 Dec 2026 (rates.example.com)"));
    });
    // First the day is emptied, then also the source. Either empty value counts as absent, and the
    // text falls back to the plain last-update form built from the download time alone.
    for (const auto& damage : {stored::RatesDate(), stored::RatesSource()}) {
        settings_.Write(damage, u"");
        Run([&](Dlg& dialog) {
            EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), FormatLastUpdateText(downloaded).value());
        });
    }
}

TEST_F(CurrenciesUpdateDlgTest, UpdateNowReportsTheResultAndKeepsTheDialogOpen) {
    // Two boxes are answered in order: one for the failed update and one for the successful one.
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    boxes.SetNextAnswer(MessageAnswer::Ok);
    const int64_t before = CurrentUnixTime();
    Run([&](Dlg& dialog) {
        // The failed tap leaves the first-opening text, stores no time and keeps the dialog open
        // for a second try.
        updateSucceeds_ = false;
        TapControl(dialog, Dlg::kUpdateNow);
        EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009));
        EXPECT_FALSE(ReadLastCurrencyUpdate(settings_));

        updateSucceeds_ = true;
        TapControl(dialog, Dlg::kUpdateNow);
        // A successful update also leaves the dialog running.
        EXPECT_TRUE(dialog.IsRunning());
        const auto written = ReadLastCurrencyUpdate(settings_);
        ASSERT_TRUE(written);
        // The written time is at least the time taken before Run, so it came from this update.
        EXPECT_GE(*written, before);
        EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), FormatLastUpdateText(*written).value());
    });
    EXPECT_EQ(updates_, 2);
    // The cursor was a wait cursor while the update ran and is restored once it returns.
    EXPECT_TRUE(waitCursorDuringUpdate_);
    EXPECT_FALSE(IsWaitCursorShown());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // An update whose cause has no words of its own blames nothing in particular.
    EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(5054));
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Shown()[1].text, Language().GetText(5007));
    EXPECT_EQ(boxes.Shown()[1].icon, MessageIcon::Information);
}

TEST_F(CurrenciesUpdateDlgTest, OkSwitchesTheAutomaticUpdateAsTheBoxSays) {
    // Checked while off: three registrations; OK again changes nothing.
    Run([&](Dlg& dialog) {
        TapControl(dialog, Dlg::kAutoUpdateBox);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_TRUE(automaticUpdate_.IsEnabled());
    EXPECT_EQ(Registrations(), 3u);
    const auto entry = AutostartFolder() / kAutostartEntryName;
    EXPECT_EQ(test::ReadBytes(entry), AutostartEntryText(std::u16string(kProgram)));
    // The handle of the first registration is read from the settings under kSyncAuto, 0 when
    // absent. That registration must launch the program with the connect-update argument.
    const auto first =
        notifications_.Read(settings_.ReadInt(stored::kSettings, stored::kSyncAuto, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->application, kProgram);
    EXPECT_EQ(first->arguments, u"AppRunUpdateConnect");

    // Reopening shows the box checked from the enabled state. OK with the box unchanged adds no
    // fourth registration.
    Run([&](Dlg& dialog) {
        EXPECT_TRUE(Checked(dialog));
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(Registrations(), 3u);

    // Unchecked and cancelled: nothing; unchecked and OK: all cancelled.
    Run([&](Dlg& dialog) {
        TapControl(dialog, Dlg::kAutoUpdateBox);
        dialog.SendCommand(kIdCancel);
    });
    EXPECT_EQ(Registrations(), 3u);
    Run([&](Dlg& dialog) {
        TapControl(dialog, Dlg::kAutoUpdateBox);
        dialog.SendCommand(kIdOk);
    });
    // Disabling also removes the autostart entry file.
    EXPECT_FALSE(automaticUpdate_.IsEnabled());
    EXPECT_EQ(Registrations(), 0u);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(CurrenciesUpdateDlgTest, TheCleanUpAsksThenRemovesEveryRegistrationOfTheProgram) {
    // Planted before the dialog: a registration for the program under another path spelled in
    // lower case, one for another program, and autostart entries for both. The program's entry
    // goes under a name other than kAutostartEntryName.
    notifications_.Register(kSyncEndEvent, u"/elsewhere/kvx divaderar", u"AppRunUpdateConnect");
    notifications_.Register(kSyncEndEvent, u"/usr/bin/other", u"");
    const auto autostart = AutostartFolder();
    std::filesystem::create_directories(autostart);
    std::ofstream(autostart / "renamed.desktop") << AutostartEntryText(std::u16string(kProgram));
    std::ofstream(autostart / "other.desktop") << AutostartEntryText("/usr/bin/other");
    test::MessageBoxScript boxes;
    // The first clean-up question is declined, so nothing is removed; the second is accepted.
    boxes.SetNextAnswer(MessageAnswer::No);
    boxes.SetNextAnswer(MessageAnswer::Yes);
    Run([&](Dlg& dialog) {
        TapControl(dialog, Dlg::kPurgeButton);
        EXPECT_EQ(Registrations(), 2u);
        EXPECT_TRUE(std::filesystem::exists(autostart / "renamed.desktop"));
        TapControl(dialog, Dlg::kPurgeButton);
        // Only the other program's registration and autostart entry survive, and the dialog stays
        // open afterwards.
        EXPECT_EQ(Registrations(), 1u);
        EXPECT_FALSE(std::filesystem::exists(autostart / "renamed.desktop"));
        EXPECT_TRUE(std::filesystem::exists(autostart / "other.desktop"));
        EXPECT_TRUE(dialog.IsRunning());
    });
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // Only the question's text and buttons are checked; the second box is left uninspected.
    EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(5010));
    EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::YesNo);
}

// The real update against a server that answers after two seconds: the window's
// thread goes on handling its events meanwhile, and the outcome is that of an
// immediate answer.
TEST_F(CurrenciesUpdateDlgTest, UpdateNowKeepsTheWindowAliveDuringASlowDownload) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // The server also offers GBP, yet this stored value stays -1.25 afterwards, so the update
    // leaves this entry alone.
    settings_.WriteString(stored::kCurrencies, u"GBP", u"-1.25");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    // The server waits two seconds before answering.
    test::OneShotServer server(test::Response("200 OK", "USD;0.8\nGBP;1.1\n"), true,
                               std::chrono::seconds(2));
    ::setenv("KVX_SERVER_URL", server.Address().c_str(), 1);
    // Taken before the download, so the stored time can be required to be at least two seconds
    // later.
    const int64_t started = CurrentUnixTime();
    // Replaces the fixture's update with the real download through DownloadWhileWaiting. Only the
    // cursor is recorded, and updates_ is not counted.
    update_ = [&] {
        waitCursorDuringUpdate_ = IsWaitCursorShown();
        return UpdateCurrencyRates(settings_, DownloadWhileWaiting);
    };
    // A 100 ms timer on the window's thread would tick about 20 times during a two-second
    // download. Requiring at least 10 shows the event loop kept running while the download waited.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    Run([&](Dlg& dialog) {
        timer.start(100);
        TapControl(dialog, Dlg::kUpdateNow);
        timer.stop();
        EXPECT_TRUE(dialog.IsRunning());
        EXPECT_NE(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009));
    });
    ::unsetenv("KVX_SERVER_URL");
    EXPECT_GE(ticks, 10) << "the timer of the window's thread fired during the download";
    // The time of the update is when the rates were stored, after the download.
    EXPECT_GE(ReadLastCurrencyUpdate(settings_).value_or(0), started + 2);
    EXPECT_TRUE(waitCursorDuringUpdate_);
    EXPECT_FALSE(IsWaitCursorShown());
    EXPECT_EQ(settings_.ReadString(stored::kCurrencies, u"USD"), u"0.8");
    EXPECT_EQ(settings_.ReadString(stored::kCurrencies, u"GBP"), u"-1.25");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(5007));
}

// A sign-in page served with 200 OK holds no rates. The update must fail, store no time and no
// currencies, and report the failure in an error box.
TEST_F(CurrenciesUpdateDlgTest, AServersPageInsteadOfItsRatesIsReportedAsAFailedUpdate) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    test::OneShotServer server(
        test::Response("200 OK", "<html><body><p>Sign in to use this network</p></body></html>\n"));
    // A rates-file source pointed at the local server.
    const RatesSource makers{RatesSource::Kind::MakersRatesFile,
                             server.Url("/cvf/CurrenciesUpdate.cvf")};
    update_ = [&] {
        return UpdateCurrencyRates(settings_, makers, CurrentUnixTime(), DownloadWhileWaiting);
    };
    Run([&](Dlg& dialog) {
        TapControl(dialog, Dlg::kUpdateNow);
        EXPECT_EQ(Text(dialog, Dlg::kLastUpdate), Language().GetText(5009));
    });
    EXPECT_FALSE(ReadLastCurrencyUpdate(settings_));
    EXPECT_TRUE(settings_.ValueNames(stored::kCurrencies).empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(5053));
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
}

// A minimal daily feed holding one day with a single USD rate, nested the way the feed's cubes
// are.
constexpr const char* kGoodFeed =
    "<Envelope><Cube><Cube time='2026-12-11'><Cube currency='USD' rate='1.25'/></Cube></Cube>"
    "</Envelope>";

// Another program in the middle of a save: a connection of its own holding the
// store's write lock until it ends.
class HeldStore {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so another connection that tries to write must
    // wait out its busy timeout. held_ records whether the lock was obtained.
    explicit HeldStore(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Rolling back releases the lock before the connection closes.
    ~HeldStore() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool Held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A store file that may not be written: by its mode, or, since the superuser
// writes whatever the mode says, by the immutable flag. Undone at the end.
class ReadOnlyFile {
public:
    // For an ordinary user, dropping the write bit is enough. Root ignores mode bits, so the
    // immutable attribute is set instead, which can fail where the file system lacks it and then
    // leaves done_ false.
    explicit ReadOnlyFile(std::filesystem::path file) : file_(std::move(file)) {
        if (::geteuid() != 0) {
            std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
            done_ = true;
            return;
        }
        done_ = SetImmutable(true);
    }
    // Undoes whichever of the two the constructor chose, by the same effective-user test.
    ~ReadOnlyFile() {
        if (::geteuid() == 0)
            SetImmutable(false);
        else
            std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
    }
    bool Done() const { return done_; }

private:
    // Reads the file's attribute flags, sets or clears only the immutable bit and writes them
    // back. Returns false if the open or either ioctl fails, and closes the descriptor whenever it
    // was opened.
    bool SetImmutable(bool on) {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return set;
    }
    std::filesystem::path file_;
    bool done_ = false;
};

// The real update with the real wait: the message names what went wrong, and
// nothing is stored.
TEST_F(CurrenciesUpdateDlgTest, AFailedUpdateNamesItsCause) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // Builds a daily-feed source at the given server's feed path.
    const auto ecb = [](const test::OneShotServer& server) {
        return RatesSource{RatesSource::Kind::EcbDailyFeed, server.Url("/eurofxref-daily.xml")};
    };
    const std::filesystem::path lockedFile = folder_ / "locked.sqlite";
    const std::filesystem::path readOnlyFile = folder_ / "read-only.sqlite";
    // Each file gets a value first, so it exists as a store before it is locked or made read-only.
    for (const auto& file : {lockedFile, readOnlyFile})
        Registry(file).WriteString(u"Software", u"Made", u"yes");
    ReadOnlyFile readOnly(readOnlyFile);
    // The cases below depend on the store being unwritable and locked, so the test stops if either
    // could not be arranged.
    ASSERT_TRUE(readOnly.Done());
    HeldStore held(lockedFile);
    ASSERT_TRUE(held.Held());

    struct Case {
        const char* what;
        std::filesystem::path store;
        std::string answer;
        bool listening;
        bool makersFile;
        uint16_t text;
        // When set, unUrl points at port 1 on the loopback address, which this case expects to
        // fail.
        bool unUnreachable; // a second source, which fails
    };
    const std::string page = test::Response("200 OK", "<html><body>Sign in</body></html>");
    // Each case expects exactly one error box with its own text. The held store, the read-only
    // store and the missing server each have a text, and the four kinds of wrong answer share one.
    const Case cases[] = {
        {"store held by another program", lockedFile, test::Response("200 OK", kGoodFeed), true,
         false, 5051, false},
        {"read-only store", readOnlyFile, test::Response("200 OK", kGoodFeed), true, false, 5052,
         false},
        {"no server", folder_ / "a.sqlite", "", false, false, 5006, false},
        {"a portal's page as the rates file", folder_ / "b.sqlite", page, true, true, 5053, false},
        {"a portal's page as the feed", folder_ / "c.sqlite", page, true, false, 5053, false},
        {"an error status", folder_ / "d.sqlite", test::Response("404 Not Found", "gone"), true,
         false, 5053, false},
        {"a rates file cut short", folder_ / "e.sqlite",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nGBP;1.17\nUSD;0.9", true, true, 5053, false},
        // Nothing was stored, so no source is named as if its rates were.
        {"read-only store, a second source unreachable", readOnlyFile,
         test::Response("200 OK", kGoodFeed), true, false, 5052, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 300 ms busy timeout, so the held-store case gives up quickly instead of waiting.
        Registry hive(c.store, std::chrono::milliseconds(300));
        SettingsStore settings(hive);
        test::OneShotServer server(c.answer, c.listening);
        RatesSource source = c.makersFile ? RatesSource{RatesSource::Kind::MakersRatesFile,
                                                        server.Url("/cvf/CurrenciesUpdate.cvf")}
                                          : ecb(server);
        if (c.unUnreachable)
            source.unUrl = "http://127.0.0.1:1/xsql2XML.php";
        test::MessageBoxScript boxes;
        boxes.SetNextAnswer(MessageAnswer::Ok);
        // Built per case on that case's own store, so the fixture's Run, which uses settings_,
        // cannot serve here.
        Dlg dialog(settings, automaticUpdate_, [&] {
            return UpdateCurrencyRates(settings, source, CurrentUnixTime(), DownloadWhileWaiting);
        });
        ModalScript script;
        script.Then([&](Dialog&) {
            TapControl(dialog, Dlg::kUpdateNow);
            // After the failure the button shows its normal text again, no longer the text it has
            // during the wait.
            EXPECT_EQ(Text(dialog, Dlg::kUpdateNow), Language().GetText(352));
            dialog.SendCommand(kIdCancel);
        });
        dialog.DoModal();
        EXPECT_FALSE(ReadLastCurrencyUpdate(settings));
        EXPECT_TRUE(settings.ValueNames(stored::kCurrencies).empty());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(c.text));
        EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    }
}

// One source failing leaves the others' rates stored, and the message names each
// source with what it gave or why it gave nothing.
TEST_F(CurrenciesUpdateDlgTest, APartialUpdateNamesEachSourceAndItsCause) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // The second server does not listen, so the second source fails while the first supplies
    // rates.
    test::OneShotServer ecb(test::Response("200 OK", kGoodFeed));
    test::OneShotServer un(test::Response("200 OK", ""), false);
    const RatesSource source{RatesSource::Kind::EcbDailyFeed, ecb.Url("/eurofxref-daily.xml"), "",
                             un.Url("/xsql2XML.php")};
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    Dlg dialog(settings_, automaticUpdate_, [&] {
        return UpdateCurrencyRates(settings_, source, CurrentUnixTime(), DownloadWhileWaiting);
    });
    ModalScript script;
    script.Then([&](Dialog&) {
        TapControl(dialog, Dlg::kUpdateNow);
        dialog.SendCommand(kIdCancel);
    });
    dialog.DoModal();
    // The feed's 1.25 is stored as its inverse: 1 / 1.25 = 0.8.
    EXPECT_EQ(settings_.ReadString(stored::kCurrencies, u"USD"), u"0.8");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // One line per source, with the count and day of its rates or the reason it gave none. The
    // icon is a warning, not an error, since some rates were stored.
    EXPECT_EQ(boxes.Shown()[0].text,
              u"ECB: 1 rates of 11 Dec 2026\nUN: the server could not be reached");
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Warning);
}

// Cancel, by Escape or by the button that Update now became, ends a wait for
// the store or for a server that does not answer at once, and leaves the
// stored rates and the time of the last update as they were.
TEST_F(CurrenciesUpdateDlgTest, CancelEndsTheWaitAtOnceAndChangesNothing) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // A prior rate and update time that cancelling must leave as they are.
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.9");
    WriteLastCurrencyUpdate(settings_, 1'700'000'000);
    enum class By { Escape, Button, ClickOnTheWindow };
    struct Case {
        const char* what;
        bool storeHeld;
        std::chrono::milliseconds answerAfter;
        By by;
    };
    const Case cases[] = {
        {"the store held, Escape", true, {}, By::Escape},
        {"the store held, the button", true, {}, By::Button},
        {"no answer, Escape", false, test::OneShotServer::kNever, By::Escape},
        {"no answer, the button", false, test::OneShotServer::kNever, By::Button},
        // As the mouse's click arrives: at the window, where the button is.
        {"the store held, a click on the window", true, {}, By::ClickOnTheWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Optional so the store is locked only in the cases that need it, and released at the end
        // of each iteration.
        std::optional<HeldStore> held;
        if (c.storeHeld)
            held.emplace(folder_ / "user.sqlite");
        // A zero delay answers at once, so in held-store cases the wait is on the store alone.
        // kNever leaves the wait on the download alone.
        test::OneShotServer server(test::Response("200 OK", kGoodFeed), true, c.answerAfter);
        const RatesSource source{RatesSource::Kind::EcbDailyFeed, server.Url("/feed.xml")};
        test::MessageBoxScript boxes;
        update_ = [&] {
            return UpdateCurrencyRates(settings_, source, CurrentUnixTime(), DownloadWhileWaiting);
        };
        std::chrono::steady_clock::duration waited{};
        Run([&](Dlg& dialog) {
            // The tap below blocks for the whole wait, so this timer fires inside it. At 300 ms
            // the button shows its cancel text, and the timer then cancels by the case's means.
            QTimer::singleShot(300, [&] {
                EXPECT_EQ(Text(dialog, Dlg::kUpdateNow), Language().GetText(5050));
                QWidget* button = dialog.Control(Dlg::kUpdateNow);
                if (c.by == By::Button) {
                    TapControl(dialog, Dlg::kUpdateNow);
                    return;
                }
                if (c.by == By::ClickOnTheWindow) {
                    // Only a release is sent, to the top-level window at the button's centre in
                    // window coordinates, where the mouse's click would arrive.
                    QWidget* window = button->window();
                    const QPointF global = button->mapToGlobal(QPointF(button->rect().center()));
                    QMouseEvent release(QEvent::MouseButtonRelease, window->mapFromGlobal(global),
                                        global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(window, &release);
                    return;
                }
                // Escape goes to the button, and it must end the wait without closing the dialog.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(button, &escape);
            });
            const auto start = std::chrono::steady_clock::now();
            TapControl(dialog, Dlg::kUpdateNow);
            // How long the tap blocked; under 5 seconds shows the cancel ended it.
            waited = std::chrono::steady_clock::now() - start;
            EXPECT_TRUE(dialog.IsRunning()) << "Escape ended the wait, not the dialog";
            EXPECT_EQ(Text(dialog, Dlg::kUpdateNow), Language().GetText(352));
        });
        // Without Cancel the wait would last the busy timeout of thirty seconds,
        // or the download's.
        EXPECT_LT(waited, std::chrono::seconds(5));
        // A cancelled update shows no box, restores the cursor and leaves the single stored rate
        // and the old time untouched.
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(IsWaitCursorShown());
        EXPECT_EQ(ReadLastCurrencyUpdate(settings_), 1'700'000'000);
        EXPECT_EQ(settings_.ValueNames(stored::kCurrencies), std::vector<std::u16string>{u"USD"});
        EXPECT_EQ(settings_.ReadString(stored::kCurrencies, u"USD"), u"0.9");
    }
}

// A press sent 50 ms into the 300 ms of work must not reach the widget's filter. The same press
// sent after RunWhileWaiting returns does, and the count becomes 1.
TEST(WaitForWorkTest, DropsTheUsersInputWhileTheWorkRuns) {
    QWidget widget;
    int clicks = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            // Adds one only for presses. Returning false lets every event carry on to the widget.
            count += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter(clicks);
    widget.installEventFilter(&counter);
    const auto press = [&] {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    };
    bool workRan = false;
    // Fires during the work, since RunWhileWaiting keeps the event loop turning.
    QTimer::singleShot(50, press);
    RunWhileWaiting([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        workRan = true;
    });
    EXPECT_TRUE(workRan);
    EXPECT_EQ(clicks, 0);
    press();
    EXPECT_EQ(clicks, 1);
}

using test::WriteUtf16File;

// Builds the application on a temporary program folder whose language file defines a euro unit and
// a US dollar unit at 1.1, then opens the rubrics grid.
TEST_F(CurrenciesUpdateDlgTest, TheGridAppliesTheRatesAfterTheDialogWhateverClosedIt) {
    const std::filesystem::path program = folder_ / "program";
    std::filesystem::create_directories(program);
    WriteUtf16File(program / "KVX Divaderar English.dat",
                   u"CNY;Euro;$;$;EUR\nCNY;US dollar;$/1.1;$*1.1;USD\n");
    // The program folder is passed with a trailing slash, beside separate user and machine stores.
    CDivaderarApp app(u"", StartupPaths{program.native() + "/", folder_ / "grid-user.sqlite",
                                        folder_ / "local-machine.sqlite"});
    CRubricsDlg grid(app);
    bool opened = false;
    ModalScript script;
    script.Then([&](Dialog&) {
        QCoreApplication::processEvents(); // the rates of the first build
        app.Settings().WriteString(stored::kCurrencies, u"USD", u"0.5");
        // The command opens the currencies dialog as a nested modal loop, which the second step
        // cancels. On return the grid's US dollar unit already uses the stored 0.5 in place of the
        // file's 1.1.
        grid.SendCommand(CRubricsDlg::kUpdateRates);
        EXPECT_EQ(grid.Catalogue()[kCurrencyRubric].UnitAt(1).ToBase(), u"$*0.5");
        grid.EndDialog(kIdCancel);
    });
    script.Then([&](Dialog& shown) {
        // Confirms the nested modal dialog was the currencies update dialog.
        opened = dynamic_cast<Dlg*>(&shown) != nullptr;
        shown.SendCommand(kIdCancel);
    });
    grid.DoModal();
    // Both steps were used, and no modal loop went without one.
    EXPECT_EQ(script.Unscripted(), 0);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace kvx
