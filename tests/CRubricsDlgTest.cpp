#include "app/CRubricsDlg.h"

#include "app/CDivaderarApp.h"
#include "app/UnitFindField.h"
#include "app/WindowRequests.h"
#include "conversion/CConvertDlg.h"
#include "currencies/CurrencyRates.h"
#include "demo/UiDriver.h"
#include "dialogs/CAboutDlg.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "history/ConversionMemory.h"
#include "platform/Text.h"
#include "resources/RenderedPictures.h"
#include "settings/RubricOrder.h"
#include "settings/StoredNames.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/Cursors.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/DialogLayout.h"
#include "toolkit/DropDownList.h"
#include "toolkit/Menu.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/Picture.h"
#include "toolkit/QtText.h"
#include "toolkit/TemplateRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr int kRubricsPopup = 2;

// A small definitions file: two currencies with their built-in rates and one
// length unit.
constexpr std::u16string_view kDefinitions = u"CNY;Euro;$;$;EUR\n"
                                             u"CNY;US dollar;$/1.1;$*1.1;USD\n"
                                             u"CNY;Pound;$/0.85;$*0.85;GBP\n"
                                             u"LEN;Metre;$;$\n";

using test::WriteUtf16File;

RubricOrder Reversed() {
    RubricOrder order{};
    for (int p = 0; p < kRubricCount; ++p)
        order[static_cast<size_t>(p)] = kRubricCount - 1 - p;
    return order;
}

std::string Where(QSize screen) {
    return std::to_string(screen.width()) + "x" + std::to_string(screen.height());
}

// A press and a release of the mouse on the item of a popup of the menu bar.
void ClickMenuItem(int barIndex, uint16_t command) {
    MenuPopupPanel* panel = OpenMenuPopup(barIndex);
    ASSERT_NE(panel, nullptr);
    int position = -1;
    for (int i = 0; i < panel->GetMenu().ItemCount(); ++i)
        if (panel->GetMenu().CommandAt(i) == command)
            position = i;
    ASSERT_GE(position, 0) << command;
    const QPointF at = panel->ItemRect(position).center();
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        {QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    }
}

// The grid with the conversion screen recorded instead of run, and the rate
// application counted.
class TestGrid : public CRubricsDlg {
public:
    using CRubricsDlg::CRubricsDlg;

    std::vector<int> opened;
    int ratesApplied = 0;
    int ratesAppliedDuringInit = -1;
    std::u16string dollarAfterInit;

    bool OnInitDialog() override {
        CRubricsDlg::OnInitDialog();
        ratesAppliedDuringInit = ratesApplied;
        if (Catalogue()[kCurrencyRubric].UnitCount() > 1)
            dollarAfterInit = Catalogue()[kCurrencyRubric].UnitAt(1).ToBase();
        return true;
    }
    void ApplyCurrencyRates() override {
        ++ratesApplied;
        CRubricsDlg::ApplyCurrencyRates();
    }

protected:
    void OpenConversion(int rubricIndex) override { opened.push_back(rubricIndex); }
};

// A key pressed where the keyboard's focus is, as the window system delivers it.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString()) {
    // The control with the window's focus, whether or not the window is active.
    QWidget* target = DeviceScreen::Instance().focusWidget();
    if (!target || target->window() != &DeviceScreen::Instance())
        target = &DeviceScreen::Instance();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

class RubricsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        std::filesystem::create_directories(program_);
        WriteUtf16File(program_ / "KVX Divaderar English.dat", kDefinitions);
    }

    // Runs the grid modally with the action inside its loop; the grid is ended
    // afterwards unless the action ended it.
    int Run(CRubricsDlg& grid, const std::function<void()>& action,
            const std::vector<std::function<void(Dialog&)>>& nested = {}) {
        ModalScript script;
        script.Then([&](Dialog&) { action(); });
        for (const auto& step : nested)
            script.Then(step);
        const int result = grid.DoModal();
        EXPECT_EQ(script.Unscripted(), 0) << "a dialog opened that the test did not expect";
        return result;
    }

    void StoreOrder(const RubricOrder& order) { WriteRubricOrder(app_.Settings(), order); }

    std::vector<std::u16string> ToolTips(CRubricsDlg& grid) const {
        std::vector<std::u16string> tips;
        for (int i = 0; i < CRubricsDlg::kButtonCount; ++i) {
            CToolTipBitmapButton& button = grid.RubricButton(i);
            if (!button.Button()->isHidden())
                tips.push_back(button.ToolTip().Text());
        }
        return tips;
    }
    std::vector<std::u16string> Names(const CRubricsDlg& grid, const RubricOrder& order, int first,
                                      int last) {
        std::vector<std::u16string> result;
        for (int p = first; p <= last; ++p)
            result.push_back(grid.Catalogue()[order[static_cast<size_t>(p)]].name);
        return result;
    }

    test::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    CDivaderarApp app_{u"", StartupPaths{program_.native() + "/", folder_ / "user.sqlite",
                                         folder_ / "local-machine.sqlite"}};
};

// A custom units file the reader could not take whole is told once a run, naming
// the file, and not again at the rebuilds that hidden units or rates cause.
TEST_F(RubricsDlgTest, ACustomUnitsFileCutOrNotUtf16IsToldOnceNamingIt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string_view told;
    };
    const std::string unit = "LEN;Span;$/0.2286;$*0.2286\r\n";
    const auto utf16 = [](std::string_view ascii) {
        std::string bytes("\xFF\xFE", 2);
        for (const char c : ascii)
            bytes.append({c, '\0'});
        return bytes;
    };
    std::string large = utf16("");
    while (large.size() <= (size_t{1} << 20))
        large += utf16(unit).substr(2);
    const Case cases[] = {
        {"UTF-8", unit, u"is not UTF-16 text"},
        {"larger than the bound", large, u"is larger than 1 MiB: only the units up to there"},
        {"no line end in the bound", utf16("LEN;Span;$;$;" + std::string(size_t{1} << 19, ' ')),
         u"has no line end in its first MiB, so none of its units"},
        {"units without formulas", utf16(unit + "LEN;Empty;;\r\n" + unit + "LEN;Cut;$\r\n"),
         u"without its formulas and were not read: 2, 4"},
    };
    const std::filesystem::path documents = folder_ / "Documents";
    std::filesystem::create_directories(documents);
    const char* before = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::filesystem::path file = documents / "KVX Divaderar Custom.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        test::MessageBoxScript boxes;
        boxes.SetNextAnswer(MessageAnswer::Ok);
        TestGrid grid(app_);
        Run(grid, [&] {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            const std::u16string& text = boxes.Shown()[0].text;
            EXPECT_NE(text.find(FromUtf8(file.string())), std::u16string::npos) << ToUtf8(text);
            EXPECT_NE(text.find(c.told), std::u16string::npos) << ToUtf8(text);
            EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Warning);
            grid.BuildCatalogue(); // as after the hidden units dialog
            EXPECT_EQ(boxes.Shown().size(), 1u);
        });
    }
    // A file read whole tells nothing.
    WriteUtf16File(file, u"LEN;Span;$/0.2286;$*0.2286\r\n");
    test::MessageBoxScript boxes;
    TestGrid grid(app_);
    Run(grid, [&] { EXPECT_TRUE(boxes.Shown().empty()); });
    if (before)
        ::setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(RubricsDlgTest, PagesShowNineteenRubricsOfTheOrderAndTheSecondPageTheLastFour) {
    const RubricOrder order = Reversed();
    StoreOrder(order);
    TestGrid grid(app_);
    Run(grid, [&] {
        EXPECT_EQ(grid.PageStart(), 0);
        EXPECT_EQ(ToolTips(grid), Names(grid, order, 0, 18));
        EXPECT_EQ(grid.NextPageButton().ToolTip().Text(), u"Next page");
        EXPECT_TRUE(grid.NextPageButton().HasNormalImage());

        TapControl(grid, CRubricsDlg::kNextPageButton);
        EXPECT_EQ(grid.PageStart(), 19);
        EXPECT_EQ(ToolTips(grid), Names(grid, order, 19, 22));
        for (int i = 0; i < CRubricsDlg::kButtonsPerPage; ++i)
            EXPECT_EQ(grid.RubricButton(i).Button()->isHidden(), i >= 4) << "button " << i;
        EXPECT_FALSE(grid.NextPageButton().Button()->isHidden());

        TapControl(grid, CRubricsDlg::kFirstRubricButton + 2);
        EXPECT_EQ(grid.opened, std::vector<int>{order[21]});

        TapControl(grid, CRubricsDlg::kNextPageButton);
        EXPECT_EQ(grid.PageStart(), 0);
        EXPECT_EQ(ToolTips(grid), Names(grid, order, 0, 18));
        TapControl(grid, CRubricsDlg::kFirstRubricButton);
        EXPECT_EQ(grid.opened, (std::vector<int>{order[21], order[0]}));
    });
}

// The first button has the focus, which shows only in an active window: the
// window is made active, as an earlier test leaves it, so that the ring is
// always drawn and looked for.
TEST_F(RubricsDlgTest, EachButtonDrawsThePictureOfItsRubricsCode) {
    StoreOrder(Reversed());
    TestGrid grid(app_);
    Run(grid, [&] {
        DeviceScreen::Instance().activateWindow();
        QApplication::setActiveWindow(&DeviceScreen::Instance());
        ASSERT_TRUE(grid.RubricButton(0).Button()->hasFocus());
        for (const auto& [button, code] : {std::pair{0, u"CUS"}, {1, u"CON"}, {18, u"MAS"}}) {
            QWidget* widget = grid.RubricButton(button).Button();
            QImage expected(widget->size(), QImage::Format_ARGB32_Premultiplied);
            // On the page, which takes the desktop theme's window colour.
            expected.fill(grid.palette().color(QPalette::Window));
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                Picture::Load(code)->Draw(painter, QRectF(widget->rect()));
                if (button == 0)
                    DrawFocusRing(painter, widget->rect());
            }
            const QImage drawn =
                widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(drawn, expected) << "button " << button;
        }
    });
}

// A start shows the grid at 480 x 640 with the rubrics in their first order. Its
// pictures must be among those that the build lays out together for the first
// screen (the marks of rendered-sizes.txt): a size left unmarked makes the start
// map the pages of other sizes with it.
TEST_F(RubricsDlgTest, TheFirstScreenDrawsOnlyPicturesLaidOutForIt) {
    TestGrid grid(app_);
    Run(grid, [&] {
        const RubricOrder order = LoadRubricOrder(app_.Settings());
        std::vector<std::pair<std::u16string, QSize>> drawn;
        for (int i = 0; i < CRubricsDlg::kButtonCount; ++i)
            if (const QWidget* button = grid.RubricButton(i).Button(); !button->isHidden())
                drawn.emplace_back(grid.Catalogue()[order[static_cast<size_t>(i)]].code,
                                   button->size());
        drawn.emplace_back(u"NEXTPAGEU", grid.NextPageButton().Button()->size());
        ASSERT_EQ(drawn.size(), size_t{CRubricsDlg::kButtonsPerPage + 1});
        for (const auto& [code, size] : drawn) {
            SCOPED_TRACE(ToUtf8(code) + " " + Where(size));
            const RenderedPicture* picture = FindRenderedPicture(code, size.width(), size.height());
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->firstScreen);
        }
    });
}

TEST_F(RubricsDlgTest, RubricMenuItemsOpenTheirRubricWhateverTheOrder) {
    StoreOrder(Reversed());
    TestGrid grid(app_);
    Run(grid, [&] {
        MenuPopupPanel* panel = OpenMenuPopup(kRubricsPopup);
        ASSERT_NE(panel, nullptr);
        const Menu& popup = panel->GetMenu();
        int position = -1;
        for (int i = 0; i < popup.ItemCount(); ++i)
            if (popup.CommandAt(i) == CRubricsDlg::kFirstRubricCommand + 5)
                position = i;
        EXPECT_EQ(position, 17); // the order is reversed
        panel->ActivateItem(position);
        EXPECT_EQ(grid.opened, std::vector<int>{5});
    });
}

TEST_F(RubricsDlgTest, TheRubricPopupIsFilledAtItsFirstOpeningInTwoColumns) {
    const RubricOrder order = Reversed();
    StoreOrder(order);
    TestGrid grid(app_);
    Run(grid, [&] {
        for (int opening = 0; opening < 2; ++opening) {
            MenuPopupPanel* panel = OpenMenuPopup(kRubricsPopup);
            ASSERT_NE(panel, nullptr);
            const Menu& popup = panel->GetMenu();
            ASSERT_EQ(popup.ItemCount(), kRubricCount) << "opening " << opening;
            for (int k = 0; k < kRubricCount; ++k) {
                const int index = order[static_cast<size_t>(k)];
                EXPECT_EQ(popup.CommandAt(k), CRubricsDlg::kFirstRubricCommand + index);
                EXPECT_EQ(popup.ItemAt(k)->text, grid.Catalogue()[index].name);
                EXPECT_EQ(popup.ItemAt(k)->columnBreak, k == 12) << "item " << k;
            }
            EXPECT_EQ(panel->ColumnCount(), 2);
            EXPECT_GT(panel->ItemRect(12).left(), panel->ItemRect(11).right());
            EXPECT_EQ(panel->ItemRect(12).top(), panel->ItemRect(0).top());
        }
    });
}

TEST_F(RubricsDlgTest, OnlyTheRubricPopupIsRebuiltAndOnlyWhileARebuildIsPending) {
    TestGrid grid(app_);
    Run(grid, [&] {
        ASSERT_NE(OpenMenuPopup(kRubricsPopup), nullptr); // the first filling
        grid.RequestRubricMenuRebuild();

        // The popups that begin with Exit (2) and with the rates update (32787).
        for (int bar : {0, 1}) {
            MenuPopupPanel* panel = OpenMenuPopup(bar);
            ASSERT_NE(panel, nullptr);
            const int count = panel->GetMenu().ItemCount();
            EXPECT_EQ(panel->GetMenu().CommandAt(0), bar == 0 ? 2 : 32787);
            EXPECT_GT(count, 1);
            EXPECT_TRUE(grid.IsRubricMenuRebuildPending());
        }

        // As after the sort dialog's OK: the new order is read, and the page and
        // the popup follow it.
        TapControl(grid, CRubricsDlg::kNextPageButton);
        RubricOrder sorted = Reversed();
        std::swap(sorted[0], sorted[22]);
        StoreOrder(sorted);
        grid.ReadRubricOrderAgain();
        EXPECT_EQ(grid.GetRubricOrder(), sorted);
        EXPECT_EQ(grid.PageStart(), 19);
        EXPECT_EQ(ToolTips(grid), Names(grid, sorted, 19, 22));

        MenuPopupPanel* panel = OpenMenuPopup(kRubricsPopup);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(grid.IsRubricMenuRebuildPending());
        ASSERT_EQ(panel->GetMenu().ItemCount(), kRubricCount);
        for (int k = 0; k < kRubricCount; ++k)
            EXPECT_EQ(panel->GetMenu().CommandAt(k),
                      CRubricsDlg::kFirstRubricCommand + sorted[static_cast<size_t>(k)]);
    });
}

TEST_F(RubricsDlgTest, FillRubricMenuLeavesEveryOtherPopupAlone) {
    TestGrid grid(app_);
    grid.RequestRubricMenuRebuild();
    struct Case {
        const char* what;
        std::function<void(Menu&)> build;
        int countAfter;
        bool stillPending;
    };
    const Case cases[] = {
        {"exit first",
         [](Menu& m) {
             m.AppendItem(u"Exit", 2);
             m.AppendItem(u"About", 32772);
         },
         2, true},
        {"rates first", [](Menu& m) { m.AppendItem(u"Update", 32787); }, 1, true},
        // A submenu with command 2 is no Exit item: this popup is taken for the
        // rubric popup and refilled.
        {"submenu first", [](Menu& m) { m.AppendPopup(u"Sub", std::make_unique<Menu>()); },
         kRubricCount, false},
    };
    for (const Case& c : cases) {
        grid.RequestRubricMenuRebuild();
        Menu popup;
        c.build(popup);
        grid.FillRubricMenu(popup);
        EXPECT_EQ(popup.ItemCount(), c.countAfter) << c.what;
        EXPECT_EQ(grid.IsRubricMenuRebuildPending(), c.stillPending) << c.what;
    }
    // Without a pending rebuild only the placeholder is replaced.
    Menu plain;
    plain.AppendItem(u"Other", 1234);
    grid.FillRubricMenu(plain);
    EXPECT_EQ(plain.ItemCount(), 1);
}

TEST(GridStretchTest, TheLongAxisStretchesFromTheThreeToFourShape) {
    struct Case {
        int width, height;
        bool stretched;
        double horizontal, vertical;
    };
    const Case cases[] = {
        {240, 400, true, 1.0, 1.25},
        {480, 800, true, 1.0, 1.25},
        {400, 240, true, 1.25, 1.0},
        {240, 320, false, 1, 1},
        {480, 640, false, 1, 1},
        {320, 240, false, 1, 1},
        {240, 240, false, 1, 1},
        // Closer to square than 3:4: the rows would be pulled into each other.
        {480, 560, false, 1, 1},
        {560, 480, false, 1, 1},
    };
    for (const Case& c : cases) {
        const auto stretch = ComputeGridStretch(c.width, c.height);
        ASSERT_EQ(stretch.has_value(), c.stretched) << c.width << "x" << c.height;
        if (!stretch)
            continue;
        EXPECT_DOUBLE_EQ(stretch->horizontal, c.horizontal);
        EXPECT_DOUBLE_EQ(stretch->vertical, c.vertical);
    }
    EXPECT_EQ(StretchPosition({10, 100}, {1.0, 1.25}), QPoint(10, 125));
    EXPECT_EQ(StretchPosition({101, 7}, {1.25, 1.0}), QPoint(126, 7)); // 126.25 cut
}

TEST_F(RubricsDlgTest, TheLayoutFollowsTheScreensShapeWithoutAccumulatingTheStretch) {
    TestGrid grid(app_);
    Run(grid, [&] {
        struct Case {
            QSize screen;
            uint16_t layout;
            GridStretch stretch;
        };
        constexpr uint16_t kPortrait = CRubricsDlg::kPortraitTemplate;
        constexpr uint16_t kLandscape = CRubricsDlg::kLandscapeTemplate;
        constexpr uint16_t kSquare = CRubricsDlg::kSquareTemplate;
        const Case cases[] = {
            {{240, 400}, kPortrait, {1.0, 1.25}}, {{400, 240}, kLandscape, {1.25, 1.0}},
            {{240, 240}, kSquare, {1.0, 1.0}},    {{240, 320}, kPortrait, {1.0, 1.0}},
            {{480, 640}, kPortrait, {1.0, 1.0}},  {{640, 480}, kLandscape, {1.0, 1.0}},
            {{240, 400}, kPortrait, {1.0, 1.25}}, // again, after other shapes
        };
        for (const Case& c : cases) {
            ResizeScreen(c.screen.width(), c.screen.height());
            // A second size change at the same size must not stretch again.
            grid.OnSize(c.screen.width(), c.screen.height());
            EXPECT_EQ(grid.TemplateId(), c.layout) << Where(c.screen);
            const DialogTemplate* layout = FindDialogTemplate(c.layout);
            ASSERT_NE(layout, nullptr);
            for (const ControlTemplate& place : layout->controls) {
                const QRect mapped =
                    MapDialogRect(grid.Scale(), place.x, place.y, place.cx, place.cy);
                const QRect actual = grid.Control(place.id)->geometry();
                EXPECT_EQ(actual.topLeft(), StretchPosition(mapped.topLeft(), c.stretch))
                    << Where(c.screen) << " control " << place.id;
                EXPECT_EQ(actual.size(), mapped.size());
            }
        }
    });
}

TEST_F(RubricsDlgTest, ButtonsStayInsideTheScreenAndApartAtAnyShape) {
    TestGrid grid(app_);
    Run(grid, [&] {
        for (const QSize screen :
             {QSize(480, 640), QSize(480, 800), QSize(480, 560), QSize(200, 900), QSize(900, 200),
              QSize(640, 480), QSize(800, 480), QSize(480, 480), QSize(1000, 620), QSize(700, 500),
              QSize(660, 480), QSize(500, 690)}) {
            ResizeScreen(screen.width(), screen.height());
            std::vector<QRect> places;
            for (int id = CRubricsDlg::kFirstRubricButton; id <= CRubricsDlg::kLastRubricButton;
                 ++id)
                places.push_back(grid.Control(id)->geometry());
            places.push_back(grid.Control(CRubricsDlg::kNextPageButton)->geometry());
            for (size_t i = 0; i < places.size(); ++i) {
                EXPECT_TRUE(grid.rect().contains(places[i])) << Where(screen) << " button " << i;
                for (size_t j = i + 1; j < places.size(); ++j)
                    EXPECT_FALSE(places[i].intersects(places[j]))
                        << Where(screen) << " buttons " << i << " and " << j;
            }
        }
    });
}

// A desktop window larger than the pictures need at their full size shows every
// rubric in the user's order on one centred page without the next-page button;
// the pocket screens, even those where the whole page would fit, page as ever.
// Turning between the two starts at the first page.
TEST_F(RubricsDlgTest, ALargeWindowShowsEveryRubricOnOnePageAndPocketScreensStillPage) {
    const RubricOrder order = Reversed();
    StoreOrder(order);
    TestGrid grid(app_);
    Run(grid, [&] {
        const std::vector<std::u16string> everyName = Names(grid, order, 0, kRubricCount - 1);
        struct Case {
            QSize screen;
            bool whole;
        };
        const Case cases[] = {
            {{480, 640}, false}, {{1024, 768}, true}, {{640, 480}, false}, {{1920, 1080}, true},
            {{480, 800}, false}, {{800, 480}, false}, {{480, 480}, false}, {{768, 1024}, true},
            {{900, 900}, true},  {{500, 560}, false}, {{240, 320}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(Where(c.screen));
            // Paged, the page turns before each size change, which keeps it
            // unless the layout changes.
            const bool wasWhole = grid.IsWholePage();
            if (!wasWhole)
                grid.NextPage();
            const int pageBefore = grid.PageStart();
            ResizeScreen(c.screen.width(), c.screen.height());
            EXPECT_EQ(grid.IsWholePage(), c.whole);
            EXPECT_EQ(grid.PageStart(), wasWhole == c.whole ? pageBefore : 0);
            EXPECT_EQ(grid.NextPageButton().Button()->isHidden(), c.whole);
            if (!c.whole) {
                EXPECT_EQ(ToolTips(grid),
                          Names(grid, order, grid.PageStart(), grid.PageStart() == 0 ? 18 : 22));
                continue;
            }
            EXPECT_EQ(grid.PageStart(), 0);
            EXPECT_EQ(ToolTips(grid), everyName);
            // The pictures at the size of the largest dialog font, apart, and the
            // grid in the middle of the window.
            EXPECT_EQ(grid.Scale().fontPixelSize, LargestDialogFontPixelSize());
            QRect bounds;
            std::vector<QRect> places;
            for (int i = 0; i < CRubricsDlg::kButtonCount; ++i) {
                const QRect place = grid.RubricButton(i).Button()->geometry();
                EXPECT_TRUE(grid.rect().contains(place)) << "button " << i;
                for (const QRect& other : places)
                    EXPECT_FALSE(place.intersects(other)) << "button " << i;
                places.push_back(place);
                bounds |= place;
            }
            EXPECT_LE(std::abs(bounds.center().x() - grid.rect().center().x()),
                      grid.RubricButton(0).Button()->width());
            EXPECT_LE(std::abs(bounds.center().y() - grid.rect().center().y()),
                      grid.RubricButton(0).Button()->height());
            grid.NextPage();
            EXPECT_EQ(grid.PageStart(), 0);
        }

        ResizeScreen(1920, 1080);
        TapControl(grid, CRubricsDlg::kLastButton);
        EXPECT_EQ(grid.opened, std::vector<int>{order[22]});
    });
}

// The keyboard and the mouse reach the buttons a whole page adds: the arrows
// go through the rubrics in their order, to the next-page button only where it
// shows, and up and down the columns; a mouse resting on the last rubric's button shows its name.
TEST_F(RubricsDlgTest, ArrowsAndTipsReachEveryButtonOfTheWholePage) {
    TestGrid grid(app_);
    Run(grid, [&] {
        DeviceScreen::Instance().activateWindow();
        QApplication::setActiveWindow(&DeviceScreen::Instance());
        for (const QSize screen : {QSize(480, 640), QSize(1920, 1080)}) {
            SCOPED_TRACE(Where(screen));
            ResizeScreen(screen.width(), screen.height());
            const bool whole = grid.IsWholePage();
            grid.RubricButton(17).Button()->setFocus();
            std::vector<QWidget*> visited;
            for (int step = 0; step < 2; ++step) {
                PressKey(Qt::Key_Right);
                visited.push_back(QApplication::focusWidget());
            }
            QWidget* afterPage = whole ? static_cast<QWidget*>(grid.RubricButton(19).Button())
                                       : grid.NextPageButton().Button();
            EXPECT_EQ(visited, (std::vector<QWidget*>{grid.RubricButton(18).Button(), afterPage}));
            PressKey(Qt::Key_Left);
            EXPECT_EQ(QApplication::focusWidget(), grid.RubricButton(18).Button());

            // Up and Down: the button below in the same column, and back.
            QWidget* start = grid.RubricButton(1).Button();
            start->setFocus();
            PressKey(Qt::Key_Down);
            const QWidget* below = QApplication::focusWidget();
            ASSERT_NE(below, start);
            EXPECT_GT(below->geometry().top(), start->geometry().bottom());
            EXPECT_LE(std::abs(below->geometry().center().x() - start->geometry().center().x()),
                      start->width() / 2);
            PressKey(Qt::Key_Up);
            EXPECT_EQ(QApplication::focusWidget(), start);
            PressKey(Qt::Key_Up); // no row above: the focus stays
            EXPECT_EQ(QApplication::focusWidget(), start);
        }

        CToolTipBitmapButton& last = grid.RubricButton(CRubricsDlg::kButtonCount - 1);
        OwnerDrawButton& widget = *last.Button();
        const QPointF centre = QRectF(widget.rect()).center();
        QEnterEvent enter(centre, widget.mapTo(widget.window(), centre),
                          widget.mapToGlobal(centre));
        QApplication::sendEvent(&widget, &enter);
        last.ToolTip().OnTimer(CPPCToolTips::kTimerId);
        ASSERT_NE(last.ToolTip().Window(), nullptr);
        EXPECT_TRUE(last.ToolTip().Window()->isVisible());
        EXPECT_EQ(last.ToolTip().Text(), grid.Catalogue()[grid.GetRubricOrder()[22]].name);
        EXPECT_EQ(ToU16String(widget.accessibleName()), last.ToolTip().Text());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
        EXPECT_TRUE(grid.opened.empty());
    });
}

TEST_F(RubricsDlgTest, StoredRatesAreAppliedFromTheLoopAfterEachBuild) {
    app_.Settings().WriteString(stored::kCurrencies, u"USD", u"0.75");
    TestGrid grid(app_);
    Run(grid, [&] {
        // Not during the initialisation, once its loop runs.
        EXPECT_EQ(grid.ratesAppliedDuringInit, 0);
        EXPECT_EQ(grid.dollarAfterInit, u"$*1.1");
        EXPECT_EQ(grid.ratesApplied, 1);
        const Rubric& currencies = grid.Catalogue()[kCurrencyRubric];
        EXPECT_EQ(currencies.UnitAt(1).FromBase(), u"$/0.75");
        EXPECT_EQ(currencies.UnitAt(1).ToBase(), u"$*0.75");
        EXPECT_EQ(currencies.UnitAt(2).ToBase(), u"$*0.85"); // no stored rate
        EXPECT_FALSE(IsWaitCursorShown());

        // A rebuild brings the definitions back, and the rates follow later.
        app_.Settings().WriteString(stored::kCurrencies, u"GBP", u"-0.9");
        grid.BuildCatalogue();
        EXPECT_EQ(grid.Catalogue()[kCurrencyRubric].UnitAt(1).ToBase(), u"$*1.1");
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.ratesApplied, 2);
        EXPECT_EQ(grid.Catalogue()[kCurrencyRubric].UnitAt(1).ToBase(), u"$*0.75");
        EXPECT_EQ(grid.Catalogue()[kCurrencyRubric].UnitAt(2).ToBase(), u"$*0.9");
    });
}

TEST_F(RubricsDlgTest, AMissingDefinitionsFileIsReportedOnceAndNoRatesAreApplied) {
    std::filesystem::remove(program_ / "KVX Divaderar English.dat");
    app_.Settings().WriteString(stored::kCurrencies, u"USD", u"0.75");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    TestGrid grid(app_);
    Run(grid, [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.ratesApplied, 0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, Language().GetText(5005));
        EXPECT_EQ(boxes.Shown()[0].caption, u"KVX Divaderar");
        EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::Ok);
        // The grid goes on with the rubrics' names and no units.
        EXPECT_EQ(ToolTips(grid).front(), u"Currencies");
        EXPECT_EQ(grid.Catalogue()[kCurrencyRubric].UnitCount(), 0);
    });
}

TEST_F(RubricsDlgTest, TheCloseButtonAndExitEndTheWindowWhichHasNoOkButton) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close button", [] { DeviceScreen::Instance().close(); }},
        {"Exit", [] { ChooseMenuItem(0, 0); }},
    };
    for (const auto& way : ways) {
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        const char* what = way.first;
        const std::function<void()>& close = way.second;
        TestGrid grid(app_);
        bool ended = false;
        Run(grid, [&] {
            EXPECT_EQ(DeviceScreen::Instance().TitleText(), QStringLiteral("KVX Divaderar"));
            EXPECT_FALSE(grid.IsDoneButtonVisible());
            EXPECT_TRUE(DeviceScreen::Instance().DoneButton()->isHidden());
            close();
            ended = grid.HasEnded();
        });
        EXPECT_TRUE(ended) << what;
        EXPECT_TRUE(grid.opened.empty());
    }
}

TEST_F(RubricsDlgTest, MenuOpensTheAboutBoxAndTheHelpAndGraysNoCommand) {
    test::ShellRecorder shell;
    TestGrid grid(app_);
    bool aboutShown = false;
    Run(grid,
        [&] {
            Menu* bar = grid.MenuBar();
            ASSERT_NE(bar, nullptr);
            for (uint16_t command : {2, 57670, 32772, 40003, 32773, 40002, 32776, 32787, 32820}) {
                ASSERT_NE(bar->FindCommand(command), nullptr) << command;
                EXPECT_FALSE(bar->FindCommand(command)->grayed) << command;
            }

            MenuPopupPanel* panel = OpenMenuPopup(0);
            ASSERT_NE(panel, nullptr);
            for (int i = 0; i < panel->GetMenu().ItemCount(); ++i)
                if (panel->GetMenu().ItemAt(i)->grayed)
                    panel->ActivateItem(i); // grayed: nothing opens
            ClickMenuItem(0, CRubricsDlg::kHelp);
            ClickMenuItem(0, CRubricsDlg::kAbout);
            EXPECT_TRUE(grid.IsRunning());
        },
        {[&](Dialog& shown) { aboutShown = dynamic_cast<CAboutDlg*>(&shown) != nullptr; }});
    EXPECT_TRUE(aboutShown);
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenInBrowser);
    EXPECT_EQ(shell.Requests()[0].target,
              HelpPageAddress(app_.ProgramFolder(), Language().GetText(2), u""));
}

TEST_F(RubricsDlgTest, AButtonOpensTheConversionScreenOfItsRubric) {
    StoreOrder(Reversed());
    CRubricsDlg grid(app_);
    std::u16string title;
    Run(grid, [&] { TapControl(grid, CRubricsDlg::kFirstRubricButton + 1); }, {[&](Dialog& shown) {
            ASSERT_NE(dynamic_cast<CConvertDlg*>(&shown), nullptr);
            title = shown.ControlText(CConvertDlg::kTitle).value_or(u"");
        }});
    EXPECT_EQ(title, grid.Catalogue()[21].name);
}

// Typing on the grid: each character as the keyboard delivers it.
void Type(std::u16string_view text) {
    for (const char16_t ch : text) {
        const QString typed(QChar(static_cast<char16_t>(ch)));
        const int key = QChar(ch).toUpper().unicode();
        PressKey(key, Qt::NoModifier, typed);
    }
}

std::vector<std::u16string> Rows(const UnitFindField& find) {
    std::vector<std::u16string> rows;
    for (int i = 0; i < find.List().count(); ++i)
        rows.push_back(ToU16String(find.List().item(i)->text()));
    return rows;
}

// The find field over the grid, with lengths and a mass that have symbols.
class FindFieldTest : public RubricsDlgTest {
protected:
    void SetUp() override {
        RubricsDlgTest::SetUp();
        WriteUtf16File(program_ / "KVX Divaderar English.dat",
                       std::u16string(kDefinitions) + u"LEN;Foot;$/0.3048;$*0.3048\n"
                                                      u"LEN;Furlong;$/201.168;$*201.168\n"
                                                      u"LEN;Inch;$/0.0254;$*0.0254\n"
                                                      u"MAS;Kilogram;$;$\n");
        std::ofstream symbols(program_ / "unit-symbols.tsv", std::ios::binary);
        symbols << "LEN\t0\t$\tm\nLEN\t1\t$/0.3048\tft\nLEN\t2\t$/201.168\tfur\n"
                   "LEN\t3\t$/0.0254\tin\nMAS\t0\t$\tkg\n";
    }

    // What the conversion screen opened by the grid showed.
    struct Shown {
        std::u16string title, entry, from, to, result;
    };
    static Shown Read(Dialog& screen) {
        Shown shown;
        EXPECT_NE(dynamic_cast<CConvertDlg*>(&screen), nullptr);
        const auto selected = [&](int id) {
            const DropDownList* list = screen.ControlAs<DropDownList>(id);
            return list ? list->EntryText(list->SelectedIndex()) : u"?";
        };
        shown = {screen.ControlText(CConvertDlg::kTitle).value_or(u""),
                 screen.ControlText(CConvertDlg::kEntry).value_or(u""),
                 selected(CConvertDlg::kFromList), selected(CConvertDlg::kToList),
                 screen.ControlText(CConvertDlg::kResult).value_or(u"")};
        return shown;
    }
};

TEST_F(FindFieldTest, TypedLettersListTheMatchesAndEnterOpensTheRubricWithTheUnitAsSource) {
    CRubricsDlg grid(app_);
    std::vector<std::u16string> rows;
    bool closedAfter = false;
    Shown shown;
    Run(grid,
        [&] {
            Type(u"furl");
            ASSERT_NE(grid.FindField(), nullptr);
            EXPECT_EQ(ToU16String(grid.FindField()->Line().text()), u"furl");
            rows = Rows(*grid.FindField());
            PressKey(Qt::Key_Return);
            closedAfter = !grid.FindField()->IsOpen();
        },
        {[&](Dialog& screen) { shown = Read(screen); }});
    EXPECT_EQ(rows, std::vector<std::u16string>{u"Furlong (fur) \u2014 Length"});
    EXPECT_EQ(shown.title, grid.Catalogue()[1].name);
    EXPECT_EQ(shown.from, u"Furlong (fur)");
    EXPECT_TRUE(closedAfter);
}

TEST_F(FindFieldTest, AWholeRequestOpensTheScreenConvertedAndOneAcrossRubricsOnlyExplains) {
    CRubricsDlg grid(app_);
    Shown shown;
    std::vector<std::u16string> requestRows;
    Run(grid,
        [&] {
            Type(u"12 ft in m");
            requestRows = Rows(*grid.FindField());
            PressKey(Qt::Key_Return);
        },
        {[&](Dialog& screen) { shown = Read(screen); }});
    // The result with both units' symbols, the rubric once.
    EXPECT_EQ(requestRows, std::vector<std::u16string>{u"12 ft \u2192 3.6576 m \u2014 Length"});
    EXPECT_EQ(shown.entry, u"12");
    EXPECT_EQ(shown.from, u"Foot (ft)");
    EXPECT_EQ(shown.to, u"Metre (m)");
    EXPECT_EQ(shown.result, u"3.6576");

    // Nothing opens: the run would count an unexpected dialog.
    CRubricsDlg again(app_);
    std::vector<std::u16string> rows;
    bool stillOpen = false;
    Run(again, [&] {
        Type(u"12 ft in kg");
        PressKey(Qt::Key_Return);
        rows = Rows(*again.FindField());
        stillOpen = again.FindField()->IsOpen();
    });
    EXPECT_EQ(rows,
              std::vector<std::u16string>{u"ft (Length) and kg (Mass) are of different rubrics."});
    EXPECT_TRUE(stillOpen);
}

TEST_F(FindFieldTest, AQuantityOfSeveralPartsOpensTheScreenSummedInItsFirstPartsUnit) {
    CRubricsDlg grid(app_);
    Shown shown;
    Run(grid,
        [&] {
            Type(u"5 ft 3 in in m");
            PressKey(Qt::Key_Return);
        },
        {[&](Dialog& screen) { shown = Read(screen); }});
    EXPECT_EQ(shown.entry, u"5.25");
    EXPECT_EQ(shown.from, u"Foot (ft)");
    EXPECT_EQ(shown.to, u"Metre (m)");
    EXPECT_EQ(shown.result, u"1.6002");

    CRubricsDlg again(app_);
    std::vector<std::u16string> rows;
    Run(again, [&] {
        Type(u"5 ft 3 kg m");
        PressKey(Qt::Key_Return);
        rows = Rows(*again.FindField());
    });
    EXPECT_EQ(rows,
              std::vector<std::u16string>{u"ft (Length) and kg (Mass) are of different rubrics."});
}

// Ctrl+C copies the typed request's result, unless part of the text is chosen.
TEST_F(FindFieldTest, CtrlCCopiesTheRequestsResultOrTheChosenText) {
    CRubricsDlg grid(app_);
    QString result, chosen, nothing;
    Run(grid, [&] {
        Type(u"12 ft in m");
        PressKey(Qt::Key_C, Qt::ControlModifier);
        result = QGuiApplication::clipboard()->text();
        grid.FindField()->Line().setSelection(0, 2);
        PressKey(Qt::Key_C, Qt::ControlModifier);
        chosen = QGuiApplication::clipboard()->text();
        // A text that is no request leaves the clipboard alone.
        grid.FindField()->Line().setText("furl");
        PressKey(Qt::Key_C, Qt::ControlModifier);
        nothing = QGuiApplication::clipboard()->text();
    });
    EXPECT_EQ(result, "3.6576");
    EXPECT_EQ(chosen, "12");
    EXPECT_EQ(nothing, "12");
}

// `--convert TEXT` opens the conversion screen on the request once the window
// runs, as the find field's Enter does.
TEST_F(FindFieldTest, TheCommandLinesRequestOpensTheConversionScreen) {
    CDivaderarApp app(u"--convert 5 ft 3 in in m",
                      StartupPaths{program_.native() + "/", folder_ / "user.sqlite",
                                   folder_ / "local-machine.sqlite"});
    CRubricsDlg grid(app);
    Shown shown;
    // The screen opens over the grid before or after the grid's own turn.
    const auto readTop = [&](Dialog&) {
        Dialog& top = *DeviceScreen::Instance().Dialogs().back();
        if (dynamic_cast<CConvertDlg*>(&top))
            shown = Read(top);
    };
    {
        ModalScript script;
        script.Then(readTop);
        script.Then(readTop);
        grid.DoModal();
    }
    EXPECT_EQ(shown.entry, u"5.25");
    EXPECT_EQ(shown.from, u"Foot (ft)");
    EXPECT_EQ(shown.to, u"Metre (m)");
    EXPECT_EQ(shown.result, u"1.6002");

    const auto requestOf = [](std::u16string_view line) {
        return ConvertRequestOf(line).value_or(u"(none)");
    };
    EXPECT_EQ(requestOf(u"--convert 12 ft in m"), u"12 ft in m");
    EXPECT_EQ(requestOf(u"--convert=12 ft"), u"12 ft");
    EXPECT_EQ(requestOf(u"--convert"), u"");
    EXPECT_EQ(requestOf(u"--converter 12"), u"(none)");
    EXPECT_EQ(requestOf(u"AppRunUpdateConnect"), u"(none)");
}

// A request handed to the running window leaves an open conversion screen, as
// Escape does, for its own; one that is no conversion stays in the field with the
// field's message.
TEST_F(FindFieldTest, ARequestTakesThePlaceOfAnOpenScreenAndABadOneStaysInTheField) {
    CRubricsDlg grid(app_);
    Shown first, second;
    std::vector<std::u16string> rows;
    bool fieldOpen = false;
    Run(grid,
        [&] {
            Type(u"1 kg in kg");
            PressKey(Qt::Key_Return);
            // The request follows once the first screen's loop has ended.
            for (int i = 0; i < 10 && second.entry.empty(); ++i)
                QCoreApplication::processEvents();
            grid.OpenRequest("12 ft in kg");
            rows = Rows(*grid.FindField());
            fieldOpen = grid.FindField()->IsOpen();
        },
        {[&](Dialog& screen) {
             first = Read(screen);
             grid.OpenRequest("5 ft 3 in in m");
         },
         [&](Dialog& screen) { second = Read(screen); }});
    EXPECT_EQ(first.result, u"1");
    // The screen left for the request kept its choices, as Escape keeps them.
    EXPECT_EQ(app_.Settings().Read(stored::FromUnit(u"MAS")), u"Kilogram");
    EXPECT_EQ(second.entry, u"5.25");
    EXPECT_EQ(second.result, u"1.6002");
    EXPECT_EQ(rows,
              std::vector<std::u16string>{u"ft (Length) and kg (Mass) are of different rubrics."});
    EXPECT_TRUE(fieldOpen);
}

// More matches than rows: the list shows as many as its height holds, not fewer
// and none cut off below, whatever the row height of the style, also after the
// screen turned with the field open; a row wider than the list brings no scroll
// bar that would take a row's place (it is drawn shortened instead).
TEST_F(FindFieldTest, RowsFillTheListToItsLastWholeRowAndNoneIsWiderThanIt) {
    std::u16string definitions(kDefinitions);
    definitions += u"LEN;Chain of the old surveyors that measured the fields of a parish by "
                   u"hand;$/20.1168;$*20.1168\n";
    for (int n = 1; n <= 80; ++n) {
        const std::u16string factor = FromUtf8(std::to_string(n));
        definitions += u"LEN;Chain " + factor + u";$/" + factor + u";$*" + factor + u"\n";
    }
    WriteUtf16File(program_ / "KVX Divaderar English.dat", definitions);
    struct Seen {
        int rows = 0, lastBottom = 0, rowHeight = 0, height = 0;
        bool scrollsSideways = true;
    };
    const QSize sizes[] = {{480, 640}, {640, 480}, {480, 640}};
    std::vector<Seen> seen;
    CRubricsDlg grid(app_);
    Run(grid, [&] {
        Type(u"chain");
        for (const QSize& size : sizes) {
            ResizeScreen(size.width(), size.height());
            const QListWidget& list = grid.FindField()->List();
            Seen now;
            now.rows = list.count();
            ASSERT_GT(now.rows, 0);
            now.lastBottom = list.visualItemRect(list.item(now.rows - 1)).bottom() + 1;
            now.rowHeight = list.sizeHintForRow(0);
            now.height = list.viewport()->height();
            now.scrollsSideways = list.horizontalScrollBar()->isVisible();
            seen.push_back(now);
        }
    });
    ASSERT_EQ(seen.size(), std::size(sizes));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << sizes[i].width() << "x" << sizes[i].height());
        EXPECT_LT(seen[i].rows, 81);
        EXPECT_LE(seen[i].lastBottom, seen[i].height);
        EXPECT_LT(seen[i].height - seen[i].lastBottom, seen[i].rowHeight);
        EXPECT_FALSE(seen[i].scrollsSideways);
    }
}

TEST_F(FindFieldTest, CtrlFAndTheMenuOpenTheFieldArrowsMoveAndEscapeClosesItOnly) {
    CRubricsDlg grid(app_);
    bool openedByKey = false, openedByMenu = false, closed = false, gridStayed = false;
    int rowAfterArrows = -1;
    Shown shown;
    Run(grid,
        [&] {
            PressKey(Qt::Key_F, Qt::ControlModifier);
            openedByKey = grid.FindField() && grid.FindField()->IsOpen() &&
                          grid.FindField()->Line().text().isEmpty();
            PressKey(Qt::Key_Escape);
            closed = !grid.FindField()->IsOpen();
            gridStayed = grid.IsRunning() && !grid.HasEnded();
            grid.SendCommand(CRubricsDlg::kFind);
            openedByMenu = grid.FindField()->IsOpen();
            // "f" finds Foot and Furlong by name; Down twice stops at the last row.
            Type(u"f");
            PressKey(Qt::Key_Down);
            PressKey(Qt::Key_Down);
            PressKey(Qt::Key_Up);
            rowAfterArrows = grid.FindField()->List().currentRow();
            PressKey(Qt::Key_Return);
        },
        {[&](Dialog& screen) { shown = Read(screen); }});
    EXPECT_TRUE(openedByKey);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(gridStayed);
    EXPECT_TRUE(openedByMenu);
    EXPECT_EQ(rowAfterArrows, 0);
    EXPECT_EQ(shown.from, u"Foot (ft)");
}

// The empty field: the favourites in their order, then the conversions made,
// newest first, each read whole by a screen reader. Alt+Up and Alt+Down move a
// favourite, Delete removes a row, and Enter reopens one with its entry, converted
// again with the rates of today.
TEST_F(FindFieldTest, TheEmptyFieldListsFavouritesThenRecentConversionsWhichReopenConverted) {
    CRubricsDlg grid(app_);
    std::vector<std::u16string> rows, moved, removed;
    QString spoken;
    int rowAfterMove = -1;
    Shown reopened;
    Run(grid,
        [&] {
            const Rubric& currencies = grid.Catalogue()[kCurrencyRubric];
            const Rubric& length = grid.Catalogue()[1];
            grid.Memory().Record(currencies, 1, 0, u"100", u"1", u"2026-01-02");
            grid.Memory().ToggleFavourite(length, 3, 1);
            grid.Memory().ToggleFavourite(length, 0, 2);
            // A request opened and left counts as a conversion.
            Type(u"12 ft in m");
            PressKey(Qt::Key_Return);
            PressKey(Qt::Key_F, Qt::ControlModifier);
            const UnitFindField& find = *grid.FindField();
            rows = Rows(find);
            spoken = find.List().item(0)->data(Qt::AccessibleTextRole).toString();
            PressKey(Qt::Key_Down, Qt::AltModifier);
            moved = Rows(find);
            rowAfterMove = find.List().currentRow();
            PressKey(Qt::Key_Down);
            PressKey(Qt::Key_Delete);
            removed = Rows(find);
            PressKey(Qt::Key_Return);
        },
        {[](Dialog&) {}, [&](Dialog& screen) { reopened = Read(screen); }});
    const std::u16string inches = u"\u2605 in \u2192 ft \u2014 Length";
    const std::u16string furlongs = u"\u2605 m \u2192 fur \u2014 Length";
    const std::u16string feet = u"12 ft \u2192 3.6576 m \u2014 Length";
    const std::u16string dollars =
        u"100 USD \u2192 1 EUR \u2014 " + grid.Catalogue()[kCurrencyRubric].name;
    EXPECT_EQ(rows, (std::vector{inches, furlongs, feet, dollars}));
    EXPECT_EQ(spoken, QStringLiteral("Favourite: in \u2192 ft \u2014 Length"));
    EXPECT_EQ(moved, (std::vector{furlongs, inches, feet, dollars}));
    EXPECT_EQ(rowAfterMove, 1);
    EXPECT_EQ(removed, (std::vector{furlongs, inches, dollars}));
    EXPECT_EQ(reopened.entry, u"100");
    EXPECT_EQ(reopened.result, u"110");
    // Reopened, the dollars are the newest conversion again.
    EXPECT_EQ(grid.Memory().Recent().Rows().front().entry, u"100");
}

TEST_F(FindFieldTest, TheMenuClearsTheHistoryAndItsSwitchTurnedOffClearsItAndRecordsNothing) {
    CRubricsDlg grid(app_);
    const auto keepsHistory = [] {
        MenuPopupPanel* panel = OpenMenuPopup(0);
        const MenuItem* item = nullptr;
        for (int i = 0; panel && i < panel->GetMenu().ItemCount(); ++i)
            if (panel->GetMenu().CommandAt(i) == CRubricsDlg::kKeepHistory)
                item = panel->GetMenu().ItemAt(i);
        DeviceScreen::Instance().GetMenuBarWidget().CloseMenus();
        return item && item->checked;
    };
    bool checkedAtFirst = false, checkedWhenOff = true;
    size_t afterClear = 1, whenOff = 1, favourites = 0;
    Run(grid,
        [&] {
            const Rubric& length = grid.Catalogue()[1];
            checkedAtFirst = keepsHistory();
            grid.Memory().Record(length, 1, 0, u"12", u"3.6576", u"2026-12-13");
            grid.Memory().ToggleFavourite(length, 1, 0);
            grid.SendCommand(CRubricsDlg::kClearHistory);
            afterClear = grid.Memory().Recent().Rows().size();
            grid.Memory().Record(length, 1, 0, u"12", u"3.6576", u"2026-12-13");
            grid.SendCommand(CRubricsDlg::kKeepHistory);
            checkedWhenOff = keepsHistory();
            Type(u"12 ft in m");
            PressKey(Qt::Key_Return);
            whenOff = grid.Memory().Recent().Rows().size();
            favourites = grid.Memory().Favourites().Rows().size();
        },
        {[](Dialog&) {}});
    EXPECT_TRUE(checkedAtFirst);
    EXPECT_EQ(afterClear, 0u);
    EXPECT_FALSE(checkedWhenOff);
    EXPECT_EQ(whenOff, 0u);
    EXPECT_EQ(favourites, 1u);
    EXPECT_EQ(app_.Settings().Read(stored::KeepHistory()), 0);
}

// The program from its start: the language, the grid as the main window, and
// nothing left once it has closed.
TEST_F(RubricsDlgTest, StartUpRunsTheGridAsTheMainWindowAndCleansUpAfterIt) {
    const StartupPaths paths{KVX_PROGRAM_DIR, folder_ / "start-user.sqlite",
                             folder_ / "start-local-machine.sqlite"};
    CDivaderarApp app(u"", paths);
    app.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");
    bool wasMainWindow = false;
    int rubricsWithUnits = 0;
    {
        ModalScript script;
        script.Then([&](Dialog& shown) {
            auto* grid = dynamic_cast<CRubricsDlg*>(&shown);
            ASSERT_NE(grid, nullptr);
            wasMainWindow = app.MainWindow() == grid;
            for (const Rubric& rubric : grid->Catalogue().Rubrics())
                rubricsWithUnits += rubric.UnitCount() > 0;
            ChooseMenuItem(0, 0);
        });
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(script.Unscripted(), 0);
    }
    EXPECT_EQ(app.ExitStatus(), 0);
    EXPECT_TRUE(wasMainWindow);
    EXPECT_EQ(rubricsWithUnits, kRubricCount - 1); // all but the custom units
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_TRUE(DeviceScreen::Instance().Dialogs().empty());
}

// A mouse resting on a rubric button shows the rubric's name in the tip window
// after the desktop's tooltip delay, and leaving hides it; every button carries
// its rubric's name as its accessible name, on both pages.
TEST_F(RubricsDlgTest, AMouseRestingOnAButtonShowsItsRubricsNameWhichIsAlsoItsAccessibleName) {
    TestGrid grid(app_);
    Run(grid, [&] {
        std::vector<std::u16string> accessible;
        for (int page = 0; page < 2; ++page) {
            for (int i = 0; i < CRubricsDlg::kButtonsPerPage; ++i) {
                CToolTipBitmapButton& button = grid.RubricButton(i);
                OwnerDrawButton& widget = *button.Button();
                if (widget.isHidden())
                    continue;
                const std::u16string name =
                    grid.Catalogue()[grid.GetRubricOrder()[static_cast<size_t>(grid.PageStart() +
                                                                               i)]]
                        .name;
                SCOPED_TRACE(ToUtf8(name));
                accessible.push_back(ToU16String(widget.accessibleName()));

                const QPointF centre = QRectF(widget.rect()).center();
                QEnterEvent enter(centre, widget.mapTo(widget.window(), centre),
                                  widget.mapToGlobal(centre));
                QApplication::sendEvent(&widget, &enter);
                CPPCToolTips& tip = button.ToolTip();
                ASSERT_NE(tip.Window(), nullptr);
                EXPECT_FALSE(tip.IsShowing());
                EXPECT_EQ(tip.Timers().Interval(CPPCToolTips::kTimerId), tip.HoverDelay());
                tip.OnTimer(CPPCToolTips::kTimerId);
                EXPECT_TRUE(tip.Window()->isVisible());
                EXPECT_EQ(tip.Text(), name);
                // It stays while the mouse rests, inside the screen, below the pointer.
                EXPECT_FALSE(tip.Timers().IsActive(CPPCToolTips::kTimerId));
                const QRect shown = tip.Window()->geometry();
                EXPECT_TRUE(DeviceScreen::Instance().rect().contains(shown));

                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&widget, &leave);
                EXPECT_EQ(tip.Window(), nullptr);
                EXPECT_EQ(tip.GetState(), CPPCToolTips::Idle);
            }
            grid.NextPage();
        }
        std::vector<std::u16string> names;
        for (int p = 0; p < kRubricCount; ++p)
            names.push_back(grid.Catalogue()[grid.GetRubricOrder()[static_cast<size_t>(p)]].name);
        EXPECT_EQ(accessible, names);
        EXPECT_EQ(grid.NextPageButton().Button()->accessibleName(), QStringLiteral("Next page"));
        EXPECT_TRUE(grid.opened.empty());
    });
}

// Escape in each dialog that the grid's menu opens does what its Cancel does;
// on the grid itself it does nothing (its Cancel would end the program).
TEST_F(RubricsDlgTest, EscapeCancelsEveryDialogButLeavesTheGridOpen) {
    const std::pair<const char*, uint16_t> commands[] = {
        {"options", CRubricsDlg::kHideUnits},        {"sort", CRubricsDlg::kSortRubrics},
        {"manual rates", CRubricsDlg::kManualRates}, {"update", CRubricsDlg::kUpdateRates},
        {"custom units", CRubricsDlg::kCustomUnits},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        TestGrid grid(app_);
        bool nestedEnded = false;
        bool gridStayed = false;
        Run(grid,
            [&, command = command] {
                grid.SendCommand(command);
                PressKey(Qt::Key_Escape);
                gridStayed = grid.IsRunning() && !grid.HasEnded();
            },
            {[&](Dialog& shown) {
                PressKey(Qt::Key_Escape);
                nestedEnded = shown.HasEnded();
            }});
        EXPECT_TRUE(nestedEnded);
        EXPECT_TRUE(gridStayed);
    }
}

// The menu bar as on a desktop: F10 opens the first popup with its first item
// marked, the arrows move within and between popups (over separators), Enter
// chooses, Escape closes; Alt with a popup's first letter opens that popup.
TEST_F(RubricsDlgTest, TheMenuBarAnswersTheKeyboard) {
    TestGrid grid(app_);
    MenuBarWidget& bar = DeviceScreen::Instance().GetMenuBarWidget();
    Run(grid, [&] {
        PressKey(Qt::Key_F10);
        MenuPopupPanel* panel = bar.OpenPanel(0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetMenu().CommandAt(panel->Highlighted()), CRubricsDlg::kExit);
        PressKey(Qt::Key_Down); // over the separator
        EXPECT_EQ(panel->GetMenu().CommandAt(panel->Highlighted()), CRubricsDlg::kFind);
        PressKey(Qt::Key_Up);
        PressKey(Qt::Key_Up); // round the end
        EXPECT_EQ(panel->GetMenu().CommandAt(panel->Highlighted()), CRubricsDlg::kAbout);

        PressKey(Qt::Key_Right);
        panel = bar.OpenPanel(0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetMenu().CommandAt(panel->Highlighted()), CRubricsDlg::kUpdateRates);
        PressKey(Qt::Key_Escape);
        EXPECT_EQ(bar.OpenPanel(0), nullptr);
        EXPECT_TRUE(grid.IsRunning());

        // "Rubrics": filled as it opens; Down and Enter choose the second rubric.
        PressKey(Qt::Key_R, Qt::AltModifier, QStringLiteral("r"));
        panel = bar.OpenPanel(0);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetMenu().ItemCount(), kRubricCount);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
        EXPECT_EQ(bar.OpenPanel(0), nullptr);
        EXPECT_EQ(grid.opened, std::vector<int>{grid.GetRubricOrder()[1]});
        // A letter no popup starts with is left to the window.
        PressKey(Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"));
        EXPECT_EQ(bar.OpenPanel(0), nullptr);
    });
}

// The device window's size and place are stored when the program ends and
// restored, inside the screen, at its next start; a first start gets its first
// size inside the screen's free area.
TEST_F(RubricsDlgTest, TheWindowKeepsItsSizeAndPlaceFromOneRunToTheNext) {
    const StartupPaths paths{KVX_PROGRAM_DIR, folder_ / "placed-user.sqlite",
                             folder_ / "placed-local-machine.sqlite"};
    DeviceScreen& screen = DeviceScreen::Instance();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const auto runProgram = [&](const std::function<void()>& whileOpen) {
        CDivaderarApp app(u"", paths);
        app.Settings().WriteString(u"Settings", u"LanguageDLLName", u"english.so");
        ModalScript script;
        script.Then([&](Dialog&) {
            whileOpen();
            ChooseMenuItem(0, 0);
        });
        app.InitInstance();
        EXPECT_EQ(script.Unscripted(), 0);
        return app.Settings().ReadInt(u"Settings", u"WindowWidth", -1);
    };

    const QRect placed(available.left() + 30, available.top() + 40, 400, 300);
    ASSERT_TRUE(available.contains(placed));
    EXPECT_EQ(runProgram([&] {
                  // Nothing stored yet.
                  EXPECT_EQ(screen.size(), FirstWindowSize(available, screen.minimumSize()));
                  EXPECT_TRUE(available.contains(screen.geometry()))
                      << available.width() << "x" << available.height();
                  screen.setGeometry(placed);
              }),
              400);
    QRect restored;
    runProgram([&] { restored = screen.geometry(); });
    EXPECT_EQ(restored, placed);

    // Stored beyond the screen: moved and shrunk into it.
    {
        CDivaderarApp app(u"", paths);
        app.Settings().WriteInt(u"Settings", u"WindowLeft", available.right() + 500);
        app.Settings().WriteInt(u"Settings", u"WindowWidth", available.width() + 300);
    }
    runProgram([&] { restored = screen.geometry(); });
    EXPECT_TRUE(available.contains(restored));
    EXPECT_EQ(restored.width(), available.width());
    EXPECT_EQ(restored.height(), 300);
    screen.ResizeScreen(QSize(480, 640));
}

// The first window and one restored from a larger screen, on screens whose free
// area the panels and the scale leave: each fits, in the shape of the screen,
// at the default size wherever that fits.
TEST(WindowPlacementTest, TheFirstWindowAndARestoredOneFitEveryScreen) {
    const QSize minimum(160, 160);
    struct Case {
        const char* screen;
        QRect available;
        QSize first;
    };
    const Case cases[] = {
        {"1920 x 1080, a panel below", {0, 0, 1920, 1040}, {480, 640}},
        {"exactly the default", {0, 0, 480, 640}, {480, 640}},
        {"480 pixels high", {0, 0, 800, 480}, {640, 480}},
        {"1024 x 600 netbook, a panel above", {0, 24, 1024, 576}, {640, 480}},
        {"1366 x 768 at 150 %, panels above and below", {0, 27, 911, 458}, {640, 458}},
        {"a phone held upright", {0, 0, 360, 560}, {360, 560}},
        {"a small landscape screen", {0, 0, 600, 400}, {600, 400}},
        {"a second screen left of the first", {-1024, 0, 1024, 552}, {640, 480}},
    };
    const QRect storedOnALargerScreen(1500, 900, 1200, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const QSize first = FirstWindowSize(c.available, minimum);
        EXPECT_EQ(first, c.first);
        EXPECT_TRUE(c.available.contains(FitIntoScreen(QRect({}, first), c.available, minimum)));
        const QRect restored = FitIntoScreen(storedOnALargerScreen, c.available, minimum);
        EXPECT_TRUE(c.available.contains(restored)) << restored.x() << "," << restored.y() << " "
                                                    << restored.width() << "x" << restored.height();
    }
}

TEST(WindowPlacementTest, AWindowIsFittedIntoTheFreeAreaOfItsScreen) {
    const QRect screen(0, 30, 1000, 700); // a panel above
    const QSize minimum(160, 160);
    struct Case {
        QRect stored;
        QRect expected;
    };
    for (const Case& c : {
             Case{{100, 100, 480, 640}, {100, 90, 480, 640}},  // too low: moved up
             Case{{-300, 50, 480, 500}, {0, 50, 480, 500}},    // off the left edge
             Case{{900, 100, 480, 500}, {520, 100, 480, 500}}, // off the right edge
             Case{{10, 0, 1500, 900}, {0, 30, 1000, 700}},     // larger than the screen
             Case{{10, 40, 50, 50}, {10, 40, 160, 160}},       // below the least size
             Case{{200, 200, 480, 400}, {200, 200, 480, 400}}, // inside: kept
         })
        EXPECT_EQ(FitIntoScreen(c.stored, screen, minimum), c.expected)
            << c.stored.x() << "," << c.stored.y();
}

} // namespace
} // namespace kvx
