#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "language/CreateMenuBar.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menu.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/TemplateRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QToolButton>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace kvx {
namespace {

// A menu bar of three popups; the second nests a popup; both the first and the
// third hold command 32816, as the precision and the sub-rubric placeholder do.
constexpr KvxMenuItemResource kItems[] = {
    {KvxMenuPopup, 0, u"&Edit"},
    {0, 32773, u"Paste"},
    {KvxMenuGrayed, 32774, u"Copy"},
    {KvxMenuSeparator, 0, nullptr},
    {KvxMenuLast, 32816, u"6"},
    {KvxMenuPopup, 0, u"View"},
    {0, 32800, u"General"},
    {KvxMenuPopup, 0, u"More"},
    {KvxMenuLast, 32801, u"Scientific"},
    {KvxMenuLast, 32802, u"Fixed"},
    {KvxMenuPopup | KvxMenuLast, 0, u"Rubrics"},
    {KvxMenuLast, 32816, u"#"},
};
constexpr KvxMenuResource kMenu{3004, kItems, std::size(kItems)};

TEST(MenuTest, BuildsPopupsSeparatorsAndFlagsFromTheFlatList) {
    const auto menu = Menu::FromResource(kMenu);
    ASSERT_EQ(menu->ItemCount(), 3);
    EXPECT_EQ(menu->CommandAt(0), -1);
    const Menu* edit = menu->PopupAt(0);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->ItemCount(), 4);
    EXPECT_EQ(edit->CommandAt(0), 32773);
    EXPECT_TRUE(edit->ItemAt(1)->grayed);
    EXPECT_EQ(edit->CommandAt(2), 0);
    EXPECT_TRUE(edit->ItemAt(2)->separator);
    const Menu* view = menu->PopupAt(1);
    ASSERT_EQ(view->ItemCount(), 3);
    EXPECT_EQ(view->PopupAt(1)->CommandAt(0), 32801);
    EXPECT_EQ(view->CommandAt(2), 32802);
    EXPECT_EQ(menu->PopupAt(2)->CommandAt(0), 32816);
    EXPECT_EQ(menu->CommandAt(3), -1);
    EXPECT_EQ(menu->ItemAt(3), nullptr);
}

TEST(MenuTest, AListWithoutItsLastMarksEndsAtItsEnd) {
    constexpr KvxMenuItemResource unterminated[] = {
        {KvxMenuPopup, 0, u"Open"},
        {0, 1, u"one"},
        {KvxMenuBreak, 2, u"two"},
    };
    const auto menu = Menu::FromResource({1, unterminated, std::size(unterminated)});
    ASSERT_EQ(menu->ItemCount(), 1);
    ASSERT_EQ(menu->PopupAt(0)->ItemCount(), 2);
    EXPECT_TRUE(menu->PopupAt(0)->ItemAt(1)->columnBreak);
    EXPECT_EQ(Menu::FromResource({1, unterminated, 0})->ItemCount(), 0);
}

TEST(MenuTest, RadioMarkGreyingAndDeletionWorkWithinTheMenuGiven) {
    const auto menu = Menu::FromResource(kMenu);
    Menu& rubrics = *menu->PopupAt(2);
    Menu& edit = *menu->PopupAt(0);
    // The sub-rubric placeholder goes; the precision item of the same id stays.
    EXPECT_TRUE(rubrics.DeleteCommand(32816));
    EXPECT_EQ(rubrics.ItemCount(), 0);
    EXPECT_EQ(edit.CommandAt(3), 32816);
    EXPECT_FALSE(rubrics.DeleteCommand(32816));

    Menu& view = *menu->PopupAt(1);
    EXPECT_TRUE(view.CheckRadio(32800, 32802, 32801)); // found in the nested popup
    EXPECT_TRUE(view.FindCommand(32801)->radio && view.FindCommand(32801)->checked);
    EXPECT_TRUE(view.CheckRadio(32800, 32802, 32802));
    EXPECT_FALSE(view.FindCommand(32801)->checked);
    EXPECT_TRUE(view.FindCommand(32802)->checked);
    EXPECT_FALSE(view.CheckRadio(32800, 32802, 32773));

    EXPECT_TRUE(edit.EnableCommand(32774, true));
    EXPECT_FALSE(edit.ItemAt(1)->grayed);
    EXPECT_TRUE(edit.EnableCommand(32773, false));
    EXPECT_TRUE(edit.ItemAt(0)->grayed);
    EXPECT_TRUE(edit.DeleteAt(0));
    EXPECT_EQ(edit.CommandAt(0), 32774);
    EXPECT_FALSE(edit.DeleteAt(7));
}

constexpr std::array<ControlTemplate, 0> kNoControls{};
constexpr std::array kTemplates{
    DialogTemplate{9301, 160, 165, u"Menus", u"MS Shell Dlg", 8, kNoControls},
};

// Fills the rubric popup at its first opening, as the grid window does.
class MenuDialog : public Dialog {
public:
    MenuDialog() : Dialog(9301) {}
    std::vector<int> commands;
    std::vector<std::pair<Menu*, int>> openings;

    bool HandleEvent(const Event& event) override {
        static const EventTable<MenuDialog> table{
            OnMenuPopup(&MenuDialog::OnInitMenuPopup),
            OnCommandRange(10401, 10423, &MenuDialog::OnCommandId),
            OnCommandRange(32773, 32802, &MenuDialog::OnCommandId),
        };
        return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
    }

private:
    void OnInitMenuPopup(const Event& event) {
        Menu& popup = *event.popup;
        openings.emplace_back(&popup, event.value);
        if (popup.CommandAt(0) != 32816 || event.value != 2)
            return;
        popup.DeleteCommand(32816);
        for (int k = 0; k < 23; ++k)
            popup.AppendItem(u"Rubric " + std::u16string(1, char16_t(u'A' + k)),
                             static_cast<uint16_t>(10401 + k),
                             k == 12 ? MenuAppendBreak : MenuAppendNone);
    }
    void OnCommandId(int id) { commands.push_back(id); }
};

class MenuBarTest : public test::OwnTemplatesTest {
protected:
    MenuBarTest() : OwnTemplatesTest(kTemplates) {}
};

TEST_F(MenuBarTest, PopupIsPreparedBeforeItOpensAndABreakStartsASecondColumn) {
    MenuDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        ASSERT_TRUE(CreateMenuBar(shown, kMenuBarFromMenuResource, &kMenu));
        MenuBarWidget& bar = DeviceScreen::Instance().GetMenuBarWidget();
        ASSERT_EQ(bar.ButtonCount(), 3);
        EXPECT_EQ(bar.Button(0)->text(), "Edit");

        MenuPopupPanel* panel = OpenMenuPopup(2);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(dialog.openings.size(), 1u);
        EXPECT_EQ(dialog.openings[0].second, 2);
        EXPECT_EQ(panel->GetMenu().ItemCount(), 23);
        EXPECT_EQ(panel->ColumnCount(), 2);
        // 12 items in the first column, 11 in the second, side by side.
        EXPECT_EQ(panel->ItemRect(0).x(), panel->ItemRect(11).x());
        EXPECT_GT(panel->ItemRect(12).x(), panel->ItemRect(11).right());
        EXPECT_EQ(panel->ItemRect(12).y(), panel->ItemRect(0).y());
        EXPECT_EQ(panel->ItemRect(22).x(), panel->ItemRect(12).x());
        // The popup lies on the screen, above the menu bar.
        const QRect onScreen(panel->pos(), panel->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), ScreenSize()).contains(onScreen));
        EXPECT_LE(onScreen.bottom(), bar.y());

        panel->ActivateItem(15);
        EXPECT_EQ(bar.OpenPanel(), nullptr);
        // Opened again: already filled, so the dialog leaves it as it is.
        panel = OpenMenuPopup(2);
        EXPECT_EQ(panel->GetMenu().ItemCount(), 23);
        bar.CloseMenus();
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.commands, std::vector<int>{10416});
}

TEST_F(MenuBarTest, NestedPopupsGreyedItemsAndSeparatorsBehaveAsOnTheDevice) {
    MenuDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        ASSERT_TRUE(CreateMenuBar(shown, kMenuBarFromMenuResource, &kMenu));
        MenuPopupPanel* edit = OpenMenuPopup(0);
        edit->ActivateItem(1); // greyed
        edit->ActivateItem(2); // separator
        ASSERT_NE(DeviceScreen::Instance().GetMenuBarWidget().OpenPanel(), nullptr);
        edit->ActivateItem(0);

        MenuPopupPanel* view = OpenMenuPopup(1);
        view->ActivateItem(1); // opens "More" beside it
        MenuPopupPanel* more = DeviceScreen::Instance().GetMenuBarWidget().OpenPanel(1);
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(dialog.openings.back().second, 1);
        EXPECT_EQ(dialog.openings.back().first, &more->GetMenu());
        more->ActivateItem(0);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.commands, (std::vector<int>{32773, 32801}));
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

TEST_F(MenuBarTest, ScreenReadersFindAMenuBarWithPopupMenusAndTheirItems) {
    MenuDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        ASSERT_TRUE(CreateMenuBar(shown, kMenuBarFromMenuResource, &kMenu));
        MenuBarWidget& bar = DeviceScreen::Instance().GetMenuBarWidget();
        QAccessibleInterface* window = Accessible(&DeviceScreen::Instance());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Window);
        EXPECT_EQ(window->text(QAccessible::Name), "KVX Divaderar");
        EXPECT_EQ(Accessible(&bar)->role(), QAccessible::MenuBar);
        QAccessibleInterface* edit = Accessible(bar.Button(0));
        EXPECT_EQ(edit->role(), QAccessible::MenuItem);
        EXPECT_EQ(edit->text(QAccessible::Name), "Edit");
        EXPECT_TRUE(edit->state().hasPopup);

        MenuPopupPanel* panel = OpenMenuPopup(0);
        ASSERT_NE(panel, nullptr);
        QAccessibleInterface* popup = Accessible(panel);
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        EXPECT_EQ(popup->text(QAccessible::Name), "Edit");
        ASSERT_EQ(popup->childCount(), 4);
        struct Expected {
            QAccessible::Role role;
            const char* name;
            bool disabled;
        };
        const Expected items[] = {{QAccessible::MenuItem, "Paste", false},
                                  {QAccessible::MenuItem, "Copy", true},
                                  {QAccessible::Separator, "", true},
                                  {QAccessible::MenuItem, "6", false}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface* item = popup->child(i);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->role(), items[i].role);
            EXPECT_EQ(item->text(QAccessible::Name), items[i].name);
            EXPECT_EQ(item->state().disabled, items[i].disabled);
            EXPECT_EQ(item->parent(), popup);
            EXPECT_EQ(popup->indexOfChild(item), i);
        }
        panel->SetHighlighted(3);
        EXPECT_TRUE(popup->child(3)->state().focused);
        EXPECT_FALSE(popup->child(0)->state().focused);

        // Its press action chooses the item, from the dialog's loop.
        QAccessibleActionInterface* press = popup->child(0)->actionInterface();
        ASSERT_NE(press, nullptr);
        press->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.OpenPanel(), nullptr);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.commands, std::vector<int>{32773});
}

TEST_F(MenuBarTest, TheKeyboardOpensAMenuAtItsFirstItemWhateverThePointerRestsOn) {
    MenuDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        ASSERT_TRUE(CreateMenuBar(shown, kMenuBarFromMenuResource, &kMenu));
        MenuBarWidget& bar = DeviceScreen::Instance().GetMenuBarWidget();
        for (const auto& [key, modifiers, text] :
             {std::tuple{int(Qt::Key_F10), Qt::NoModifier, QString()},
              std::tuple{int(Qt::Key_V), Qt::AltModifier, QStringLiteral("v")}}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(bar.HandleKey(key, modifiers, text));
            MenuPopupPanel* panel = bar.OpenPanel();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->Highlighted(), 0);
            // The pointer rests where the popup opened: its move event is no choice.
            const QPoint resting = panel->mapFromGlobal(QCursor::pos());
            QMouseEvent still(QEvent::MouseMove, resting, QCursor::pos(), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &still);
            EXPECT_EQ(panel->Highlighted(), 0);
            // A pointer that really moves marks the item under it.
            const QPoint last = panel->ItemRect(panel->GetMenu().ItemCount() - 1).center();
            QMouseEvent moved(QEvent::MouseMove, last, panel->mapToGlobal(last), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &moved);
            EXPECT_EQ(panel->Highlighted(), panel->GetMenu().ItemCount() - 1);
            bar.CloseMenus();
        }
    });
    dialog.DoModal();
}

TEST_F(MenuBarTest, MenuBarComesFromTheLanguageModule) {
    test::UseEnglishModule();
    MenuDialog dialog;
    ModalScript script;
    script.Then([](Dialog& shown) {
        ASSERT_TRUE(CreateMenuBar(shown, kMenuBarFromMenuResource, 3001));
        ASSERT_NE(shown.MenuBar(), nullptr);
        EXPECT_GT(shown.MenuBar()->ItemCount(), 0);
        EXPECT_NE(shown.MenuBar()->FindCommand(32774), nullptr);
        EXPECT_FALSE(CreateMenuBar(shown, kMenuBarFromMenuResource, 4999));
    });
    dialog.DoModal();
}

} // namespace
} // namespace kvx
