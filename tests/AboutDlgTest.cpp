#include "demo/UiDriver.h"
#include "dialogs/CAboutDlg.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "support/Recorders.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/StaticControl.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

TEST(FillPlaceholderTest, FirstPlaceholderIsReplacedLiterally) {
    struct Case {
        const char16_t* format;
        const char16_t* filled;
    };
    for (const Case& c : {Case{u"Version %s", u"Version 1.10"}, Case{u"%s", u"1.10"},
                          Case{u"%s and %s", u"1.10 and %s"}, Case{u"100% %d %s", u"100% %d 1.10"},
                          Case{u"No version", u"No version"}, Case{u"", u""}})
        EXPECT_EQ(FillPlaceholder(c.format, u"1.10"), c.filled);
}

class AboutDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
    }
};

TEST_F(AboutDlgTest, PicksItsLayoutByTheScreensShapeAndPutsEveryTextBackAfterEachTurn) {
    CAboutDlg about;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        EXPECT_EQ(shown.Caption(), u"About KVX Divaderar");
        EXPECT_EQ(about.VersionLine(), u"KVX Divaderar version 1.10");
        EXPECT_EQ(about.YearLine(), u"Copyright © 2012 Tervaluna");
        struct Case {
            QSize screen;
            uint16_t expected;
        };
        for (const Case& c : {Case{{640, 480}, CAboutDlg::kLandscapeTemplate},
                              Case{{480, 480}, CAboutDlg::kSquareTemplate},
                              Case{{240, 320}, CAboutDlg::kPortraitTemplate},
                              Case{{320, 240}, CAboutDlg::kLandscapeTemplate},
                              Case{{480, 640}, CAboutDlg::kPortraitTemplate}}) {
            ResizeScreen(c.screen.width(), c.screen.height());
            EXPECT_EQ(shown.TemplateId(), c.expected);
            EXPECT_EQ(shown.ControlText(CAboutDlg::kVersionLine), about.VersionLine());
            EXPECT_EQ(shown.ControlText(CAboutDlg::kYearLine), about.YearLine());
            EXPECT_EQ(shown.ControlText(CAboutDlg::kAuthorLink), kAuthorAddress);
            EXPECT_EQ(shown.ControlText(CAboutDlg::kWebLink), kWebAddress);
            for (auto [id, text] : {std::pair<int, int>{CAboutDlg::kDescription, 102},
                                    {CAboutDlg::kAuthorLabel, 104},
                                    {CAboutDlg::kCommentsLine, 105},
                                    {CAboutDlg::kThanksLine, 106},
                                    {CAboutDlg::kRatesNote, 107},
                                    {CAboutDlg::kWarrantyNote, 108}})
                EXPECT_EQ(shown.ControlText(id), Language().GetText(static_cast<uint16_t>(text)))
                    << "control " << id;
        }
    });
    about.DoModal();
}

TEST_F(AboutDlgTest, LinksAreBlueAndOpenTheMailProgramAndTheBrowser) {
    CAboutDlg about;
    test::ShellRecorder shell;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        const QColor ink = shown.ControlAs<StaticControl>(CAboutDlg::kDescription)->TextColour();
        EXPECT_NE(ink, QColor(0, 0, 238));
        for (int link : {CAboutDlg::kAuthorLink, CAboutDlg::kWebLink})
            EXPECT_EQ(shown.ControlAs<StaticControl>(link)->TextColour(), QColor(0, 0, 238));
        ResizeScreen(640, 480); // colours survive a re-layout
        EXPECT_EQ(shown.ControlAs<StaticControl>(CAboutDlg::kAuthorLink)->TextColour(),
                  QColor(0, 0, 238));
        TapControl(shown, CAboutDlg::kDescription); // not a link
        TapControl(shown, CAboutDlg::kAuthorLink);
        TapControl(shown, CAboutDlg::kWebLink);
        EXPECT_TRUE(shown.IsRunning());
        EXPECT_FALSE(shown.HasEnded());
    });
    about.DoModal();
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenTarget);
    EXPECT_EQ(shell.Requests()[0].target, u"mailto:author@tervaluna.example");
    EXPECT_EQ(shell.Requests()[1].kind, ShellRequest::Kind::OpenTarget);
    EXPECT_EQ(shell.Requests()[1].target, u"http://www.tervaluna.example/");
}

// Every text of every language fits its control, no two controls overlap, and
// the whole box lies on the screen, at the sizes of the pocket computers and at
// unusual window shapes.
TEST_F(AboutDlgTest, EveryTextFitsAndNothingOverlapsInEveryLanguageAndShape) {
    const std::vector<QSize> screens{{480, 640}, {640, 480}, {480, 480},  {240, 320},
                                     {320, 240}, {240, 240}, {1024, 400}, {400, 1024}};
    for (const char* language : {"english.so", "french.so", "german.so"}) {
        test::UseLanguageModule(language);
        CAboutDlg about;
        ModalScript script;
        script.Then([&](Dialog& shown) {
            for (const QSize& screen : screens) {
                ResizeScreen(screen.width(), screen.height());
                const std::string where = std::string(language) + " at " +
                                          std::to_string(screen.width()) + "x" +
                                          std::to_string(screen.height());
                const std::vector<int> ids = shown.ControlIds();
                for (size_t i = 0; i < ids.size(); ++i) {
                    QWidget* control = shown.Control(ids[i]);
                    EXPECT_TRUE(shown.rect().contains(control->geometry()))
                        << where << ": control " << ids[i] << " leaves the screen";
                    for (size_t j = i + 1; j < ids.size(); ++j)
                        EXPECT_FALSE(
                            control->geometry().intersects(shown.Control(ids[j])->geometry()))
                            << where << ": controls " << ids[i] << " and " << ids[j] << " overlap";
                    const auto* label = dynamic_cast<StaticControl*>(control);
                    if (!label || label->text().isEmpty())
                        continue;
                    if (label->wordWrap()) {
                        EXPECT_LE(label->heightForWidth(label->width()), label->height())
                            << where << ": the text of " << ids[i] << " is cut";
                    } else {
                        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                                  label->width())
                            << where << ": the text of " << ids[i] << " is cut";
                    }
                }
            }
        });
        about.DoModal();
    }
    test::UseEnglishModule();
}

} // namespace
} // namespace kvx
