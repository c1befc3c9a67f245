/*
 * Drives the conversion screen CConvertDlg as a user would: keypad taps, list picks, menu commands
 * and key presses sent to the focused control, all inside its modal loop through ModalScript.
 * Rubrics come either from the English catalogue built from the program folder or from small
 * fixtures whose list order, hidden units, sub-rubrics and symbols differ on purpose. Each fixture
 * instance has its own settings store in a temporary folder, so the choices the screen stores can
 * be read back directly or by opening the screen again. Results and their formatting, editing, the
 * clipboard, screen turns, accessibility, results in parts and the remembering hooks are all
 * checked.
 */
#include "conversion/CConvertDlg.h"

#include "catalogue/UnitCatalogue.h"
#include "conversion/Arithmetic.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/CatalogueBuilder.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"
#include "toolkit/Accessibility.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/Menu.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/QtText.h"
#include "toolkit/StaticControl.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace kvx {
namespace {

using Dlg = CConvertDlg;

// Store section that holds the screen's choices, under keys that begin with the rubric's code.
constexpr std::u16string_view kSection = u"Settings";

// Popups of the conversion screen's menu bars, by position in the bar.
constexpr int kEditPopup = 0;
constexpr int kNotationPopup = 1;
constexpr int kPrecisionPopup = 2;
constexpr int kSubRubricPopup = 3;
// Item positions within the Edit popup.
constexpr int kPasteItem = 0;
constexpr int kCopyItem = 1;

// Builds a unit from its name, its expressions to and from the base unit (where $ stands for the
// value), its extra field and its hidden flag.
UnitDef MakeUnit(std::u16string_view name, std::u16string_view toBase, std::u16string_view fromBase,
                 std::u16string_view extra = {}, int hidden = 0) {
    UnitDef unit;
    unit.SetName(name);
    unit.SetToBase(toBase);
    unit.SetFromBase(fromBase);
    unit.SetExtra(extra);
    unit.SetHidden(hidden);
    return unit;
}

// A length rubric whose unit order differs from the list order: "millimetre" comes
// before "Mile" in the rubric but after it in the list, and one unit is hidden.
Rubric LengthFixture() {
    Rubric rubric;
    rubric.name = u"Length";
    rubric.code = u"LEN";
    rubric.AppendUnit(MakeUnit(u"metre", u"$", u"$"));
    rubric.AppendUnit(MakeUnit(u"millimetre", u"$/1000", u"$*1000"));
    // Hidden: it is never listed, and a stored choice of it selects nothing.
    rubric.AppendUnit(MakeUnit(u"Yard", u"$*0.9144", u"$/0.9144", u"", 1));
    rubric.AppendUnit(MakeUnit(u"Mile", u"$*1609.344", u"$/1609.344"));
    rubric.AppendUnit(MakeUnit(u"Foot", u"$*0.3048", u"$/0.3048"));
    rubric.AppendUnit(MakeUnit(u"inch", u"$*0.0254", u"$/0.0254"));
    return rubric;
}

// A rubric with two sub-rubrics; the "extra" field's first digit names the
// sub-rubric of each unit.
Rubric LightFixture() {
    Rubric rubric;
    rubric.name = u"Light";
    rubric.code = u"LUX";
    rubric.subRubrics = {u"Illuminance", u"Luminance"};
    // The first digit of extra is 0 for Illuminance and 1 for Luminance.
    rubric.AppendUnit(MakeUnit(u"lux", u"$", u"$", u"0"));
    rubric.AppendUnit(MakeUnit(u"nit", u"$", u"$", u"1"));
    rubric.AppendUnit(MakeUnit(u"phot", u"$*10000", u"$/10000", u"0"));
    rubric.AppendUnit(MakeUnit(u"stilb", u"$*10000", u"$/10000", u"1"));
    rubric.AppendUnit(MakeUnit(u"kilolux", u"$*1000", u"$/1000", u"0"));
    return rubric;
}

std::vector<std::u16string> EntriesOf(const DropDownList& list) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.EntryCount(); ++i)
        texts.push_back(list.EntryText(i));
    return texts;
}

// A key pressed where the keyboard's focus is, as the window system delivers it.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString()) {
    // The control with the window's focus, whether or not the window is active.
    QWidget* target = DeviceScreen::Instance().focusWidget();
    // Falls back to the screen itself when no control has focus.
    if (!target)
        target = &DeviceScreen::Instance();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent is synchronous, so the screen has handled the key by the time this returns.
    QApplication::sendEvent(target, &press);
}

class ConvertDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        // The clipboard is cleared so that Paste starts greyed.
        QGuiApplication::clipboard()->clear();
    }

    // Runs the screen of the rubric modally; `act` runs inside its loop and may end
    // it, otherwise the screen is cancelled afterwards.
    void Run(Rubric& rubric, const std::function<void(Dlg&)>& act) {
        // Built on the fixture's store, so the choices it stores on closing are visible to the
        // test afterwards.
        Dlg screen(rubric, settings);
        ModalScript script;
        script.Then([&](Dialog&) { act(screen); });
        screen.DoModal();
        // Every dialog that was shown met the one script step.
        EXPECT_EQ(script.Unscripted(), 0);
    }

    static DropDownList& List(Dlg& screen, int id) { return *screen.ControlAs<DropDownList>(id); }
    static std::u16string Text(Dlg& screen, int id) {
        // "?" marks a control that has no text.
        return screen.ControlText(id).value_or(u"?");
    }
    static std::u16string Selected(Dlg& screen, int id) {
        DropDownList& list = List(screen, id);
        return list.EntryText(list.SelectedIndex());
    }
    // Picks the entry of the unit with that name, as the user does.
    static void Pick(Dlg& screen, int id, std::u16string_view text) {
        // By the unit's name: a unit with symbols shows "Foot (ft)".
        const std::vector<std::u16string> texts = EntriesOf(List(screen, id));
        // Entries with symbols read like "Foot (ft)", so the name followed by " (" matches too;
        // the first match in list order is picked.
        const std::u16string withSymbol = std::u16string(text) + u" (";
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& entry) {
            return entry == text || entry.starts_with(withSymbol);
        });
        ASSERT_NE(found, texts.end()) << ToUtf8(text);
        PickEntry(screen, id, static_cast<int>(found - texts.begin()));
    }
    // Types with the keypad; 'b' stands for the backspace key.
    static void Tap(Dlg& screen, std::u16string_view keys) {
        constexpr std::u16string_view kKeys = u"0123456789.-+*/e"; // in id order
        // Keeps this string in step with the screen's key ids: sixteen keys from kFirstKey to
        // kLastKey.
        static_assert(Dlg::kFirstKey + static_cast<int>(kKeys.size()) - 1 == Dlg::kLastKey);
        std::map<char16_t, int> ids{{u'b', Dlg::kBackspaceKey}};
        for (size_t i = 0; i < kKeys.size(); ++i)
            ids[kKeys[i]] = Dlg::kFirstKey + static_cast<int>(i);
        for (char16_t key : keys)
            ASSERT_TRUE(TapControl(screen, ids.at(key)));
    }
    // Opens the popup to read one item, then closes the menus; it gives null when the popup did
    // not open.
    static MenuItem* PopupItem(int popup, int position) {
        MenuPopupPanel* panel = OpenMenuPopup(popup);
        MenuItem* item = panel ? panel->GetMenu().ItemAt(position) : nullptr;
        DeviceScreen::Instance().GetMenuBarWidget().CloseMenus();
        return item;
    }
    // The commands of a popup that carry a radio mark, after it opened.
    static std::vector<int> MarkedCommands(int popup) {
        MenuPopupPanel* panel = OpenMenuPopup(popup);
        std::vector<int> marked;
        // Only items that are both radio items and checked count.
        for (int i = 0; panel && i < panel->GetMenu().ItemCount(); ++i) {
            const MenuItem* item = panel->GetMenu().ItemAt(i);
            if (item->checked && item->radio)
                marked.push_back(item->command);
        }
        DeviceScreen::Instance().GetMenuBarWidget().CloseMenus();
        return marked;
    }
    std::u16string Stored(std::u16string_view name) {
        // "<absent>" tells a missing value apart from an empty one.
        return settings.ReadString(kSection, name, u"<absent>");
    }

    test::TempFolder folder;
    Registry hive{folder / "user.sqlite"};
    SettingsStore settings{hive};
};

TEST_F(ConvertDlgTest, TwelveFeetOnTheKeypadReadAsMetresInTheEnglishCatalogue) {
    UnitCatalogue catalogue;
    // The English catalogue from the program folder, built on the fixture's store.
    BuildCatalogue(catalogue,
                   {[](uint16_t id) { return Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
                   settings);
    Rubric& length = catalogue[*FindRubricIndex(u"LEN")];
    ASSERT_GT(length.UnitCount(), 2);

    Run(length, [&](Dlg& screen) {
        // The first opening: localised, nothing chosen, the default notation.
        EXPECT_EQ(ToU16String(DeviceScreen::Instance().TitleText()), u"Conversion");
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Length");
        EXPECT_EQ(Text(screen, Dlg::kFromLabel), u"From:");
        EXPECT_EQ(Text(screen, Dlg::kToLabel), u"To:");
        // On a first opening nothing is chosen, so both lists are at -1.
        EXPECT_EQ(List(screen, Dlg::kFromList).SelectedIndex(), -1);
        EXPECT_EQ(List(screen, Dlg::kToList).SelectedIndex(), -1);
        EXPECT_EQ(screen.Notation(), ResultNotation::General);
        // General notation with 8 digits is the default.
        EXPECT_EQ(screen.Precision(), 8);
        // Three menu popups for a rubric without sub-rubrics; the Light fixture adds a fourth.
        EXPECT_EQ(DeviceScreen::Instance().GetMenuBarWidget().ButtonCount(), 3);

        Tap(screen, u"12");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"12");
        // There is no result until both units are chosen.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
        Pick(screen, Dlg::kFromList, u"Foot");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
        Pick(screen, Dlg::kToList, u"Metre");
        // 12 ft × 0.3048 = 3.6576 m.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"3.6576");

        // The same unit on both sides goes through the base unit and back.
        Pick(screen, Dlg::kToList, u"Foot");
        // 12 ft converted to metres and back gives 12 again.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"12");

        auto* title = screen.ControlAs<StaticControl>(Dlg::kTitle);
        auto* result = screen.ControlAs<StaticControl>(Dlg::kResult);
        EXPECT_EQ(title->font().weight(), QFont::Bold);
        EXPECT_EQ(result->font().weight(), QFont::Bold);
        EXPECT_EQ(title->TextColour(), QColor(0, 160, 0));
        EXPECT_EQ(result->TextColour(), QColor(192, 0, 0));
    });
}

TEST_F(ConvertDlgTest, ScreenReadersReadEachControlByNameAndHearEveryNewResult) {
    UnitCatalogue catalogue;
    BuildCatalogue(catalogue,
                   {[](uint16_t id) { return Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
                   settings);
    Rubric& length = catalogue[*FindRubricIndex(u"LEN")];
    // What a screen reader is told: the texts each control changed to.
    std::vector<std::pair<QObject*, QString>> updates;
    // Installs an observer of text changes and keeps the previous one, which is restored after the
    // run.
    const TextChangeObserver before =
        SetTextChangeObserver([&updates](QObject* control, const QString&, const QString& after) {
            updates.emplace_back(control, after);
        });

    Run(length, [&](Dlg& screen) {
        const std::pair<int, QString> names[] = {
            {Dlg::kEntry, "Value"},
            {Dlg::kFromList, "From"},
            {Dlg::kToList, "To"},
            {Dlg::kClearKey, "Clear the value"},
            {Dlg::kSwapKey, "Swap the units"},
            {Dlg::kResult, "Result"},
        };
        for (const auto& [id, name] : names) {
            QAccessibleInterface* control =
                QAccessible::queryAccessibleInterface(screen.Control(id));
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(control->text(QAccessible::Name), name) << id;
        }
        auto* result = screen.ControlAs<StaticControl>(Dlg::kResult);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(result);
        EXPECT_EQ(read->role(), QAccessible::EditableText);
        EXPECT_TRUE(read->state().readOnly);
        // Tab can reach the result even though it is read-only.
        EXPECT_TRUE(result->focusPolicy() & Qt::TabFocus) << "the result is outside the Tab order";

        Tap(screen, u"12");
        Pick(screen, Dlg::kFromList, u"Foot");
        Pick(screen, Dlg::kToList, u"Metre");
        ASSERT_NE(read->textInterface(), nullptr);
        EXPECT_EQ(read->textInterface()->text(0, -1), "3.6576");
        // The new result must appear among the text changes reported for the result control.
        EXPECT_NE(std::find(updates.begin(), updates.end(),
                            std::pair<QObject*, QString>(result, "3.6576")),
                  updates.end())
            << "the new result was never announced among " << updates.size() << " updates";
    });
    SetTextChangeObserver(before);
}

// Impossible numbers never show as finite results: 0/0 shows "nan" (it once
// read back as 0 and showed 32 °F), and a negative entry in the reciprocal fuel
// units gives no result (it once gave inf L/100 km and 0 mpg).
TEST_F(ConvertDlgTest, ImpossibleNumbersShowNanOrNoResult) {
    UnitCatalogue catalogue;
    BuildCatalogue(catalogue,
                   {[](uint16_t id) { return Language().GetText(id); }, KVX_PROGRAM_DIR, {}},
                   settings);
    Run(catalogue[*FindRubricIndex(u"TMP")], [&](Dlg& screen) {
        Pick(screen, Dlg::kFromList, u"Degree Celsius");
        Pick(screen, Dlg::kToList, u"Degree Fahrenheit");
        // Typed as an expression, 0/0 gives nan.
        Tap(screen, u"0/0");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"nan");
        Pick(screen, Dlg::kToList, u"Kelvin");
        // nan passed through another conversion stays nan.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"nan");
    });
    Run(catalogue[*FindRubricIndex(u"CON")], [&](Dlg& screen) {
        Pick(screen, Dlg::kFromList, u"Kilometres per litre");
        Pick(screen, Dlg::kToList, u"Litres per 100 kilometres");
        Tap(screen, u"5");
        // 100 divided by 5 km per litre gives 20 L/100 km.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"20");
        // Backspace removes the 5, then a minus and a 5 make -5.
        Tap(screen, u"b-5");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"-5");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
        Pick(screen, Dlg::kToList, u"Miles per US gallon");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
    });
}

TEST_F(ConvertDlgTest, ListsHoldTheVisibleUnitsInOneOrderWithTheirIndexes) {
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        // Sorted regardless of letter case, with the hidden Yard left out; this differs from the
        // rubric's own order.
        const std::vector<std::u16string> expected{u"Foot", u"inch", u"metre", u"Mile",
                                                   u"millimetre"};
        EXPECT_EQ(EntriesOf(List(screen, Dlg::kFromList)), expected);
        EXPECT_EQ(EntriesOf(List(screen, Dlg::kToList)), expected);
        for (int id : {Dlg::kFromList, Dlg::kToList}) {
            const DropDownList& list = List(screen, id);
            for (int i = 0; i < list.EntryCount(); ++i)
                EXPECT_EQ(rubric.UnitAt(static_cast<int>(list.EntryData(i))).Name(),
                          list.EntryText(i));
        }
    });

    // A rubric without any unit to list never shows a result.
    Rubric empty;
    empty.name = u"Custom units";
    empty.code = u"CUS";
    // Its only unit is hidden, so both lists stay empty.
    empty.AppendUnit(MakeUnit(u"gone", u"$", u"$", u"", 1));
    Run(empty, [&](Dlg& screen) {
        EXPECT_EQ(List(screen, Dlg::kFromList).EntryCount(), 0);
        EXPECT_EQ(List(screen, Dlg::kToList).EntryCount(), 0);
        Tap(screen, u"5");
        // Swapping two empty lists must not produce a result.
        TapControl(screen, Dlg::kSwapKey);
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
    });
}

TEST_F(ConvertDlgTest, KeysTypeAtTheCaretAndReplaceTheSelection) {
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        auto& entry = *dynamic_cast<EditControl*>(screen.Control(Dlg::kEntry));

        // Every key but the decimal key types its own label.
        for (int id = Dlg::kFirstKey; id <= Dlg::kLastKey; ++id) {
            // The decimal key's label can differ from what it types, so it is checked separately
            // below.
            if (id == Dlg::kDecimalKey)
                continue;
            entry.SetText(u"");
            TapControl(screen, id);
            EXPECT_EQ(Text(screen, Dlg::kEntry), Text(screen, id)) << id;
        }
        // The decimal key types '.' whatever its label.
        screen.SetControlText(Dlg::kDecimalKey, u",");
        entry.SetText(u"");
        Tap(screen, u"1.5");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"1.5");

        entry.SetText(u"1234");
        // Selects "23" in "1234".
        entry.SetSelection(1, 3);
        Tap(screen, u"9");
        // The 9 replaces the selection, giving "194" with the caret after the 9, at 2.
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"194");
        EXPECT_EQ(entry.CaretPosition(), 2);
        // Backspace deletes the 9 before the caret.
        Tap(screen, u"b");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"14");
        entry.SetSelection(0, 2);
        Tap(screen, u"b");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"");
        // Backspace on an empty entry does nothing.
        Tap(screen, u"b");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"");
    });
}

TEST_F(ConvertDlgTest, ClearSwapAndBackspaceKeepTheResultInStep) {
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        Tap(screen, u"12");
        Pick(screen, Dlg::kFromList, u"Foot");
        // Only one list has a choice: swapping does nothing.
        TapControl(screen, Dlg::kSwapKey);
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"Foot");
        EXPECT_EQ(List(screen, Dlg::kToList).SelectedIndex(), -1);

        // 12 ft = 144 in.
        Pick(screen, Dlg::kToList, u"inch");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"144");
        // Swapping exchanges the units, keeps the entry and recomputes: 12 in = 1 ft.
        TapControl(screen, Dlg::kSwapKey);
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"inch");
        EXPECT_EQ(Selected(screen, Dlg::kToList), u"Foot");
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"12");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"1");
        TapControl(screen, Dlg::kSwapKey);
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"Foot");
        EXPECT_EQ(Selected(screen, Dlg::kToList), u"inch");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"144");

        // Backspace leaves 1, and 1 ft = 12 in.
        Tap(screen, u"b");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"12");
        TapControl(screen, Dlg::kClearKey);
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
        // 3 ft = 36 in.
        Tap(screen, u"3");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"36");
    });
}

TEST_F(ConvertDlgTest, PasteReplacesTheEntryAndCopyTakesTheResultWhenEachCanAct) {
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        Pick(screen, Dlg::kFromList, u"metre");
        Pick(screen, Dlg::kToList, u"metre");
        // With an empty clipboard and no result, both Paste and Copy are greyed.
        EXPECT_TRUE(PopupItem(kEditPopup, kPasteItem)->grayed);
        EXPECT_TRUE(PopupItem(kEditPopup, kCopyItem)->grayed);

        Tap(screen, u"77");
        // A unit pasted with the number is no part of it: no result passes for
        // a conversion of the number alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("1 234,5 km"));
        EXPECT_FALSE(PopupItem(kEditPopup, kPasteItem)->grayed);
        EXPECT_FALSE(PopupItem(kEditPopup, kCopyItem)->grayed);
        ASSERT_TRUE(ChooseMenuItem(kEditPopup, kPasteItem));
        // Pasted text replaces the entry as it is.
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"1 234,5 km");
        EXPECT_NE(Text(screen, Dlg::kResult), u"1234.5");
        QGuiApplication::clipboard()->setText(QStringLiteral("1 234,5"));
        // "1 234,5" reads as 1234.5: the space groups digits and the comma is the decimal point.
        ASSERT_TRUE(ChooseMenuItem(kEditPopup, kPasteItem));
        EXPECT_EQ(Text(screen, Dlg::kResult), u"1234.5");

        Pick(screen, Dlg::kToList, u"millimetre");
        // Copy takes the result: 1234.5 m = 1234500 mm.
        ASSERT_TRUE(ChooseMenuItem(kEditPopup, kCopyItem));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1234500"));

        TapControl(screen, Dlg::kClearKey);
        // Without a result, Copy is greyed again.
        EXPECT_TRUE(PopupItem(kEditPopup, kCopyItem)->grayed);
    });
}

TEST_F(ConvertDlgTest, NotationAndPrecisionReformatTheResultAndCarryTheirMarks) {
    struct Case {
        int notationItem;
        int precisionItem;
        std::u16string_view expected;
    };
    // Notation items are 0 general, 1 exponent and 2 fixed; a precision item's position is its
    // digit count. General gives 3.7 with 2 digits and 4 with 0; fixed with 8 or 10 gives 3.6576
    // with trailing zeros dropped, while exponent with 10 keeps them.
    const Case cases[] = {
        {0, 8, u"3.6576"}, {0, 2, u"3.7"},    {0, 0, u"4"},       {1, 3, u"3.658e+00"},
        {2, 2, u"3.66"},   {2, 8, u"3.6576"}, {2, 10, u"3.6576"}, {1, 10, u"3.6576000000e+00"},
    };
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        Tap(screen, u"12");
        Pick(screen, Dlg::kFromList, u"Foot");
        Pick(screen, Dlg::kToList, u"metre");
        // The marked commands are 32800 plus the notation item and 32810 plus the precision item;
        // general with 8 digits is marked at first.
        EXPECT_EQ(MarkedCommands(kNotationPopup), std::vector<int>{32800});
        EXPECT_EQ(MarkedCommands(kPrecisionPopup), std::vector<int>{32818});
        for (const Case& c : cases) {
            ChooseMenuItem(kNotationPopup, c.notationItem);
            ChooseMenuItem(kPrecisionPopup, c.precisionItem);
            EXPECT_EQ(Text(screen, Dlg::kResult), c.expected);
            EXPECT_EQ(MarkedCommands(kNotationPopup), std::vector<int>{32800 + c.notationItem});
            EXPECT_EQ(MarkedCommands(kPrecisionPopup), std::vector<int>{32810 + c.precisionItem});
        }
    });
}

TEST_F(ConvertDlgTest, EachSubRubricListsItsUnitsAndKeepsItsOwnChoices) {
    Rubric rubric = LightFixture();
    Run(rubric, [&](Dlg& screen) {
        EXPECT_EQ(DeviceScreen::Instance().GetMenuBarWidget().ButtonCount(), 4);
        // Portrait titles put the sub-rubric on a second line.
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Light\n(Illuminance)");
        // Only the first sub-rubric's units are listed, sorted.
        EXPECT_EQ(EntriesOf(List(screen, Dlg::kFromList)),
                  (std::vector<std::u16string>{u"kilolux", u"lux", u"phot"}));

        // The first opening puts the sub-rubrics in place of the placeholder, once.
        for (int opening = 0; opening < 2; ++opening) {
            // The second opening must not add the items again.
            MenuPopupPanel* panel = OpenMenuPopup(kSubRubricPopup);
            ASSERT_NE(panel, nullptr);
            ASSERT_EQ(panel->GetMenu().ItemCount(), 2);
            EXPECT_EQ(panel->GetMenu().ItemAt(0)->text, u"Illuminance");
            // Sub-rubric items have commands counting from 32900.
            EXPECT_EQ(panel->GetMenu().CommandAt(1), 32901);
            DeviceScreen::Instance().GetMenuBarWidget().CloseMenus();
        }
        EXPECT_EQ(MarkedCommands(kSubRubricPopup), std::vector<int>{32900});

        Tap(screen, u"2");
        Pick(screen, Dlg::kFromList, u"kilolux");
        Pick(screen, Dlg::kToList, u"lux");
        // 2 kilolux = 2000 lux.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"2000");

        // Switching sub-rubric lists that sub-rubric's units and clears the choices shown, after
        // storing the previous sub-rubric's choices.
        ChooseMenuItem(kSubRubricPopup, 1);
        EXPECT_EQ(screen.CurrentSubRubric(), 1);
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Light\n(Luminance)");
        EXPECT_EQ(EntriesOf(List(screen, Dlg::kToList)),
                  (std::vector<std::u16string>{u"nit", u"stilb"}));
        EXPECT_EQ(List(screen, Dlg::kFromList).SelectedIndex(), -1);
        EXPECT_EQ(Text(screen, Dlg::kResult), u"");
        EXPECT_EQ(MarkedCommands(kSubRubricPopup), std::vector<int>{32901});
        EXPECT_EQ(Stored(u"LUX.From.0"), u"kilolux");
        EXPECT_EQ(Stored(u"LUX.To.0"), u"lux");

        Pick(screen, Dlg::kFromList, u"stilb");
        Pick(screen, Dlg::kToList, u"nit");
        // 2 stilb = 20000 nit.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"20000");

        ChooseMenuItem(kSubRubricPopup, 0);
        // Going back restores that sub-rubric's stored choices and recomputes.
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"kilolux");
        EXPECT_EQ(Selected(screen, Dlg::kToList), u"lux");
        EXPECT_EQ(Text(screen, Dlg::kResult), u"2000");
        ChooseMenuItem(kSubRubricPopup, 1);
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"stilb");
        EXPECT_EQ(Selected(screen, Dlg::kToList), u"nit");
        // The entry is shared by all sub-rubrics.
        EXPECT_EQ(Text(screen, Dlg::kEntry), u"2");
    });
    // After closing, the current sub-rubric is stored, and the unit keys carry a sub-rubric
    // suffix, never the plain key.
    EXPECT_EQ(settings.ReadInt(kSection, u"LUX.CurrentSousRubric", -1), 1);
    EXPECT_EQ(Stored(u"LUX.From.1"), u"stilb");
    EXPECT_EQ(Stored(u"LUX.From"), u"<absent>");

    // Reopened on the stored sub-rubric, with a title that names it.
    Run(rubric, [&](Dlg& screen) {
        // Opens on the stored sub-rubric.
        EXPECT_EQ(screen.CurrentSubRubric(), 1);
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Light\n(Luminance)");
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"stilb");
        EXPECT_EQ(MarkedCommands(kSubRubricPopup), std::vector<int>{32901});
    });
}

TEST_F(ConvertDlgTest, OkAndCancelStoreTheSameChoicesThatTheNextOpeningRestores) {
    for (bool withOk : {true, false}) {
        SCOPED_TRACE(withOk ? "OK" : "Cancel");
        // Each pass has a store of its own, so the two passes never see each other's values.
        test::TempFolder own;
        Registry ownHive(own / "user.sqlite");
        SettingsStore store(ownHive);
        Rubric rubric = LengthFixture();
        {
            Dlg screen(rubric, store);
            ModalScript script;
            script.Then([&](Dialog&) {
                Tap(screen, u"12");
                Pick(screen, Dlg::kFromList, u"Foot");
                Pick(screen, Dlg::kToList, u"inch");
                ChooseMenuItem(kNotationPopup, 2);
                ChooseMenuItem(kPrecisionPopup, 3);
                // OK here is the screen's Done button.
                if (withOk)
                    DeviceScreen::Instance().DoneButton()->click();
                else
                    screen.SendCommand(kIdCancel);
            });
            screen.DoModal();
        }
        EXPECT_EQ(store.ReadString(kSection, u"LEN.From"), u"Foot");
        EXPECT_EQ(store.ReadString(kSection, u"LEN.To"), u"inch");
        EXPECT_EQ(store.ReadInt(kSection, u"LEN.ViewResult", -1), 2);
        EXPECT_EQ(store.ReadInt(kSection, u"LEN.PrecisionResult", -1), 3);
        // No sub-rubric value is stored for a rubric without sub-rubrics.
        EXPECT_EQ(store.ReadInt(kSection, u"LEN.CurrentSousRubric", -1), -1);

        Dlg again(rubric, store);
        ModalScript script;
        script.Then([&](Dialog&) {
            // The entry itself is not restored.
            EXPECT_EQ(Text(again, Dlg::kEntry), u"");
            EXPECT_EQ(Selected(again, Dlg::kFromList), u"Foot");
            EXPECT_EQ(Selected(again, Dlg::kToList), u"inch");
            EXPECT_EQ(again.Notation(), ResultNotation::Fixed);
            EXPECT_EQ(again.Precision(), 3);
            Tap(again, u"1.25");
            // 1.25 ft = 15 in, shown fixed with 3 digits and the trailing zeros dropped.
            EXPECT_EQ(Text(again, Dlg::kResult), u"15");
        });
        again.DoModal();
    }
}

TEST_F(ConvertDlgTest,
       StoredChoicesSelectTheFirstUnitInListOrderAndOutOfRangeValuesReadAsDefaults) {
    struct Case {
        std::u16string_view from;
        std::u16string_view to;
        int32_t notation;
        int32_t precision;
        std::u16string_view selectedFrom;
        std::u16string_view selectedTo;
        ResultNotation expectedNotation;
        int expectedPrecision;
    };
    const Case cases[] = {
        // "mI" begins "Mile" and "millimetre"; "Mile" comes first in the list,
        // "millimetre" first in the rubric.
        {u"mI", u"INCH", 1, 0, u"Mile", u"inch", ResultNotation::Exponent, 0},
        // A hidden unit and an unknown name leave their lists without a choice.
        {u"Yard", u"Furlong", 3, 11, u"", u"", ResultNotation::General, 8},
        {u"metre", u"Foot", -1, -1, u"metre", u"Foot", ResultNotation::General, 8},
    };
    // Notation 1 reads as exponent and precision 0 is kept. Notation 3 and precision 11 fall
    // outside 0–2 and 0–10 and read as general with 8, as -1 does.
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.from));
        // Names match by a case-insensitive beginning, so "INCH" selects inch.
        settings.WriteString(kSection, u"LEN.From", c.from);
        settings.WriteString(kSection, u"LEN.To", c.to);
        settings.WriteInt(kSection, u"LEN.ViewResult", c.notation);
        settings.WriteInt(kSection, u"LEN.PrecisionResult", c.precision);
        Rubric rubric = LengthFixture();
        Run(rubric, [&](Dlg& screen) {
            EXPECT_EQ(Selected(screen, Dlg::kFromList), c.selectedFrom);
            EXPECT_EQ(Selected(screen, Dlg::kToList), c.selectedTo);
            EXPECT_EQ(screen.Notation(), c.expectedNotation);
            EXPECT_EQ(screen.Precision(), c.expectedPrecision);
        });
    }

    // A sub-rubric beyond the rubric's reads as the first one.
    settings.WriteInt(kSection, u"LUX.CurrentSousRubric", 5);
    // Sub-rubric 5 of two reads as 0, whose stored choice is then used.
    settings.WriteString(kSection, u"LUX.From.0", u"phot");
    Rubric light = LightFixture();
    Run(light, [&](Dlg& screen) {
        EXPECT_EQ(screen.CurrentSubRubric(), 0);
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Light\n(Illuminance)");
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"phot");
    });
}

TEST_F(ConvertDlgTest, TurningTheScreenKeepsTheConversionAndRelaysTheKeypad) {
    struct Turn {
        int width;
        int height;
        uint16_t templateId;
    };
    const Turn turns[] = {{480, 640, Dlg::kPortraitTemplate},
                          {640, 480, Dlg::kLandscapeTemplate},
                          {480, 480, Dlg::kSquareTemplate},
                          {480, 640, Dlg::kPortraitTemplate}};
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        Tap(screen, u"12");
        Pick(screen, Dlg::kFromList, u"Foot");
        Pick(screen, Dlg::kToList, u"metre");
        for (const Turn& turn : turns) {
            SCOPED_TRACE(turn.templateId);
            ResizeScreen(turn.width, turn.height);
            EXPECT_EQ(screen.TemplateId(), turn.templateId);
            EXPECT_EQ(Text(screen, Dlg::kEntry), u"12");
            EXPECT_EQ(Selected(screen, Dlg::kFromList), u"Foot");
            EXPECT_EQ(Selected(screen, Dlg::kToList), u"metre");
            EXPECT_EQ(Text(screen, Dlg::kResult), u"3.6576");
            EXPECT_EQ(Text(screen, Dlg::kTitle), u"Length");
            EXPECT_EQ(Text(screen, Dlg::kFromLabel), u"From:");
            EXPECT_EQ(Text(screen, Dlg::kToLabel), u"To:");
            EXPECT_EQ(Text(screen, Dlg::kDecimalKey), u".");

            // Read row by row, the keys make the keypad; no control covers another.
            std::vector<int> keys;
            for (int id = Dlg::kFirstKey; id <= Dlg::kLastKey; ++id)
                keys.push_back(id);
            // Sorting by top and then left reads the keys row by row, left to right, so the string
            // of labels spells out the keypad's layout.
            std::sort(keys.begin(), keys.end(), [&](int a, int b) {
                const QRect ra = screen.Control(a)->geometry();
                const QRect rb = screen.Control(b)->geometry();
                return std::pair(ra.top(), ra.left()) < std::pair(rb.top(), rb.left());
            });
            std::u16string labels;
            for (int id : keys)
                labels += Text(screen, id);
            EXPECT_EQ(labels, u"123-456.7890+*/e");
            const std::vector<int> ids = screen.ControlIds();
            // Every layout has 29 controls.
            EXPECT_EQ(ids.size(), 29u);
            // The two lines beneath the result share their place: one of them at most
            // is shown.
            const auto sharePlace = [](int a, int b) {
                // The compound line and the rates line are the only pair allowed to overlap.
                return std::min(a, b) == Dlg::kCompoundLine && std::max(a, b) == Dlg::kRatesLine;
            };
            for (size_t i = 0; i < ids.size(); ++i) {
                const QRect a = screen.Control(ids[i])->geometry();
                // Every control lies inside the screen.
                EXPECT_TRUE(screen.rect().contains(a)) << ids[i];
                for (size_t j = i + 1; j < ids.size(); ++j)
                    EXPECT_TRUE(sharePlace(ids[i], ids[j]) ||
                                !a.intersects(screen.Control(ids[j])->geometry()))
                        << ids[i] << " and " << ids[j];
            }
        }
    });
}

TEST_F(ConvertDlgTest, SquareTitleNamesTheSubRubricOnItsOneLine) {
    Rubric rubric = LightFixture();
    rubric.name = u"Magnétisme";
    rubric.subRubrics = {u"Flux magnétique", u"Induction magnétique"};
    // On a square screen the title has a single line.
    ResizeScreen(480, 480);
    Run(rubric, [&](Dlg& screen) {
        ChooseMenuItem(kSubRubricPopup, 1);
        auto* title = screen.ControlAs<StaticControl>(Dlg::kTitle);
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Magnétisme (Induction magnétique)");
        // The one-line title fits the width of its control and stays bold.
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->width());
        EXPECT_EQ(title->font().weight(), QFont::Bold);

        ResizeScreen(480, 640);
        EXPECT_EQ(Text(screen, Dlg::kTitle), u"Magnétisme\n(Induction magnétique)");
        // Back in portrait, the title takes two lines and the dialog's own font size.
        EXPECT_EQ(title->font().pixelSize(), screen.DialogFont().pixelSize());
    });
}

// The lists show each unit's main symbol, type-ahead finds units by symbol as well
// as by name, and the stored choice stays the unit's name, which older stored
// choices (names, or their beginnings) still select.
TEST_F(ConvertDlgTest, ListsShowSymbolsTypingFindsThemAndTheStoredChoiceIsTheName) {
    Rubric rubric = LengthFixture();
    // Symbols in rubric unit order; Foot has two, "ft" and an apostrophe, and the lists show only
    // the first.
    rubric.symbols = {{u"m"}, {u"mm"}, {u"yd"}, {u"mi"}, {u"ft", u"'"}, {u"in"}};
    // "foo" is an older stored beginning of "Foot".
    settings.WriteString(kSection, u"LEN.From", u"foo");
    settings.WriteString(kSection, u"LEN.To", u"Mile");
    Run(rubric, [&](Dlg& screen) {
        EXPECT_EQ(EntriesOf(List(screen, Dlg::kFromList)),
                  (std::vector<std::u16string>{u"Foot (ft)", u"inch (in)", u"metre (m)",
                                               u"Mile (mi)", u"millimetre (mm)"}));
        EXPECT_EQ(Selected(screen, Dlg::kFromList), u"Foot (ft)");
        EXPECT_EQ(Selected(screen, Dlg::kToList), u"Mile (mi)");

        Tap(screen, u"1");
        List(screen, Dlg::kToList).setFocus();
        const struct {
            std::u16string_view typed;
            std::u16string_view selected;
        } cases[] = {
            {u"'", u"Foot (ft)"},        // a second symbol
            {u"mm", u"millimetre (mm)"}, // a symbol, no name begins so
            {u"i", u"inch (in)"},
            {u"m", u"metre (m)"}, // the exact symbol, before "Mile"
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(ToUtf8(c.typed));
            // A pause between searches starts a new one.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QApplication::keyboardInputInterval() + 50));
            for (const char16_t ch : c.typed)
                PressKey(QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(QChar(ch)));
            EXPECT_EQ(Selected(screen, Dlg::kToList), c.selected);
        }
        // A pick by typing converts as any pick does.
        EXPECT_EQ(Text(screen, Dlg::kResult), u"0.3048");
    });
    // Stored by unit name, without the symbol.
    EXPECT_EQ(Stored(u"LEN.From"), u"Foot");
    EXPECT_EQ(Stored(u"LEN.To"), u"metre");
}

} // namespace
} // namespace kvx

namespace kvx {
namespace {

TEST_F(ConvertDlgTest, EscapeClosesTheScreenAndStoresItsChoicesAsCancelDoes) {
    Rubric rubric = LengthFixture();
    bool endedByEscape = false;
    Run(rubric, [&](Dlg& screen) {
        Pick(screen, Dlg::kFromList, u"Mile");
        Pick(screen, Dlg::kToList, u"Foot");
        // Picks notation item 2 by its command.
        screen.SendCommand(Dlg::kFirstNotation + 2);
        // Escape goes to the entry, which has focus.
        screen.Control(Dlg::kEntry)->setFocus();
        PressKey(Qt::Key_Escape);
        endedByEscape = screen.HasEnded();
    });
    EXPECT_TRUE(endedByEscape);
    EXPECT_EQ(Stored(u"LEN.From"), u"Mile");
    EXPECT_EQ(Stored(u"LEN.To"), u"Foot");
    // The notation is stored on Escape as well.
    EXPECT_EQ(settings.ReadInt(kSection, u"LEN.ViewResult", -1), 2);
}

TEST_F(ConvertDlgTest, CtrlCCopiesTheEntrysSelectionOrElseTheResult) {
    Rubric rubric = LengthFixture();
    Run(rubric, [&](Dlg& screen) {
        Pick(screen, Dlg::kFromList, u"metre");
        Pick(screen, Dlg::kToList, u"millimetre");
        Tap(screen, u"1.25");
        // 1.25 m = 1250 mm.
        ASSERT_EQ(Text(screen, Dlg::kResult), u"1250");
        auto* field = dynamic_cast<QLineEdit*>(screen.Control(Dlg::kEntry));
        field->setFocus();

        struct Case {
            const char* what;
            int selectionStart;
            int selectionEnd;
            QString copied;
        };
        // A caret at 2 with no selection copies the result; selecting 0 to 3 copies "1.2".
        for (const Case& c : {Case{"no selection: the result", 2, 2, QStringLiteral("1250")},
                              Case{"a selection: the selection", 0, 3, QStringLiteral("1.2")}}) {
            SCOPED_TRACE(c.what);
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            dynamic_cast<EditControl*>(field)->SetSelection(c.selectionStart, c.selectionEnd);
            PressKey(Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
            // Ctrl+C never closes the screen.
            EXPECT_FALSE(screen.HasEnded());
        }
        // Without a result nothing is copied over what the clipboard holds.
        TapControl(screen, Dlg::kClearKey);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        PressKey(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    });
}

// Every character of a result wider than its control shows: the font shrinks to
// no less than 60 %, then the result goes on as many lines as it needs, inside
// the control, which grows downwards for them. Copying gives the result without
// the line breaks.
TEST_F(ConvertDlgTest, AResultWiderThanItsControlShowsEveryCharacter) {
    struct Case {
        const char* entry;
        int notation;
        int precision;
        const char16_t* result; // nullptr: not looked at beyond fitting
    };
    // 1e20 in fixed with 10 digits shows all 21 digits, and in general shows 1e+20; 1e300 in fixed
    // is far wider than any control.
    const Case cases[] = {
        {"1e20", 2, 10, u"100000000000000000000"},
        {"1e20", 0, 10, u"1e+20"},
        {"123456789012.5", 2, 10, u"123456789012.5"},
        {"-123456789.123456", 2, 10, nullptr},
        {"1e300", 2, 10, nullptr},
        {"12", 0, 8, u"12"},
    };
    // Four screen sizes, including a small 240x320 one.
    for (const QSize size : {QSize(480, 640), QSize(640, 480), QSize(240, 320), QSize(480, 480)}) {
        ResizeScreen(size.width(), size.height());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            // Metre on both sides, so the result is the entry in the chosen notation.
            settings.WriteString(kSection, u"LEN.From", u"metre");
            settings.WriteString(kSection, u"LEN.To", u"metre");
            settings.WriteInt(kSection, u"LEN.ViewResult", c.notation);
            settings.WriteInt(kSection, u"LEN.PrecisionResult", c.precision);
            Rubric rubric = LengthFixture();
            Run(rubric, [&](Dlg& screen) {
                TypeText(screen, Dlg::kEntry, FromUtf8(c.entry));
                auto& result = *screen.ControlAs<StaticControl>(Dlg::kResult);
                const std::u16string text = result.Text16();
                if (c.result) {
                    EXPECT_EQ(text, c.result);
                }
                ASSERT_FALSE(text.empty());

                const QFontMetrics metrics(result.font());
                const QStringList lines = result.text().split(u'\n');
                // Line breaks are for display only: joined together, the lines are the result.
                EXPECT_EQ(lines.join(QString()), ToQString(text));
                // The control is tall enough for every line.
                EXPECT_LE(lines.size() * metrics.lineSpacing(), result.height());
                for (const QString& line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), result.width())
                        << line.toStdString();
                // The font never shrinks below 60 % of the dialog font.
                EXPECT_GE(result.font().pixelSize(), screen.DialogFont().pixelSize() * 60 / 100);
                EXPECT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(result.geometry()));
                EXPECT_EQ(result.CopiedText(), text);
                // A selection with the mouse over every line copies the characters
                // alone.
                EXPECT_TRUE(result.IsCopyable());
                // Selecting all shown text, line breaks included, still copies the bare result.
                result.setSelection(0, static_cast<int>(result.text().size()));
                EXPECT_TRUE(result.hasSelectedText());
                EXPECT_EQ(result.CopiedText(), text);
                result.setSelection(0, 0);
                // The whole result on one line at the dialog's size: nothing shrinks.
                if (std::string_view(c.entry) == "12") {
                    EXPECT_EQ(result.font().pixelSize(), screen.DialogFont().pixelSize());
                }
            });
        }
    }
    // Restores the fixture's portrait screen for the tests that follow.
    ResizeScreen(480, 640);
}

} // namespace
} // namespace kvx

namespace kvx {
namespace {

// A rubric of units with symbols, for the result in parts; the first unit is the base.
Rubric
SymbolRubric(std::u16string_view code,
             std::initializer_list<std::tuple<const char16_t*, const char16_t*, double>> units) {
    Rubric rubric;
    rubric.name = std::u16string(code);
    rubric.code = std::u16string(code);
    for (const auto& [name, symbol, size] : units) {
        // The unit's size in base units, as text, used in both expressions.
        const std::u16string factor = FormatCarriedValue(size);
        rubric.AppendUnit(MakeUnit(name, u"$*" + factor, u"$/" + factor));
        // One symbol per unit.
        rubric.symbols.push_back({symbol});
    }
    return rubric;
}

TEST_F(ConvertDlgTest, TheResultInPartsFollowsTheTargetUnitPeopleReadSo) {
    Rubric length = SymbolRubric(u"LEN", {{u"Metre", u"m", 1},
                                          {u"Foot", u"ft", 0.3048},
                                          {u"Inch", u"in", 0.0254},
                                          {u"Yard", u"yd", 0.9144}});
    Rubric mass = SymbolRubric(
        u"MAS",
        {{u"Kilogram", u"kg", 1}, {u"Pound", u"lb", 0.45359237}, {u"Stone", u"st", 6.35029318}});
    Rubric time = SymbolRubric(
        u"TME", {{u"Second", u"s", 1}, {u"Minute", u"min", 60}, {u"Hour", u"h", 3600}});
    Rubric angle = SymbolRubric(u"ANG", {{u"Degree", u"°", 1},
                                         {u"Arcminute", u"′", 1.0 / 60},
                                         {u"Arcsecond", u"″", 1.0 / 3600},
                                         {u"Turn", u"tr", 360}});
    struct Case {
        Rubric* rubric;
        std::u16string_view from, to, entry;
        std::u16string_view parts; // empty: no line
    };
    // Worked: 1.7 m = 5.577 ft, and 0.577 ft = 6.93 in, which to the nearest sixteenth is 6 15/16.
    // 72 kg = 11.338 st, and 0.338 st = 4.73 lb. 100000 s = 27 h plus 2800 s, which is 46 min 40
    // s. 0.0347 tr = 12.492°, 0.492° = 29.52′ and 0.52′ = 31.2″. The targets Metre, Kilogram and
    // Turn give no line.
    const Case cases[] = {
        {&length, u"Metre", u"Foot", u"1.7", u"5 ft 6 15/16 in"},
        {&length, u"Metre", u"Inch", u"-1.7", u"-5 ft 6 15/16 in"},
        {&length, u"Metre", u"Yard", u"0.0254", u"1 in"},
        {&length, u"Inch", u"Foot", u"11.99999", u"1 ft 0 in"}, // the carry, never "12 in"
        {&length, u"Inch", u"Foot", u"0", u"0 in"},
        {&length, u"Foot", u"Metre", u"12", u""},
        {&mass, u"Kilogram", u"Stone", u"72", u"11 st 4.73 lb"},
        {&mass, u"Pound", u"Pound", u"13.9999", u"1 st 0 lb"},
        {&mass, u"Stone", u"Kilogram", u"1", u""},
        {&time, u"Second", u"Hour", u"100000", u"27 h 46 min 40 s"},
        {&time, u"Second", u"Minute", u"59.9999", u"1 min 0 s"},
        {&angle, u"Turn", u"Degree", u"0.0347", u"12° 29′ 31.2″"},
        {&angle, u"Degree", u"Turn", u"1", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.rubric->code) + " " + ToUtf8(c.entry) + " " + ToUtf8(c.to));
        Run(*c.rubric, [&](Dlg& screen) {
            Pick(screen, Dlg::kFromList, c.from);
            Pick(screen, Dlg::kToList, c.to);
            Tap(screen, c.entry);
            auto* line = screen.ControlAs<StaticControl>(Dlg::kCompoundLine);
            // The line is shown only when there are parts.
            EXPECT_EQ(line->isVisible(), !c.parts.empty());
            if (c.parts.empty())
                return;
            EXPECT_EQ(line->Text16(), c.parts);
            EXPECT_TRUE(line->IsCopyable());
            EXPECT_TRUE(line->IsReadOnlyValue());
            EXPECT_EQ(line->accessibleName(), QStringLiteral("Result in parts"));
            // It never overlaps the result.
            EXPECT_FALSE(line->geometry().intersects(screen.Control(Dlg::kResult)->geometry()));
            // Gone with the result.
            screen.SendCommand(Dlg::kClearKey);
            EXPECT_FALSE(line->isVisible());
        });
    }
}

// The screen told to remember conversions, with what it tells recorded.
class RememberingConvertDlgTest : public ConvertDlgTest {
protected:
    // Like Run, but first installs the memory hooks: whether a pair is a favourite, toggling a
    // pair, and recording a shown conversion.
    void RunRemembering(Rubric& rubric, const std::function<void(Dlg&)>& act) {
        Dlg screen(rubric, settings);
        screen.SetMemoryHooks({
            [this](int from, int to) {
                // Pairs are rubric unit indexes, from then to.
                return favourites.contains({from, to});
            },
            [this](int from, int to) {
                // Removes the pair if present and otherwise adds it, then returns whether it is
                // now a favourite.
                if (favourites.erase({from, to}) == 0)
                    favourites.insert({from, to});
                return favourites.contains({from, to});
            },
            [this](const ShownConversion& shown) { recorded.push_back(shown); },
        });
        ModalScript script;
        script.Then([&](Dialog&) { act(screen); });
        screen.DoModal();
        EXPECT_EQ(script.Unscripted(), 0);
    }

    std::set<std::pair<int, int>> favourites;
    std::vector<ShownConversion> recorded;
};

TEST_F(RememberingConvertDlgTest, LeavingWithAResultShownRecordsItWhicheverWayTheScreenIsLeft) {
    const struct Case {
        const char* what;
        std::u16string_view keys;
        std::function<void(Dlg&)> leave;
        bool recorded;
    } cases[] = {
        {"OK", u"12", [](Dlg& screen) { screen.SendCommand(kIdOk); }, true},
        {"Escape", u"12",
         [](Dlg& screen) {
             screen.Control(Dlg::kEntry)->setFocus();
             PressKey(Qt::Key_Escape);
         },
         true},
        {"back", u"12", [](Dlg& screen) { screen.SendCommand(kIdCancel); }, true},
        {"no entry", u"", [](Dlg& screen) { screen.SendCommand(kIdOk); }, false},
        {"entry cleared", u"12",
         [](Dlg& screen) {
             TapControl(screen, Dlg::kClearKey);
             screen.SendCommand(kIdOk);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorded.clear();
        Rubric rubric = LengthFixture();
        bool ended = false;
        RunRemembering(rubric, [&](Dlg& screen) {
            Pick(screen, Dlg::kFromList, u"Foot");
            Pick(screen, Dlg::kToList, u"metre");
            Tap(screen, c.keys);
            c.leave(screen);
            ended = screen.HasEnded();
        });
        EXPECT_TRUE(ended);
        // An empty entry or a cleared one records nothing.
        ASSERT_EQ(recorded.size(), c.recorded ? 1u : 0u);
        if (!c.recorded)
            continue;
        // Foot is unit 4 and metre is unit 0 in the rubric: these are indexes, not places in the
        // list.
        EXPECT_EQ((std::pair{recorded[0].from, recorded[0].to}), (std::pair{4, 0}));
        EXPECT_EQ(recorded[0].entry, u"12");
        EXPECT_EQ(recorded[0].result, u"3.6576");
    }
}

// The star lies where no control is in each layout and moves none of them; it
// marks the pair shown, by a click or Ctrl+D, and says so to a screen reader.
TEST_F(RememberingConvertDlgTest, TheStarMarksThePairShownAndMovesNoControlInAnyLayout) {
    const QSize layouts[] = {{480, 640}, {640, 480}, {480, 480}};
    // Control places for each layout without memory hooks, keyed by width × 10000 + height, so
    // 480x640 gives 4800640.
    std::map<int, std::vector<QRect>> plain;
    for (const QSize& size : layouts) {
        ResizeScreen(size.width(), size.height());
        Rubric rubric = LengthFixture();
        Run(rubric, [&](Dlg& screen) {
            // Without hooks the star stays hidden.
            EXPECT_TRUE(screen.Control(Dlg::kFavouriteStar)->isHidden());
            for (const int id : screen.ControlIds())
                plain[size.width() * 10000 + size.height()].push_back(
                    screen.Control(id)->geometry());
        });
    }
    for (const QSize& size : layouts) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ResizeScreen(size.width(), size.height());
        // Foot to metre, pair 4 to 0, is a favourite.
        favourites = {{4, 0}};
        // With no stored units, the screen opens with none chosen.
        settings.DeleteValue(kSection, u"LEN.From");
        settings.DeleteValue(kSection, u"LEN.To");
        Rubric rubric = LengthFixture();
        RunRemembering(rubric, [&](Dlg& screen) {
            std::vector<QRect> places;
            for (const int id : screen.ControlIds())
                places.push_back(screen.Control(id)->geometry());
            // With hooks installed, every control keeps its place.
            EXPECT_EQ(places, plain[size.width() * 10000 + size.height()]);

            auto* star = dynamic_cast<QAbstractButton*>(screen.Control(Dlg::kFavouriteStar));
            ASSERT_NE(star, nullptr);
            // The star is disabled until both units are chosen.
            EXPECT_FALSE(star->isEnabled()) << "no pair chosen yet";
            Pick(screen, Dlg::kFromList, u"Foot");
            Pick(screen, Dlg::kToList, u"metre");
            EXPECT_TRUE(star->isVisible());
            EXPECT_TRUE(star->isChecked());
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(star);
            EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Favourite"));
            EXPECT_TRUE(read->state().checkable);
            EXPECT_TRUE(read->state().checked);

            // A click removes the pair.
            TapControl(screen, Dlg::kFavouriteStar);
            EXPECT_FALSE(star->isChecked());
            EXPECT_TRUE(favourites.empty());
            // The reverse pair is another pair.
            TapControl(screen, Dlg::kSwapKey);
            screen.Control(Dlg::kEntry)->setFocus();
            // After the swap, Ctrl+D in the entry marks metre to Foot, which is pair 0 to 4.
            PressKey(Qt::Key_D, Qt::ControlModifier);
            EXPECT_TRUE(star->isChecked());
            EXPECT_EQ(favourites, (std::set<std::pair<int, int>>{{0, 4}}));
            TapControl(screen, Dlg::kSwapKey);
            // Swapping back shows Foot to metre, which is no longer a favourite.
            EXPECT_FALSE(star->isChecked());
            // Tapping the star and the swap key leaves focus in the entry.
            EXPECT_EQ(screen.focusWidget(), screen.Control(Dlg::kEntry));
        });
    }
}

} // namespace
} // namespace kvx
