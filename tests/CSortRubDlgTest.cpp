#include "dialogs/CSortRubDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "catalogue/UnitCatalogue.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "settings/RubricOrder.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/ListBox.h"
#include "toolkit/Menu.h"
#include "toolkit/MenuBarWidget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace kvx {
namespace {

RubricOrder Reversed() {
    RubricOrder order{};
    for (int p = 0; p < kRubricCount; ++p)
        order[static_cast<size_t>(p)] = kRubricCount - 1 - p;
    return order;
}

RubricOrder CatalogueOrder() {
    RubricOrder order{};
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The order with the entry at `from` moved to `to`.
RubricOrder Moved(RubricOrder order, int from, int to) {
    const int index = order[static_cast<size_t>(from)];
    std::vector<int> rows(order.begin(), order.end());
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, index);
    std::copy(rows.begin(), rows.end(), order.begin());
    return order;
}

class SortRubDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        for (int i = 0; i < kRubricCount; ++i)
            catalogue_[i].name = u"Rubric " + std::u16string(RubricCode[static_cast<size_t>(i)]);
    }

    int Run(CSortRubDlg& dialog, const std::function<void()>& action) {
        ModalScript script;
        script.Then([&](Dialog&) { action(); });
        return dialog.DoModal();
    }

    static ListBox& List(CSortRubDlg& dialog) {
        return *dialog.ControlAs<ListBox>(CSortRubDlg::kRubricList);
    }

    // The stored "SortRub#p" values; -1 for an absent one.
    std::vector<int> Stored() const {
        std::vector<int> values;
        for (int p = 0; p < kRubricCount; ++p) {
            const std::string digits = std::to_string(p);
            values.push_back(
                settings_.ReadInt(stored::kSortedRubrics,
                                  u"SortRub#" + std::u16string(digits.begin(), digits.end()), -1));
        }
        return values;
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_F(SortRubDlgTest, ListsTheRubricsInTheGivenOrderWithNothingSelected) {
    const RubricOrder order = Reversed();
    CSortRubDlg dialog(catalogue_, order, settings_);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.Caption(), u"Sort rubrics");
        ASSERT_NE(dialog.MenuBar(), nullptr);
        EXPECT_NE(dialog.MenuBar()->FindCommand(kIdOk), nullptr);
        EXPECT_NE(dialog.MenuBar()->FindCommand(kIdCancel), nullptr);
        ASSERT_EQ(List(dialog).EntryCount(), kRubricCount);
        for (int p = 0; p < kRubricCount; ++p)
            EXPECT_EQ(List(dialog).EntryText(p), catalogue_[order[static_cast<size_t>(p)]].name);
        EXPECT_EQ(dialog.ListedOrder(), order);
        EXPECT_LT(List(dialog).SelectedIndex(), 0);
        for (CToolTipBitmapButton* button :
             {&dialog.UpButton(), &dialog.DownButton(), &dialog.RestoreButton()})
            EXPECT_TRUE(button->HasNormalImage());
    });
}

TEST_F(SortRubDlgTest, TheArrowsMoveTheSelectedRubricOnePlaceWithinTheList) {
    struct Case {
        const char* what;
        int selected; // -1: none
        int button;
        int taps;
        int endsAt; // -1: nothing moves
    };
    const Case cases[] = {
        {"up twice from 5", 5, CSortRubDlg::kUpButton, 2, 3},
        {"down three times from 5", 5, CSortRubDlg::kDownButton, 3, 8},
        {"up from the first row", 0, CSortRubDlg::kUpButton, 1, -1},
        {"down from the last row", 22, CSortRubDlg::kDownButton, 1, -1},
        {"down into the last row and past it", 21, CSortRubDlg::kDownButton, 2, 22},
        {"up into the first row and past it", 1, CSortRubDlg::kUpButton, 3, 0},
        {"up without a selection", -1, CSortRubDlg::kUpButton, 1, -1},
        {"down without a selection", -1, CSortRubDlg::kDownButton, 1, -1},
    };
    const RubricOrder order = Reversed();
    for (const Case& c : cases) {
        CSortRubDlg dialog(catalogue_, order, settings_);
        Run(dialog, [&] {
            if (c.selected >= 0)
                PickEntry(dialog, CSortRubDlg::kRubricList, c.selected);
            for (int tap = 0; tap < c.taps; ++tap)
                TapControl(dialog, c.button);
            const RubricOrder expected = c.endsAt < 0 ? order : Moved(order, c.selected, c.endsAt);
            EXPECT_EQ(dialog.ListedOrder(), expected) << c.what;
            for (int p = 0; p < kRubricCount; ++p)
                EXPECT_EQ(List(dialog).EntryText(p),
                          catalogue_[expected[static_cast<size_t>(p)]].name)
                    << c.what << " row " << p;
            EXPECT_EQ(List(dialog).SelectedIndex(), c.endsAt < 0 ? c.selected : c.endsAt) << c.what;
        });
        EXPECT_EQ(Stored(), std::vector<int>(kRubricCount, -1)) << c.what << ": nothing stored";
    }
}

TEST_F(SortRubDlgTest, RestoreAsksAndOnlyYesBringsBackTheCatalogueOrder) {
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        const RubricOrder order = Reversed();
        test::MessageBoxScript boxes;
        boxes.SetNextAnswer(answer);
        CSortRubDlg dialog(catalogue_, order, settings_);
        Run(dialog, [&] {
            PickEntry(dialog, CSortRubDlg::kRubricList, 4);
            TapControl(dialog, CSortRubDlg::kRestoreButton);
            if (answer == MessageAnswer::No) {
                EXPECT_EQ(dialog.ListedOrder(), order);
                EXPECT_EQ(List(dialog).SelectedIndex(), 4);
            } else {
                EXPECT_EQ(dialog.ListedOrder(), CatalogueOrder());
                EXPECT_EQ(List(dialog).EntryText(0), catalogue_[0].name);
                EXPECT_LT(List(dialog).SelectedIndex(), 0);
            }
        });
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, u"Restore the original order of the rubrics?");
        EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Question);
    }
}

TEST_F(SortRubDlgTest, OkWritesEveryPositionAndCancelWritesNothing) {
    // A damaged earlier order is replaced as a whole.
    settings_.WriteInt(stored::kSortedRubrics, u"SortRub#0", 99);
    settings_.WriteInt(stored::kSortedRubrics, u"SortRub#7", 7);
    const std::vector<int> before = Stored();
    const RubricOrder order = Reversed();
    {
        CSortRubDlg dialog(catalogue_, order, settings_);
        const int result = Run(dialog, [&] {
            PickEntry(dialog, CSortRubDlg::kRubricList, 2);
            TapControl(dialog, CSortRubDlg::kUpButton);
            dialog.SendCommand(kIdCancel);
        });
        EXPECT_EQ(result, kIdCancel);
        EXPECT_EQ(Stored(), before);
    }
    {
        CSortRubDlg dialog(catalogue_, order, settings_);
        const int result = Run(dialog, [&] {
            PickEntry(dialog, CSortRubDlg::kRubricList, 2);
            TapControl(dialog, CSortRubDlg::kUpButton);
            dialog.SendCommand(kIdOk);
        });
        EXPECT_EQ(result, kIdOk);
        const RubricOrder expected = Moved(order, 2, 1);
        EXPECT_EQ(Stored(), std::vector<int>(expected.begin(), expected.end()));
    }
    {
        test::MessageBoxScript boxes;
        boxes.SetNextAnswer(MessageAnswer::Yes);
        CSortRubDlg dialog(catalogue_, order, settings_);
        Run(dialog, [&] {
            TapControl(dialog, CSortRubDlg::kRestoreButton);
            dialog.SendCommand(kIdOk);
        });
        const RubricOrder identity = CatalogueOrder();
        EXPECT_EQ(Stored(), std::vector<int>(identity.begin(), identity.end()));
    }
}

// Through the grid window: OK changes the first page at once and the rubric menu at
// its next opening; after Cancel the order stays, but the menu is still refilled.
TEST(SortThroughTheGridTest, OkReordersThePageAndTheRubricMenuAtItsNextOpening) {
    test::UseEnglishModule();
    ResizeScreen(480, 640);
    constexpr int kRubricsPopup = 2;
    for (const int answer : {kIdOk, kIdCancel}) {
        test::TempFolder folder;
        const std::filesystem::path program = folder / "program";
        std::filesystem::create_directories(program);
        test::WriteUtf16File(program / "KVX Divaderar English.dat", u"LEN;Metre;$;$\n");
        CDivaderarApp app(u"", StartupPaths{program.native() + "/", folder / "user.sqlite",
                                            folder / "local-machine.sqlite"});
        CRubricsDlg grid(app);
        // The last rubric moved to the top by 22 taps on the up arrow.
        const RubricOrder moved = Moved(CatalogueOrder(), 22, 0);
        const RubricOrder expected = answer == kIdOk ? moved : CatalogueOrder();
        ModalScript script;
        script.Then([&](Dialog&) {
            ASSERT_NE(OpenMenuPopup(kRubricsPopup), nullptr); // the first filling
            MenuPopupPanel* panel = OpenMenuPopup(0);
            ASSERT_NE(panel, nullptr);
            for (int i = 0; i < panel->GetMenu().ItemCount(); ++i)
                if (panel->GetMenu().CommandAt(i) == CRubricsDlg::kSortRubrics)
                    panel->ActivateItem(i);

            EXPECT_EQ(grid.GetRubricOrder(), expected);
            EXPECT_EQ(grid.RubricButton(0).ToolTip().Text(), grid.Catalogue()[expected[0]].name);
            EXPECT_TRUE(grid.IsRubricMenuRebuildPending());
            panel = OpenMenuPopup(kRubricsPopup);
            ASSERT_NE(panel, nullptr);
            ASSERT_EQ(panel->GetMenu().ItemCount(), kRubricCount);
            for (int k = 0; k < kRubricCount; ++k)
                EXPECT_EQ(panel->GetMenu().CommandAt(k),
                          CRubricsDlg::kFirstRubricCommand + expected[static_cast<size_t>(k)]);
            grid.EndDialog(kIdCancel);
        });
        script.Then([&](Dialog& shown) {
            auto* sort = dynamic_cast<CSortRubDlg*>(&shown);
            ASSERT_NE(sort, nullptr);
            PickEntry(*sort, CSortRubDlg::kRubricList, 22);
            for (int tap = 0; tap < 22; ++tap)
                TapControl(*sort, CSortRubDlg::kUpButton);
            EXPECT_EQ(sort->ListedOrder(), moved);
            sort->SendCommand(answer);
        });
        grid.DoModal();
        EXPECT_EQ(script.Unscripted(), 0);
    }
}

} // namespace
} // namespace kvx
