// The search service as the desktop meets it: on a session bus of its own, which
// starts the service at the first call, with an X server of its own for the
// clipboard and the window. Run by ctest under dbus-run-session and xvfb-run.

#include "platform/Registry.h"
#include "search/SearchService.h"
#include "search/SearchSession.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kvx {
namespace {

using Metas = QList<QVariantMap>;

// Polls done, handing up to 50 ms to the event loop and then sleeping 20 ms each round, because
// clipboard changes and bus replies only arrive while events are processed. It returns false once
// the deadline has passed and done is still false.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The processes of the window program, whoever started them.
int RunningWindows() {
    // Counts the entries of /proc whose exe link points at KVX_WINDOW_PROGRAM. Entries that are
    // not processes, or whose link cannot be read, set ec and are not counted, and each read
    // overwrites ec. If /proc cannot be opened, the loop runs zero times and the count is 0.
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        count += !ec && exe == std::filesystem::path(KVX_WINDOW_PROGRAM);
    }
    return count;
}

class SearchBusTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // argc and argv are static because a Qt application needs them to stay valid for its whole
        // lifetime. The application is created once for the suite and never deleted.
        // RegisterSearchTypes must run before any reply holding RunnerMatch or RunnerAction is
        // read.
        static int argc = 1;
        static char name[] = "search_bus_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
        RegisterSearchTypes();
    }

    // A proxy to one interface of the search service's object on the session bus. The ten-second
    // timeout leaves room for the bus to start the service at the first call.
    static std::unique_ptr<QDBusInterface> Interface(const char* name) {
        auto interface = std::make_unique<QDBusInterface>(
            QString::fromUtf8(kSearchServiceName), QString::fromUtf8(kSearchObjectPath),
            QString::fromUtf8(name), QDBusConnection::sessionBus());
        interface->setTimeout(10000);
        return interface;
    }
    std::unique_ptr<QDBusInterface> gnome_ = Interface("org.gnome.Shell.SearchProvider2");
    std::unique_ptr<QDBusInterface> runner_ = Interface("org.kde.krunner1");
};

// What a chosen result does, without the bus: KRunner's actions copy or open,
// and where nothing can take a copy, the window shows the result instead.
TEST_F(SearchBusTest, ACopyThatCannotBeMadeOpensTheWindowAndNoRequestDoesNothing) {
    // SearchService is driven directly here. The first callback records a copy and reports whether
    // it succeeded, and the second records a window opened with a request. While copies succeed,
    // the copy-with-unit action copies 3.6576 m, and the bare number and the 300-digit request
    // give nothing. Once copies fail, the plain action's copy of 3.6576 fails and the window is
    // opened with the request instead.
    SearchSession session(KVX_PROGRAM_DIR, CurrentUserHiveFile());
    bool copies = true;
    QStringList copied, opened;
    SearchService service(session, {[&](const QString& text) {
                                        copied.push_back(text);
                                        return copies;
                                    },
                                    [&](const QString& request) {
                                        opened.push_back(request);
                                        return true;
                                    }});
    service.Run("12 ft in m", kCopyWithUnitAction);
    service.Run("12", "");
    service.LaunchSearch({QString(300, u'9'), "ft", "m"});
    EXPECT_EQ(copied, QStringList{"3.6576 m"});
    EXPECT_TRUE(opened.isEmpty());

    copies = false;
    service.Run("12 ft in m", "");
    EXPECT_EQ(copied, (QStringList{"3.6576 m", "3.6576"}));
    EXPECT_EQ(opened, QStringList{"12 ft in m"});
}

TEST_F(SearchBusTest, GnomeShellGetsOneResultPerRequestWithTheNumberToCopy) {
    struct Case {
        QStringList terms;
        QString name;
        QString clipboard;
    };
    const Case cases[] = {
        {{"12", "ft", "in", "m"}, "3.6576 m", "3.6576"},
        {{"5", "ft", "3", "in", "cm"}, "160.02 cm", "160.02"},
        {{"1", "h", "30", "min", "in", "min"}, "90 min", "90"},
        {{"12"}, {}, {}},
        {{"hello", "world"}, {}, {}},
        {{"12", "ft", "in", "kg"}, {}, {}},
        {{QString(300, u'9'), "ft", "m"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terms.join(u' ').left(40).toStdString());
        const QDBusReply<QStringList> ids = gnome_->call("GetInitialResultSet", c.terms);
        ASSERT_TRUE(ids.isValid()) << ids.error().message().toStdString();
        // A subsearch run with an unrelated earlier result, 12, must give the same ids as a fresh
        // search.
        const QDBusReply<QStringList> narrowed =
            gnome_->call("GetSubsearchResultSet", QStringList{"12"}, c.terms);
        EXPECT_EQ(narrowed.value(), ids.value());
        if (c.name.isEmpty()) {
            EXPECT_TRUE(ids.value().isEmpty());
            continue;
        }
        // A request gives exactly one id. Its meta holds the answer with its unit as name, the
        // number alone as clipboardText and an arrow in the description.
        ASSERT_EQ(ids.value().size(), 1);
        const QDBusReply<Metas> metas = gnome_->call("GetResultMetas", ids.value());
        ASSERT_TRUE(metas.isValid()) << metas.error().message().toStdString();
        ASSERT_EQ(metas.value().size(), 1);
        const QVariantMap meta = metas.value().front();
        EXPECT_EQ(meta.value("id").toString(), ids.value().front());
        EXPECT_EQ(meta.value("name").toString(), c.name);
        EXPECT_EQ(meta.value("clipboardText").toString(), c.clipboard);
        EXPECT_TRUE(meta.value("description").toString().contains(u'\u2192'));
        EXPECT_TRUE(meta.contains("icon"));
    }
    // An id the service did not give is no result.
    const QDBusReply<Metas> unknown = gnome_->call("GetResultMetas", QStringList{"12 zz yy"});
    EXPECT_TRUE(unknown.value().isEmpty());
}

TEST_F(SearchBusTest, KRunnerMatchesRequestsAndQuantitiesAndOffersItsActions) {
    const QDBusReply<QList<RunnerMatch>> whole = runner_->call("Match", QString("12 ft in m"));
    ASSERT_TRUE(whole.isValid()) << whole.error().message().toStdString();
    ASSERT_EQ(whole.value().size(), 1);
    const RunnerMatch match = whole.value().front();
    EXPECT_TRUE(match.text.contains("3.6576"));
    EXPECT_EQ(match.relevance, 1.0);
    EXPECT_EQ(match.properties.value("category").toString(), "Unit conversion");
    EXPECT_TRUE(match.properties.value("subtext").toString().startsWith("12 Foot (ft)"));

    // A quantity without a target is matched to other units of its rubric: 20 °C gives 68 °F and
    // 293.15 K, in that order.
    const QDBusReply<QList<RunnerMatch>> celsius = runner_->call("Match", QString("20 °C"));
    QStringList texts;
    for (const RunnerMatch& target : celsius.value())
        texts.push_back(target.text);
    EXPECT_EQ(texts, (QStringList{"68 °F", "293.15 K"}));
    const QDBusReply<QList<RunnerMatch>> bare = runner_->call("Match", QString("12"));
    EXPECT_TRUE(bare.value().isEmpty());

    const QDBusReply<QList<RunnerAction>> actions = runner_->call("Actions");
    ASSERT_TRUE(actions.isValid()) << actions.error().message().toStdString();
    QStringList ids;
    for (const RunnerAction& action : actions.value())
        ids.push_back(action.id);
    EXPECT_EQ(ids, (QStringList{kCopyWithUnitAction, kOpenWindowAction}));
}

TEST_F(SearchBusTest, KRunnersCopyActionsPutTheNumberAndThenItsUnitOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The empty action copies the bare number, and the copy-with-unit action copies the number and
    // its unit. WaitFor lets the clipboard change reach this process through the X server.
    for (const auto& [action, copied] :
         {std::pair<QString, QString>{"", "3.6576"},
          std::pair<QString, QString>{kCopyWithUnitAction, "3.6576 m"}}) {
        const QDBusMessage reply = runner_->call("Run", QString("12 ft in m"), action);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_TRUE(WaitFor([&] { return clipboard->text() == copied; }, 10000))
            << "the clipboard holds " << clipboard->text().toStdString();
    }
}

TEST_F(SearchBusTest, TheSearchOpensTheWindowAndLaterRequestsGoToItAsTheOnlyOne) {
    // The user of the bus's programs has chosen a language, so no picker comes first.
    const std::filesystem::path store = KVX_BUS_CONFIG "/KVX Divaderar/current-user.sqlite";
    std::filesystem::create_directories(store.parent_path());
    {
        Registry hive(store);
        SettingsStore settings(hive);
        ASSERT_TRUE(settings.Write(stored::LanguageModule(), u"english.so"));
    }
    // No window may run yet, so the later count of 1 is the window this search starts. Its bus
    // name must appear within 20 s, and its pid then identifies it.
    ASSERT_EQ(RunningWindows(), 0);
    const QDBusMessage launched =
        gnome_->call("LaunchSearch", QStringList{"12", "ft", "in", "m"}, 0u);
    EXPECT_EQ(launched.type(), QDBusMessage::ReplyMessage);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QString window = "org.tervaluna.KvxDivaderar";
    ASSERT_TRUE(WaitFor([&] { return bus->isServiceRegistered(window).value(); }, 20000));
    const uint windowPid = bus->servicePid(window).value();

    // A start with a request hands it over and ends.
    QProcess second;
    second.start(KVX_WINDOW_PROGRAM, {"--convert", "5 ft 3 in in cm"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // So does the start that KRunner's open action makes.
    const QDBusMessage opened =
        runner_->call("Run", QString("1 h 30 min in min"), QString(kOpenWindowAction));
    EXPECT_EQ(opened.type(), QDBusMessage::ReplyMessage);
    // The pause gives a second window, if one were started, time to show up in /proc before the
    // count. The same pid on the bus shows that the first window kept the name.
    QThread::msleep(3000);
    EXPECT_EQ(RunningWindows(), 1);
    EXPECT_EQ(bus->servicePid(window).value(), windowPid);

    ::kill(static_cast<pid_t>(windowPid), SIGTERM);
    EXPECT_TRUE(WaitFor([] { return RunningWindows() == 0; }, 10000));
}

} // namespace
} // namespace kvx
