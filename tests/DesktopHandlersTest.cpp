#include "toolkit/DesktopHandlers.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// The layer under the message-box and shell hooks: the program's boxes and shell
// requests as the desktop really shows and opens them. Every other test replaces
// these handlers, so only here can a wrong mapping of the real box be seen.

namespace kvx {
namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "kvx-desktop-handlers-tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

class DesktopHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousBox_ = SetMessageBoxHandler(nullptr);
        previousShell_ = SetShellHandler(nullptr);
        InstallDesktopHandlers();
    }
    void TearDown() override {
        SetMessageBoxHandler(previousBox_);
        SetShellHandler(previousShell_);
    }

private:
    MessageBoxHandler previousBox_;
    ShellHandler previousShell_;
};

struct BoxCase {
    MessageButtons buttons;
    QMessageBox::StandardButton pressed;
    MessageAnswer expected;
};

TEST_F(DesktopHandlersTest, EveryButtonOfEveryBoxGivesItsAnswer) {
    const std::vector<BoxCase> cases{
        {MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, QMessageBox::Cancel, MessageAnswer::Cancel},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No},
    };
    for (const BoxCase& c : cases) {
        std::vector<QMessageBox::StandardButton> offered;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                offered.push_back(box->standardButton(button));
            box->button(c.pressed)->click();
        });
        const MessageAnswer answer = ShowMessageBox(
            {u"Save your custom units?", u"KVX Divaderar", MessageIcon::Question, c.buttons});
        EXPECT_EQ(answer, c.expected)
            << "buttons " << static_cast<int>(c.buttons) << ", pressed " << c.pressed;
        const std::size_t expectedCount = c.buttons == MessageButtons::Ok ? 1 : 2;
        EXPECT_EQ(offered.size(), expectedCount);
    }
}

TEST_F(DesktopHandlersTest, TextsOfAModuleShowAsPlainText) {
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox({u"<b>5 < 6</b>", u"KVX Divaderar", MessageIcon::Warning, MessageButtons::Ok});
    EXPECT_EQ(shown, QStringLiteral("<b>5 < 6</b>"));
    EXPECT_EQ(format, Qt::PlainText);
}

// Receives what QDesktopServices hands to the handler of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(DesktopHandlersTest, TargetsReachTheDesktopAsAddresses) {
    UrlCatcher catcher;
    for (const char* scheme : {"file", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "Open");
    test::TempFolder folder;
    const std::string document = (folder / "notes é.txt").string();
    std::ofstream(document) << "x";

    EXPECT_TRUE(RunShellRequest({ShellRequest::Kind::OpenTarget, FromUtf8(document)}));
    EXPECT_TRUE(
        RunShellRequest({ShellRequest::Kind::OpenTarget, u"https://example.org/kvx?version=1.10"}));
    EXPECT_TRUE(RunShellRequest({ShellRequest::Kind::OpenTarget, u"mailto:kvx@example.org"}));

    for (const char* scheme : {"file", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(catcher.urls.size(), 3u);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(document)));
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("https://example.org/kvx?version=1.10")));
    EXPECT_EQ(catcher.urls[2], QUrl(QStringLiteral("mailto:kvx@example.org")));
}

// The help page goes to the browser itself, with its anchor: the browser named by
// $BROWSER here is a script that writes down its argument.
TEST_F(DesktopHandlersTest, TheHelpPageReachesTheBrowserWithItsAnchor) {
    test::TempFolder folder;
    const std::filesystem::path browser = folder / "browser";
    const std::filesystem::path seen = folder / "seen";
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.string() << ".part'\n"
                           << "mv '" << seen.string() << ".part' '" << seen.string() << "'\n";
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    const char* before = std::getenv("BROWSER");
    const std::string kept = before ? before : "";
    setenv("BROWSER", browser.c_str(), 1);

    const std::u16string page = u"file:///opt/kvx/Help/help.htm#EditCustomUnits";
    EXPECT_TRUE(RunShellRequest({ShellRequest::Kind::OpenInBrowser, page}));

    QElapsedTimer waited;
    waited.start();
    while (!std::filesystem::exists(seen) && waited.elapsed() < 10000)
        QThread::msleep(20);
    if (before)
        setenv("BROWSER", kept.c_str(), 1);
    else
        unsetenv("BROWSER");
    std::ifstream in(seen);
    std::stringstream argument;
    argument << in.rdbuf();
    EXPECT_EQ(argument.str(), "file:///opt/kvx/Help/help.htm#EditCustomUnits");
}

} // namespace
} // namespace kvx

#include "DesktopHandlersTest.moc"
