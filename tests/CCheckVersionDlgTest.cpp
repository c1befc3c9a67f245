/*
 * Checks the newer-version check: reading the downloaded check file, building its address,
 * deciding which links may be opened, and the dialog that shows the outcome. The dialog tests
 * serve one canned HTTP response from a local one-shot server, run CCheckVersionDlg modally and
 * read its status and link buttons from inside its loop through a ModalScript. The installed
 * version throughout is 1.10; the dialog shows it and compares every downloaded version against
 * it.
 */
#include "dialogs/CCheckVersionDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/LocalHttpServer.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::OneShotServer;
using test::Response;

// First line of a valid check file; it is matched in any letter case.
constexpr const char* kMarker = "##KVXDivaderar-CheckVersionFile##";

TEST(VersionCheckFileTest, ComparesVersionsAsDecimalNumbers) {
    struct Case {
        const char16_t* text;
        double value;
    };
    // The leading number is read as a double, so "1.10" reads as 1.1 and 1.9 counts as newer than
    // 1.10. Leading spaces and a sign are read, text without digits reads as 0, reading stops at a
    // second point, and an exponent is honoured.
    for (const Case& c :
         {Case{u"1.10", 1.1}, Case{u"1.9", 1.9}, Case{u" 2.5 beta", 2.5}, Case{u"+1.2", 1.2},
          Case{u"-3", -3}, Case{u"abc", 0}, Case{u"", 0}, Case{u"1.2.3", 1.2}, Case{u"1e1", 10}})
        EXPECT_DOUBLE_EQ(ReadLeadingDecimal(c.text), c.value) << ToUtf8(c.text);
}

TEST(VersionCheckFileTest, ReadsLinesOfEitherLineEndAndEightBitTexts) {
    test::TempFolder folder;
    const fs::path file = folder / "kvxconverter.cvf";
    struct Case {
        std::string content;
        bool newer;
        std::u16string version, first, second;
    };
    // Cases: CRLF and LF line ends; the marker in lower case with an extra line ignored; the same
    // version as Latin-1 and as UTF-8 bytes, both read as é; 1.10 equal to the installed version,
    // so not newer and its links dropped; the marker alone; a page without the marker; an empty
    // file.
    const Case cases[] = {
        {std::string(kMarker) + "\r\n1.11\r\nhttp://a/dl\r\nhttp://a/new\r\n", true, u"1.11",
         u"http://a/dl", u"http://a/new"},
        {"##kvxdivaderar-checkversionfile##\n1.9\nhttp://a/dl\nhttp://a/new\nignored\n", true,
         u"1.9", u"http://a/dl", u"http://a/new"},
        {std::string(kMarker) + "\n1.2 \xE9t\xE9\n", true, u"1.2 été", u"", u""},
        {std::string(kMarker) + "\n1.2 \xC3\xA9t\xC3\xA9\n", true, u"1.2 été", u"", u""},
        {std::string(kMarker) + "\n1.10\nhttp://a/dl\nhttp://a/new\n", false, u"1.10", u"", u""},
        {std::string(kMarker), false, u"", u"", u""},
        {"<html>1.99</html>\n1.99\nhttp://a/dl\n", false, u"", u"", u""},
        {"", false, u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, in binary mode so the line ends stay as given.
        std::ofstream(file, std::ios::binary) << c.content;
        const auto read = ReadVersionCheckFile(file, u"1.10");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->newer, c.newer) << c.content;
        EXPECT_EQ(read->version, c.version) << c.content;
        EXPECT_EQ(read->firstLink, c.first) << c.content;
        EXPECT_EQ(read->secondLink, c.second) << c.content;
    }
    // A file that cannot be read gives no result at all, unlike a readable file that holds no
    // version.
    EXPECT_FALSE(ReadVersionCheckFile(folder / "missing.cvf", u"1.10").has_value());
}

TEST(VersionCheckFileTest, OnlyWebAndMailLinksMayBeOpened) {
    // The fixed path is appended to the server's address; without a server there is no address.
    EXPECT_EQ(VersionCheckUrl("http://127.0.0.1:8080"),
              "http://127.0.0.1:8080/cvf/kvxconverter.cvf");
    EXPECT_EQ(VersionCheckUrl(std::nullopt), std::nullopt);
    // Only http, https (with the scheme in any case) and mailto links open.
    for (const std::u16string_view link :
         {u"http://dl.example/kvx", u"HTTPS://dl.example/", u"mailto:news@tervaluna.example"})
        EXPECT_TRUE(IsOpenableLink(link)) << ToUtf8(link);
    // A bare scheme, a leading space, another scheme, a relative name or an empty text is refused.
    for (const std::u16string_view link :
         {u"file:///etc/passwd", u"javascript:alert(1)", u"news.html", u"/usr/bin/xterm", u"http:",
          u" http://dl.example/", u"ftp://dl.example/", u""})
        EXPECT_FALSE(IsOpenableLink(link)) << ToUtf8(link);
}

class CheckVersionDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        // The dialog gets English texts and a portrait screen.
        test::UseEnglishModule();
        ResizeScreen(480, 640);
    }

    struct Outcome {
        std::u16string status;
        bool buttons[3] = {};
    };

    // Runs the check against the server and reads what it shows.
    Outcome Check(const std::optional<std::string>& host,
                  const std::function<void(Dialog&)>& more = {}) {
        // An empty host yields no URL, which the dialog reports as a failed check.
        CCheckVersionDlg dialog(VersionCheckUrl(host));
        Outcome outcome;
        ModalScript script;
        // Runs once the dialog is shown, inside its modal loop.
        script.Then([&](Dialog& shown) {
            EXPECT_EQ(shown.Caption(), u"Check for a newer version");
            EXPECT_EQ(shown.ControlText(CCheckVersionDlg::kVersionLine),
                      u"Installed version: 1.10");
            outcome.status = shown.ControlText(CCheckVersionDlg::kStatus).value_or(u"");
            EXPECT_EQ(outcome.status, dialog.Status());
            // The three link buttons have consecutive ids starting at kFirstLinkButton.
            for (int i = 0; i < 3; ++i)
                outcome.buttons[i] =
                    !shown.Control(CCheckVersionDlg::kFirstLinkButton + i)->isHidden();
            if (more)
                more(shown);
        });
        dialog.DoModal();
        return outcome;
    }
};

TEST_F(CheckVersionDlgTest, ShowsTheOutcomeAndTheLinkButtonsOnlyForANewerVersion) {
    struct Case {
        std::string response;
        const char16_t* status;
        bool buttons;
    };
    const std::string links =
        "\r\nhttp://www.tervaluna.example/dl\r\nhttp://www.tervaluna.example/new\r\n";
    // Version 2.0 is newer but offers only links that cannot be opened, so no button shows. The
    // older 1.0 with links, the page without the marker and the 404 whose body would be newer show
    // no buttons either.
    const Case cases[] = {
        {Response("200 OK", std::string(kMarker) + "\r\n1.11" + links),
         u"A newer version is available: version 1.11.", true},
        {Response("200 OK", std::string(kMarker) + "\n2.0\nfile:///etc/passwd\njavascript:x()\n"),
         u"A newer version is available: version 2.0.", false},
        {Response("200 OK", std::string(kMarker) + "\n1.10\n"),
         u"You are using the latest version of KVX Divaderar.", false},
        {Response("200 OK", std::string(kMarker) + "\n1.0" + links),
         u"You are using the latest version of KVX Divaderar.", false},
        {Response("200 OK", "<html><body>Moved</body></html>\n1.5\n"),
         u"You are using the latest version of KVX Divaderar.", false},
        {Response("404 Not Found", std::string(kMarker) + "\n9.0" + links),
         u"The check failed. Please make sure that you are connected to the Internet and try "
         u"again.",
         false},
    };
    for (const Case& c : cases) {
        OneShotServer server(c.response);
        const Outcome outcome = Check(server.Address());
        // Each check makes a single GET for the fixed path.
        EXPECT_TRUE(server.Request().starts_with("GET /cvf/kvxconverter.cvf HTTP/1.1\r\n"));
        EXPECT_EQ(outcome.status, c.status) << c.response;
        for (bool shown : outcome.buttons)
            EXPECT_EQ(shown, c.buttons) << c.response;
    }
    // The downloaded file no longer exists in the cache after the checks.
    EXPECT_FALSE(fs::exists(UserCacheFolder() / "kvxconverter.cvf")) << "read files are deleted";

    // A server that refuses the connection.
    OneShotServer refusing("", false);
    const Outcome refused = Check(refusing.Address());
    // A refused connection shows the language module's failure text, and so does having no server.
    EXPECT_EQ(refused.status, Language().GetText(5003));
    EXPECT_FALSE(refused.buttons[0] || refused.buttons[1] || refused.buttons[2]);

    // Without a maker's server there is nothing to ask.
    const Outcome unconfigured = Check(std::nullopt);
    EXPECT_EQ(unconfigured.status, Language().GetText(5003));
}

TEST_F(CheckVersionDlgTest, TheButtonsOpenTheirLinksAndKeepThroughATurnOfTheScreen) {
    OneShotServer server(
        Response("200 OK", std::string(kMarker) +
                               "\n1.2\nhttp://dl.example/kvx.cab\nmailto:news@dl.example\n"));
    test::ShellRecorder shell;
    Check(server.Address(), [&](Dialog& shown) {
        // The second button is tapped first, to show that each button opens its own link.
        TapControl(shown, CCheckVersionDlg::kSecondLinkButton);
        TapControl(shown, CCheckVersionDlg::kFirstLinkButton);
        // Opening a link leaves the dialog open.
        EXPECT_FALSE(shown.HasEnded());
        struct Turn {
            QSize screen;
            uint16_t templateId;
        };
        // Landscape, square and portrait screens each switch the template, while the texts and the
        // link note stay.
        for (const Turn& t : {Turn{{640, 480}, CCheckVersionDlg::kLandscapeTemplate},
                              Turn{{480, 480}, CCheckVersionDlg::kSquareTemplate},
                              Turn{{480, 640}, CCheckVersionDlg::kPortraitTemplate}}) {
            ResizeScreen(t.screen.width(), t.screen.height());
            EXPECT_EQ(shown.TemplateId(), t.templateId);
            EXPECT_EQ(shown.ControlText(CCheckVersionDlg::kStatus),
                      u"A newer version is available: version 1.2.");
            EXPECT_EQ(shown.ControlText(CCheckVersionDlg::kVersionLine),
                      u"Installed version: 1.10");
            EXPECT_EQ(shown.ControlText(CCheckVersionDlg::kFirstLinkButton), u"Download");
            EXPECT_FALSE(shown.Control(CCheckVersionDlg::kLinkNote)->isHidden());
        }
    });
    ASSERT_EQ(shell.Requests().size(), 2u);
    // Requests are recorded in tap order.
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenTarget);
    EXPECT_EQ(shell.Requests()[0].target, u"mailto:news@dl.example");
    EXPECT_EQ(shell.Requests()[1].target, u"http://dl.example/kvx.cab");
}

// The grid window's command checks at the server that the environment names.
TEST_F(CheckVersionDlgTest, TheGridCommandRunsTheCheckAtTheConfiguredServer) {
    test::TempFolder folder;
    fs::create_directories(folder / "program");
    std::ofstream(folder / "program" / "KVX Divaderar English.dat", std::ios::binary)
        << std::string("L\0E\0N\0;\0M\0;\0$\0;\0$\0", 18);
    CDivaderarApp app(u"", StartupPaths{folder / "program/", folder / "user.sqlite",
                                        folder / "local-machine.sqlite"});
    OneShotServer server(Response("200 OK", std::string(kMarker) + "\n1.5\na\nb\n"));
    ::setenv("KVX_SERVER_URL", server.Address().c_str(), 1);
    // The grid's check goes to the server named by the environment variable set above.
    CRubricsDlg grid(app);
    std::u16string status;
    ModalScript script;
    // The first step runs in the grid: the command opens the check dialog modally, whose own loop
    // runs the second step, and the grid is cancelled once the command returns.
    script.Then([&](Dialog&) {
        grid.SendCommand(CRubricsDlg::kCheckVersion);
        grid.EndDialog(kIdCancel);
    });
    script.Then([&](Dialog& check) {
        status = check.ControlText(CCheckVersionDlg::kStatus).value_or(u"");
        check.EndDialog(kIdOk);
    });
    grid.DoModal();
    ::unsetenv("KVX_SERVER_URL");
    // Every dialog that was shown met a script step.
    EXPECT_EQ(script.Unscripted(), 0);
    EXPECT_TRUE(server.Request().starts_with("GET /cvf/kvxconverter.cvf HTTP/1.1\r\n"));
    EXPECT_EQ(status, u"A newer version is available: version 1.5.");
}

} // namespace
} // namespace kvx
