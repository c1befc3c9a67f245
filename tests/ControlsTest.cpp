/*
 * Tests the toolkit controls one by one: drop-down lists (sorted and unsorted order, selection,
 * typing search, where the open list goes), both kinds of edit control, the clipboard, the wait
 * cursor, list boxes, list views and scroll bars. Most tests build a control with no parent and
 * drive it through its own methods or Qt key events. The dialog tests build a dialog from the
 * templates registered by their fixture. The steps given to a ModalScript run against the dialog
 * that DoModal shows, and the events the dialog recorded are checked after DoModal returns.
 */
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Cursors.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/ListBox.h"
#include "toolkit/ListOrder.h"
#include "toolkit/ListView.h"
#include "toolkit/QtText.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/StaticControl.h"
#include "toolkit/TemplateRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kvx {
namespace {

using K = ControlKind;

// Entry texts in the order the list holds them, so a whole list can be compared with one expected
// vector.
std::vector<std::u16string> EntriesOf(const DropDownList& list) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.EntryCount(); ++i)
        texts.push_back(list.EntryText(i));
    return texts;
}

// The expected order ignores case ("foot" before "Inch" before "metre") and puts "Ångström" ahead
// of "foot", so it is not the plain order of the code units.
TEST(DropDownListTest, SortedListKeepsAlphabeticalOrderWhateverTheInsertionOrder) {
    std::vector<std::u16string> names{u"metre", u"Inch", u"Ångström", u"foot", u"Mile", u"yard"};
    const std::vector<std::u16string> sorted{u"Ångström", u"foot", u"Inch",
                                             u"metre",    u"Mile", u"yard"};
    // next_permutation visits every order only when it starts from the lowest one; without this
    // sort some of the 720 insertion orders would be skipped.
    std::sort(names.begin(), names.end());
    do {
        DropDownList list(true, nullptr);
        for (const std::u16string& name : names) {
            const int position = list.AddEntry(name);
            ASSERT_GE(position, 0);
            EXPECT_EQ(list.EntryText(position), name);
            // The datum is the name's length, so the check after the loop can tell whether the
            // data followed their entries when sorted insertion moved them.
            list.SetEntryData(position, static_cast<intptr_t>(name.size()));
        }
        ASSERT_EQ(EntriesOf(list), sorted);
        // Each entry's datum moved with it.
        for (int i = 0; i < list.EntryCount(); ++i)
            EXPECT_EQ(list.EntryData(i), static_cast<intptr_t>(list.EntryText(i).size()));
        // Adding entries selects nothing.
        EXPECT_EQ(list.SelectedIndex(), -1);
    } while (std::next_permutation(names.begin(), names.end()));
}

// Outside positions fail without effect: text reads as empty, data as kListError, and the setters
// return false.
TEST(DropDownListTest, UnsortedListKeepsInsertionOrderAndPositionsOutsideFail) {
    DropDownList list(false, nullptr);
    EXPECT_EQ(list.AddEntry(u"b"), 0);
    EXPECT_EQ(list.AddEntry(u"a"), 1);
    EXPECT_EQ(list.InsertEntry(0, u"c"), 0);
    EXPECT_EQ(EntriesOf(list), (std::vector<std::u16string>{u"c", u"b", u"a"}));
    EXPECT_EQ(list.EntryText(3), u"");
    EXPECT_EQ(list.EntryData(-1), kListError);
    EXPECT_FALSE(list.SetEntryData(3, 1));
    EXPECT_FALSE(list.SelectIndex(3));
    EXPECT_FALSE(list.DeleteEntry(3));
}

// The sorted list is Kilometre, Metre, metric mile, Mile at 0 to 3. So "met" finds Metre at 1,
// "METRIC" finds metric mile at 2, "mile" finds Mile at 3, and the empty prefix matches the first
// entry, 0.
TEST(DropDownListTest, SelectsTheFirstEntryBeginningWithATextWithoutRegardToCase) {
    DropDownList list(true, nullptr);
    for (const char16_t* name : {u"Metre", u"metric mile", u"Kilometre", u"Mile"})
        list.AddEntry(name);
    struct Case {
        const char16_t* prefix;
        int expected;
    };
    for (const Case& c : {Case{u"met", 1}, Case{u"METRIC", 2}, Case{u"mile", 3},
                          Case{u"kilometre", 0}, Case{u"", 0}}) {
        // Clearing the selection first keeps one case's result from coming from the one before.
        list.SelectIndex(-1);
        EXPECT_EQ(list.SelectFirstStartingWith(c.prefix), c.expected)
            << ToQString(c.prefix).toStdString();
        EXPECT_EQ(list.SelectedIndex(), c.expected);
    }
    // No entry begins with it: the selection stays as it was.
    list.SelectIndex(2);
    EXPECT_EQ(list.SelectFirstStartingWith(u"inch"), kListError);
    EXPECT_EQ(list.SelectedIndex(), 2);
}

// Sorted, the entries are a at 0 and b at 1. Setting the selection from code, selecting by prefix
// and deleting call no handler. After "a" is deleted, PickEntry(0) picks b, the only entry left,
// and is reported once.
TEST(DropDownListTest, OnlyTheUsersPickReportsASelectionChange) {
    DropDownList list(true, nullptr);
    int reported = 0;
    list.SetSelectionHandler([&] { ++reported; });
    list.AddEntry(u"b");
    list.AddEntry(u"a");
    list.SelectIndex(1);
    list.SelectFirstStartingWith(u"a");
    list.DeleteEntry(0);
    EXPECT_EQ(reported, 0);
    list.PickEntry(0);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(list.SelectedIndex(), 0);
}

// Typing jumps to an entry by the beginning of its name or of its bracketed
// code, in the closed box and in a list box of codes with names behind them.
TEST(DropDownListTest, TypingGoesToTheEntryByNameOrBracketedCode) {
    // One key press per character, with key code 0 and the character as its text, so the widget
    // sees typed text as for a keyboard search.
    const auto type = [](QWidget& widget, const QString& keys) {
        for (const QChar key : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(&widget, &press);
        }
    };
    DropDownList list(true, nullptr);
    for (const char16_t* entry : {u"Bahraini Dinar (BHD)", u"Bangladeshi Taka (BDT)",
                                  u"Barbados dollar (BBD)", u"Euro (EUR)", u"US dollar (USD)"})
        list.AddEntry(entry);
    int picks = 0;
    list.SetSelectionHandler([&] { ++picks; });
    struct Case {
        const char* keys;
        std::u16string_view expected;
    };
    // "BDT" and "usd" match bracketed codes, the second without regard to case; "Bangl" matches
    // the beginning of a name.
    for (const Case& c : {Case{"BDT", u"Bangladeshi Taka (BDT)"}, Case{"usd", u"US dollar (USD)"},
                          Case{"Bangl", u"Bangladeshi Taka (BDT)"}, Case{"eu", u"Euro (EUR)"}}) {
        SCOPED_TRACE(c.keys);
        // Each case typed as a person pausing between words.
        type(list, QString::fromLatin1(c.keys));
        EXPECT_EQ(list.EntryText(list.SelectedIndex()), c.expected);
        QElapsedTimer pause;
        pause.start();
        // Waiting past Qt's keyboard input interval makes the next case's keys start a new search
        // instead of extending the previous text.
        while (pause.elapsed() <= QApplication::keyboardInputInterval())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Selections made by typing in the closed box count as the user's picks.
    EXPECT_GT(picks, 0);
    // Nothing answers: the selection stays.
    type(list, QStringLiteral("zz"));
    EXPECT_EQ(list.EntryText(list.SelectedIndex()), u"Euro (EUR)");

    // Each entry's text is a code; the search key set for it is the name, which "Viet" matches for
    // VND.
    ListBox codes(0, nullptr);
    for (const auto& [code, name] :
         {std::pair{u"BDT", u"Bangladeshi Taka"}, std::pair{u"BHD", u"Bahraini Dinar"},
          std::pair{u"VND", u"Vietnamese Dong"}})
        codes.SetEntrySearchKey(codes.AddEntry(code), name);
    type(codes, QStringLiteral("Viet"));
    EXPECT_EQ(codes.EntryText(codes.SelectedIndex()), u"VND");
}

// addItems fills the list to kMaxListEntries without going through AddEntry; the next AddEntry
// then fails and the count stays at the limit.
TEST(DropDownListTest, AddingToAFullListFails) {
    DropDownList list(false, nullptr);
    QStringList many;
    for (int i = 0; i < kMaxListEntries; ++i)
        many.append(QString::number(i));
    list.addItems(many);
    EXPECT_EQ(list.AddEntry(u"one more"), kListError);
    EXPECT_EQ(list.EntryCount(), kMaxListEntries);
}

TEST(DropDownListTest, OpenListGoesWhereItsRowsFitAndNeverLeavesItsBounds) {
    // QRect takes left, top, width and height.
    const QRect bounds(0, 100, 400, 500); // rows 100 to 599
    const struct {
        const char* what;
        QRect field;
        int width;
        int rows;
        QRect expected;
    } cases[] = {
        // Rows of 20 pixels and a frame of 4.
        {"all rows below", {10, 120, 200, 30}, 200, 10, {10, 150, 200, 204}},
        {"all rows above", {10, 500, 200, 30}, 200, 10, {10, 296, 200, 204}},
        {"below, cut to whole rows", {10, 150, 200, 30}, 200, 30, {10, 180, 200, 404}},
        {"above, cut to whole rows", {10, 450, 200, 30}, 200, 30, {10, 106, 200, 344}},
        {"wider than the field, kept inside", {300, 120, 90, 30}, 250, 3, {150, 150, 250, 64}},
        {"wider than the bounds", {10, 120, 200, 30}, 900, 3, {0, 150, 400, 64}},
        {"less room than a row", {10, 100, 200, 490}, 200, 3, {10, 590, 200, 10}},
    };
    // With rows of 20 and a frame of 4, "below, cut to whole rows" has its field ending at 180,
    // leaving 420 rows down to 599. Less the frame, that is 416, which holds 20 whole rows, so the
    // height is 20*20+4 = 404. Above, the field at 450 leaves 350, holding 17 rows, so the height
    // is 344 and the top is 450-344 = 106. A width of 250 from x 300 would pass 400, so the list
    // moves to 150.
    for (const auto& c : cases) {
        const QRect placed = PlaceOpenList(c.field, bounds, c.width, c.rows, 20, 4);
        EXPECT_EQ(placed, c.expected) << c.what;
        EXPECT_TRUE(bounds.contains(placed)) << c.what;
        EXPECT_FALSE(placed.intersects(c.field)) << c.what;
    }
}

// Opened inside a window of its own, near the top and near the bottom, with
// the selection at the start, the middle and the end of a long list.
TEST(DropDownListTest, OpenListStaysInsideItsWindowWithTheSelectionInSight) {
    // A 320 by 300 window: a field at 4 has room only below, a field at 260 more room above.
    QWidget window;
    window.setGeometry(50, 50, 320, 300);
    DropDownList list(false, &window);
    for (int i = 0; i < 60; ++i)
        list.AddEntry(u"Entry number " + ToU16String(QString::number(i)));
    window.show();
    const struct {
        int fieldTop;
        int selected;
        bool below;
    } cases[] = {
        {4, 0, true}, {4, 31, true}, {4, 59, true}, {260, 0, false}, {260, 45, false},
    };
    const QRect windowRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (const auto& c : cases) {
        const std::string what =
            "field at " + std::to_string(c.fieldTop) + ", entry " + std::to_string(c.selected);
        list.setGeometry(10, c.fieldTop, 200, 28);
        list.SelectIndex(c.selected);
        // An open height of 2000 asks for far more than the window holds, so the window's bounds
        // must limit it.
        list.SetOpenListHeight(2000);
        list.showPopup();
        QAbstractItemView* rows = list.view();
        QWidget* popup = rows->window();
        ASSERT_TRUE(popup->isVisible()) << what;
        const QRect placed = popup->geometry();
        EXPECT_TRUE(windowRect.contains(placed)) << what;
        const QRect field(list.mapToGlobal(QPoint(0, 0)), list.size());
        EXPECT_EQ(placed.top() > field.top(), c.below) << what;
        EXPECT_FALSE(placed.intersects(field)) << what;
        // As many rows as the room holds, the rest by scrolling.
        EXPECT_GT(rows->viewport()->height(), 5 * rows->sizeHintForRow(0)) << what;
        const QModelIndex current = rows->model()->index(c.selected, list.modelColumn());
        EXPECT_EQ(rows->currentIndex(), current) << what;
        EXPECT_TRUE(rows->selectionModel()->isSelected(current)) << what;
        EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualRect(current))) << what;
        list.hidePopup();
    }
}

// Typing on both kinds of edit control: at the caret, over the selection.
struct TypingCase {
    const char16_t* before;
    int selectionStart;
    int selectionEnd;
    const char16_t* typed;
    const char16_t* after;
    int caret;
};

// The parameter picks the control: true a MultiLineEdit (StyleMultiLine added), false a LineEdit.
// Both are handed back as QWidget and reached through EditControl.
class EditTypingTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<QWidget> MakeEdit(uint32_t style) {
        if (GetParam())
            return std::make_unique<MultiLineEdit>(style | StyleMultiLine, nullptr);
        return std::make_unique<LineEdit>(style, nullptr);
    }
};

TEST_P(EditTypingTest, CharactersAndBackspacesArriveAsIfTyped) {
    // For example, "1234" with 1 to 3 selected and "9" typed replaces "23", giving "194" with the
    // caret at 2. A backspace at the start, or in empty text, changes nothing. "1\b2" leaves "2".
    const std::array cases{
        TypingCase{u"", 0, 0, u"12", u"12", 2},     TypingCase{u"125", 2, 2, u"3", u"1235", 3},
        TypingCase{u"1234", 1, 3, u"9", u"194", 2}, TypingCase{u"1234", 4, 4, u"\b", u"123", 3},
        TypingCase{u"1234", 1, 3, u"\b", u"14", 1}, TypingCase{u"1234", 0, 0, u"\b", u"1234", 0},
        TypingCase{u"", 0, 0, u"\b\b", u"", 0},     TypingCase{u"", 0, 0, u"1\b2", u"2", 1},
    };
    for (const TypingCase& c : cases) {
        auto widget = MakeEdit(StyleBorder);
        auto* edit = dynamic_cast<EditControl*>(widget.get());
        int changes = 0;
        edit->SetText(c.before);
        edit->SetChangeHandler([&] { ++changes; });
        edit->SetSelection(c.selectionStart, c.selectionEnd);
        for (const char16_t* typed = c.typed; *typed; ++typed)
            edit->TypeCharacter(*typed);
        // A copy as a string, since c.before is a pointer and comparing it directly with c.after
        // would compare addresses.
        const std::u16string before = c.before;
        EXPECT_EQ(edit->Text16(), c.after)
            << ToQString(c.before).toStdString() << " + " << ToQString(c.typed).toStdString();
        EXPECT_EQ(edit->CaretPosition(), c.caret);
        // Only a real change marks the text modified and tells the dialog.
        EXPECT_EQ(edit->IsModified(), before != c.after);
        EXPECT_EQ(changes > 0, before != c.after);
    }
}

// The pasted text replaces the selected "x" between the brackets. Setting the text, even to empty,
// clears the modified mark.
TEST_P(EditTypingTest, PasteReplacesTheSelectionAndSettingTheTextClearsModified) {
    auto widget = MakeEdit(StyleNone);
    auto* edit = dynamic_cast<EditControl*>(widget.get());
    ASSERT_TRUE(WriteClipboardText(u"1 234,5 km"));
    edit->SetText(u"[x]");
    EXPECT_FALSE(edit->IsModified());
    edit->SetSelection(1, 2);
    edit->Paste();
    EXPECT_EQ(edit->Text16(), u"[1 234,5 km]");
    EXPECT_TRUE(edit->IsModified());
    edit->SetText(u"");
    EXPECT_FALSE(edit->IsModified());
}

// Bool runs each typing test once for each kind of edit control.
INSTANTIATE_TEST_SUITE_P(OneAndSeveralLines, EditTypingTest, ::testing::Bool());

// After the clipboard is cleared, reading gives nullopt rather than an empty string.
TEST(ClipboardTest, HoldsUnicodeText) {
    ASSERT_TRUE(WriteClipboardText(u"1,5 µm → 1 500 nm"));
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(ReadClipboardText(), u"1,5 µm → 1 500 nm");
    QApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_EQ(ReadClipboardText(), std::nullopt);
}

// Two waits are ended by one restore: the wait cursor does not stack, and no override cursor
// remains.
TEST(CursorTest, OneArrowEndsTheWait) {
    ShowWaitCursor();
    ShowWaitCursor();
    EXPECT_TRUE(IsWaitCursorShown());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RestoreArrowCursor();
    EXPECT_FALSE(IsWaitCursorShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The sorted list ignores case: chf, EUR, USD. Only PickEntry reports; SelectIndex(-1) clears the
// selection, which then reads as kListError.
TEST(ListBoxTest, SortedAndUnsortedListsAndTheUsersPick) {
    ListBox sorted(StyleSorted | StyleNotify, nullptr);
    ListBox plain(StyleNotify, nullptr);
    for (const char16_t* code : {u"USD", u"chf", u"EUR"}) {
        sorted.AddEntry(code);
        plain.AddEntry(code);
    }
    EXPECT_EQ(sorted.EntryText(0), u"chf");
    EXPECT_EQ(sorted.EntryText(2), u"USD");
    EXPECT_EQ(plain.EntryText(0), u"USD");
    int picks = 0;
    plain.SetSelectionHandler([&] { ++picks; });
    plain.SelectIndex(2);
    EXPECT_EQ(plain.SelectedIndex(), 2);
    EXPECT_EQ(picks, 0);
    plain.PickEntry(1);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(plain.SelectedIndex(), 1);
    plain.SelectIndex(-1);
    EXPECT_EQ(plain.SelectedIndex(), kListError);
}

// Sorted by text, the rows are Angstrom (datum 2), metre (1) and yard (0). Every row but metre is
// checked. The handler is set after the rows are inserted, so only the toggle of row 1 and the
// selection of row 2 reach it.
TEST(ListViewTest, RowsKeepTheirDataAndCheckBoxesInTextOrderAndReportChanges) {
    ListView view(StyleSorted | StyleCheckBoxes, nullptr);
    std::vector<int> changed;
    // Units in unit order; the view shows them by name.
    const std::vector<std::u16string> units{u"yard", u"metre", u"Angstrom"};
    for (size_t i = 0; i < units.size(); ++i) {
        const int row = view.InsertRow(units[i]);
        view.SetRowData(row, static_cast<intptr_t>(i));
        view.SetRowChecked(row, i != 1);
    }
    view.SetRowChangeHandler([&](int row) { changed.push_back(row); });
    EXPECT_EQ(view.RowText(0), u"Angstrom");
    EXPECT_EQ(view.RowData(0), 2);
    EXPECT_EQ(view.RowData(1), 1);
    EXPECT_FALSE(view.IsRowChecked(1));
    EXPECT_TRUE(view.IsRowChecked(2));
    view.ToggleRowCheck(1);
    EXPECT_TRUE(view.IsRowChecked(1));
    view.SelectRow(2);
    EXPECT_EQ(view.SelectedRow(), 2);
    EXPECT_EQ(changed, (std::vector<int>{1, 2}));
}

// With a count of 7 and a page of 5, the range maximum is 6 but the highest position is 7-5 = 2,
// so 4 is held to 2 and -3 to 0. Actions triggered on the bar reach the handler as requests and
// leave the position at 0, so the bar moves only when the dialog sets it.
TEST(ScrollBarTest, HighestPositionIsCountMinusPageAndRequestsLeaveTheBarToTheDialog) {
    ScrollBar bar(StyleVertical, nullptr);
    bar.SetScrollInfo(7, 5, 0);
    EXPECT_EQ(bar.RangeMaximum(), 6);
    bar.SetPosition(0 + 4); // a page down from the top
    EXPECT_EQ(bar.Position(), 2);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Position(), 0);

    std::vector<ScrollRequest> requests;
    bar.SetRequestHandler([&](ScrollRequest request, int) { requests.push_back(request); });
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(requests, (std::vector<ScrollRequest>{ScrollRequest::PageDown, ScrollRequest::LineUp,
                                                    ScrollRequest::Bottom}));
    EXPECT_EQ(bar.Position(), 0);
}

// The controls of a dialog, reached by id.
enum : uint16_t {
    kControlsTemplate = 9201,
    kLabel = 30,
    kLink = 31,
    kKey = 32,
    kAutoBox = 33,
    kEntry = 34,
    kList = 35,
    kLowList = 36,
};
// Only the link has StyleNotify among the statics, so a tap on the label reports nothing. The low
// list starts at 148 with 200 of open height in a dialog 165 high.
constexpr std::array kControls{
    ControlTemplate{kLabel, K::Static, StyleNone, u"Fish & Chips", 2, 2, 80, 8},
    ControlTemplate{kLink, K::Static, StyleCentre | StyleNotify, u"link", 2, 12, 80, 8},
    ControlTemplate{kKey, K::PushButton, StyleNone, u"7", 2, 22, 16, 16},
    ControlTemplate{kAutoBox, K::CheckBox, StyleNone, u"Auto", 2, 40, 60, 10},
    ControlTemplate{kEntry, K::Edit, StyleBorder, u"", 2, 52, 80, 14},
    ControlTemplate{kList, K::DropDownList, StyleSorted, u"", 2, 70, 80, 60},
    // Its open height runs far past the dialog's bottom edge.
    ControlTemplate{kLowList, K::DropDownList, StyleNone, u"", 2, 148, 80, 200},
};
constexpr std::array kTemplates{
    DialogTemplate{kControlsTemplate, 160, 165, u"Controls", u"MS Shell Dlg", 8, kControls},
};

class ControlsDialog : public Dialog {
public:
    ControlsDialog() : Dialog(kControlsTemplate) {}
    std::vector<std::pair<EventKind, int>> events;
    // The table is built once for every dialog of this class. Events it does not dispatch fall
    // through to the base dialog. The command range covers kKey through kAutoBox, the push button
    // and the check box.
    bool HandleEvent(const Event& event) override {
        static const EventTable<ControlsDialog> table{
            OnTap(kLink, &ControlsDialog::Record),
            OnCommandRange(kKey, kAutoBox, &ControlsDialog::RecordCommand),
            OnEditChange(kEntry, &ControlsDialog::Record),
            OnSelectionChange(kList, &ControlsDialog::Record),
            OnSelectionChange(kLowList, &ControlsDialog::Record),
        };
        return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
    }

private:
    void Record(const Event& event) { events.emplace_back(event.kind, event.id); }
    // The range handler gets only the id, so the kind is set to Command here.
    void RecordCommand(int id) { events.emplace_back(EventKind::Command, id); }
};

// The fixture registers kTemplates, so that Dialog(kControlsTemplate) finds its template and
// controls.
class DialogControlsTest : public test::OwnTemplatesTest {
protected:
    DialogControlsTest() : OwnTemplatesTest(kTemplates) {}
};

// The expected events come in the order of the actions, with nothing for the label. A tap on id 99
// fails and its text is nullopt.
TEST_F(DialogControlsTest, EachUserActionReachesItsHandlerByControlId) {
    ControlsDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        TapControl(shown, kLabel); // reports no taps
        TapControl(shown, kLink);
        TapControl(shown, kKey);
        TapControl(shown, kAutoBox);
        TypeText(shown, kEntry, u"5");
        auto* list = shown.ControlAs<DropDownList>(kList);
        // The list starts empty, so it needs an entry before one can be picked.
        list->AddEntry(u"x");
        PickEntry(shown, kList, 0);
        EXPECT_TRUE(shown.ControlAs<QCheckBox>(kAutoBox)->isChecked());
        EXPECT_FALSE(TapControl(shown, 99));
        EXPECT_EQ(shown.ControlText(99), std::nullopt);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.events, (std::vector<std::pair<EventKind, int>>{
                                 {EventKind::Tap, kLink},
                                 {EventKind::Command, kKey},
                                 {EventKind::Command, kAutoBox},
                                 {EventKind::EditChange, kEntry},
                                 {EventKind::SelectionChange, kList},
                             }));
}

// Eighty entries with 70 selected, at both screen orientations. End then Return moves to the last
// entry and picks it, closing the list. Each of the two picks is reported once; SelectIndex(70) is
// not.
TEST_F(DialogControlsTest, OpenListNearTheBottomStaysBetweenTheTitleAndMenuBars) {
    ControlsDialog dialog;
    ModalScript script;
    script.Then([&](Dialog& shown) {
        auto* list = shown.ControlAs<DropDownList>(kLowList);
        for (int i = 0; i < 80; ++i)
            list->AddEntry(u"Unit " + ToU16String(QString::number(i)));
        DeviceScreen& screen = DeviceScreen::Instance();
        for (const QSize size : {QSize(480, 640), QSize(640, 480)}) {
            ResizeScreen(size.width(), size.height());
            list->SelectIndex(70);
            list->showPopup();
            QAbstractItemView* rows = list->view();
            const QRect area = screen.DialogArea();
            // The dialog area is in the screen widget's coordinates and is mapped to global ones,
            // in which the popup window's geometry is given.
            const QRect allowed(screen.mapToGlobal(area.topLeft()), area.size());
            EXPECT_TRUE(allowed.contains(rows->window()->geometry())) << size.width();
            const QModelIndex selected = rows->model()->index(70, 0);
            EXPECT_TRUE(rows->selectionModel()->isSelected(selected)) << size.width();
            EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualRect(selected)))
                << size.width();
            // The keyboard still moves through the open list and picks.
            for (const Qt::Key key : {Qt::Key_End, Qt::Key_Return}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(rows, &press);
            }
            EXPECT_FALSE(rows->window()->isVisible());
            EXPECT_EQ(list->SelectedIndex(), 79);
        }
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.events, (std::vector<std::pair<EventKind, int>>{
                                 {EventKind::SelectionChange, kLowList},
                                 {EventKind::SelectionChange, kLowList},
                             }));
}

// Plain text format shows the ampersand as it is. After each resize, the colour and the bold
// weight set once are kept, the pixel size follows the dialog font, and the push button keeps its
// normal weight.
TEST_F(DialogControlsTest, StaticsShowAmpersandsAndKeepTheirColourAndBoldFontsFollowTheScale) {
    ControlsDialog dialog;
    ModalScript script;
    script.Then([](Dialog& shown) {
        auto* label = shown.ControlAs<StaticControl>(kLabel);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), "Fish & Chips");
        EXPECT_TRUE(shown.ControlAs<StaticControl>(kLink)->alignment() & Qt::AlignHCenter);
        label->SetTextColour(QColor(0, 160, 0));
        ASSERT_TRUE(shown.SetControlFontWeight(kLabel, 700));
        for (QSize screen : {QSize(640, 480), QSize(240, 320)}) {
            ResizeScreen(screen.width(), screen.height());
            EXPECT_EQ(label->font().weight(), 700);
            EXPECT_EQ(label->font().pixelSize(), shown.DialogFont().pixelSize());
            EXPECT_EQ(shown.ControlAs<QWidget>(kKey)->font().weight(), QFont::Normal);
            EXPECT_EQ(label->TextColour(), QColor(0, 160, 0));
        }
    });
    dialog.DoModal();
}

} // namespace
} // namespace kvx
