#include "dialogs/COptionsDlg.h"

#include "dialogs/RubricDialogTemplates.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/MessageBox.h"
#include "settings/HiddenUnits.h"
#include "settings/SettingsStore.h"
#include "toolkit/DropDownList.h"
#include "toolkit/ListView.h"
#include "toolkit/TemplateRegistry.h"

namespace kvx {

namespace {

constexpr uint16_t kRelayoutList[] = {COptionsDlg::kRubricLabel, COptionsDlg::kHint,
                                      COptionsDlg::kShowAll, COptionsDlg::kHideAll, 0};

std::vector<int32_t> HiddenFlags(const Rubric& rubric) {
    std::vector<int32_t> flags;
    flags.reserve(rubric.units.size());
    for (const UnitDef& unit : rubric.units)
        flags.push_back(unit.Hidden());
    return flags;
}

} // namespace

COptionsDlg::COptionsDlg(const UnitCatalogue& catalogue, SettingsStore& settings)
    : Dialog(RegisterDialogTemplatesOnce(OptionsDialogTemplates(), COptionsDlg::kPortraitTemplate)),
      rubrics_(catalogue.Rubrics()), settings_(settings) {
    for (size_t i = 0; i < rubrics_.size(); ++i)
        openedFlags_[i] = HiddenFlags(rubrics_[i]);
}

bool COptionsDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    CreateMenuBar(*this, 0, kMenuBar);

    DropDownList& rubricNames = RubricList();
    for (const Rubric& rubric : rubrics_)
        rubricNames.AddEntry(rubric.name);
    rubricNames.SelectIndex(0);
    FillUnitList();
    return true;
}

void COptionsDlg::OnSize(int, int) {
    ApplyTemplateForScreen(kPortraitTemplate, kLandscapeTemplate, kSquareTemplate);
    LocaliseWindow(*this, false, kRelayoutList);
}

void COptionsDlg::OnOK() {
    // The dialog still ends with OK: the caller then rebuilds its catalogue from
    // the store, so the user sees what was kept rather than what was lost.
    const std::vector<Rubric> changed = ChangedRubrics();
    if (!changed.empty() && !WriteHiddenUnits(settings_, changed))
        ShowMessageBox({Language().GetText(kSaveFailedText), Language().GetText(kTitleText),
                        MessageIcon::Warning, MessageButtons::Ok});
    Dialog::OnOK();
}

std::vector<Rubric> COptionsDlg::ChangedRubrics() const {
    std::vector<Rubric> changed;
    for (size_t i = 0; i < rubrics_.size(); ++i) {
        if (HiddenFlags(rubrics_[i]) != openedFlags_[i])
            changed.push_back(rubrics_[i]);
    }
    return changed;
}

bool COptionsDlg::HandleEvent(const Event& event) {
    static const EventTable<COptionsDlg> table{
        OnSelectionChange(kRubricList, &COptionsDlg::FillUnitList),
        OnItemChange(kUnitList, &COptionsDlg::OnUnitChange),
        OnCommand(kShowAll, &COptionsDlg::OnShowAll),
        OnCommand(kHideAll, &COptionsDlg::OnHideAll),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void COptionsDlg::FillUnitList() {
    filling_ = true;
    ListView& units = UnitList();
    units.RemoveAllRows();
    if (const Rubric* rubric = SelectedRubric()) {
        for (int i = 0; i < rubric->UnitCount(); ++i) {
            const UnitDef& unit = rubric->UnitAt(i);
            // The list puts each row in its place in text order.
            const int row = units.InsertRow(unit.Name());
            units.SetRowData(row, i);
            units.SetRowChecked(row, unit.Hidden() == 0);
        }
    }
    filling_ = false;
}

void COptionsDlg::OnUnitChange(const Event& event) {
    if (filling_)
        return;
    const int row = event.value;
    Rubric* rubric = SelectedRubric();
    const ListView& units = UnitList();
    if (!rubric || row < 0 || row >= units.RowCount())
        return;
    // The row's datum is the unit's place in the rubric: the rows are in name
    // order, the units in the order they were read.
    const intptr_t index = units.RowData(row);
    if (index < 0 || index >= rubric->UnitCount())
        return;
    rubric->UnitAt(static_cast<int>(index)).SetHidden(units.IsRowChecked(row) ? 0 : 1);
}

void COptionsDlg::OnShowAll() {
    SetWholeRubricHidden(0);
}

void COptionsDlg::OnHideAll() {
    SetWholeRubricHidden(1);
}

void COptionsDlg::SetWholeRubricHidden(int32_t hidden) {
    if (Rubric* rubric = SelectedRubric())
        for (UnitDef& unit : rubric->units)
            unit.SetHidden(hidden);
    FillUnitList();
}

Rubric* COptionsDlg::SelectedRubric() {
    const int index = RubricList().SelectedIndex();
    if (index < 0 || index >= kRubricCount)
        return nullptr;
    return &rubrics_[static_cast<size_t>(index)];
}

DropDownList& COptionsDlg::RubricList() const {
    return *ControlAs<DropDownList>(kRubricList);
}

ListView& COptionsDlg::UnitList() const {
    return *ControlAs<ListView>(kUnitList);
}

} // namespace kvx
