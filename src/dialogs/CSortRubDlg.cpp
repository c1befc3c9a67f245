#include "dialogs/CSortRubDlg.h"

#include "dialogs/RubricDialogTemplates.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "settings/SettingsStore.h"
#include "toolkit/ListBox.h"
#include "toolkit/TemplateRegistry.h"

namespace kvx {

namespace {

RubricOrder CatalogueOrder() {
    RubricOrder order{};
    for (int i = 0; i < kRubricCount; ++i)
        order[static_cast<size_t>(i)] = i;
    return order;
}

} // namespace

CSortRubDlg::CSortRubDlg(const UnitCatalogue& catalogue, const RubricOrder& order,
                         SettingsStore& settings)
    : Dialog(RegisterDialogTemplatesOnce(SortDialogTemplates(), CSortRubDlg::kTemplate)),
      rubrics_(catalogue.Rubrics()), order_(order), settings_(settings) {}

bool CSortRubDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    CreateMenuBar(*this, 0, kMenuBar);
    up_.Bind(kUpButton, *this);
    down_.Bind(kDownButton, *this);
    restore_.Bind(kRestoreButton, *this);
    up_.SetToolTipText(Language().GetText(kUpToolTipText));
    down_.SetToolTipText(Language().GetText(kDownToolTipText));
    restore_.SetToolTipText(Language().GetText(kRestoreToolTipText));
    FillList(order_);
    return true;
}

void CSortRubDlg::OnOK() {
    WriteRubricOrder(settings_, ListedOrder());
    Dialog::OnOK();
}

bool CSortRubDlg::HandleEvent(const Event& event) {
    static const EventTable<CSortRubDlg> table{
        OnCommand(kUpButton, &CSortRubDlg::OnUp),
        OnCommand(kDownButton, &CSortRubDlg::OnDown),
        OnCommand(kRestoreButton, &CSortRubDlg::OnRestore),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

RubricOrder CSortRubDlg::ListedOrder() const {
    const ListBox& list = RubricList();
    RubricOrder order{};
    for (int row = 0; row < kRubricCount && row < list.EntryCount(); ++row)
        order[static_cast<size_t>(row)] = static_cast<int>(list.EntryData(row));
    return order;
}

void CSortRubDlg::OnUp() {
    const int selected = RubricList().SelectedIndex();
    if (selected > 0)
        MoveRow(selected, -1);
}

void CSortRubDlg::OnDown() {
    const int selected = RubricList().SelectedIndex();
    if (selected >= 0 && selected < RubricList().EntryCount() - 1)
        MoveRow(selected, +1);
}

void CSortRubDlg::OnRestore() {
    MessageRequest question;
    question.text = Language().GetText(kRestoreQuestionText);
    question.caption = kProgramName;
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (ShowMessageBox(question) != MessageAnswer::Yes)
        return;
    FillList(CatalogueOrder());
}

void CSortRubDlg::MoveRow(int row, int by) {
    ListBox& list = RubricList();
    const std::u16string text = list.EntryText(row);
    const intptr_t rowData = list.EntryData(row);
    list.DeleteEntry(row);
    const int target = list.InsertEntry(row + by, text);
    list.SetEntryData(target, rowData);
    list.SelectIndex(target);
}

void CSortRubDlg::FillList(const RubricOrder& order) {
    ListBox& list = RubricList();
    list.RemoveAllEntries();
    for (const int index : order) {
        const int row = list.AddEntry(rubrics_.at(static_cast<size_t>(index)).name);
        list.SetEntryData(row, index);
    }
    list.SelectIndex(-1);
}

ListBox& CSortRubDlg::RubricList() const {
    return *ControlAs<ListBox>(kRubricList);
}

} // namespace kvx
