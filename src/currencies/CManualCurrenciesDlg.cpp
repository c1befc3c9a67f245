#include "currencies/CManualCurrenciesDlg.h"

#include "catalogue/UnitCatalogue.h"
#include "currencies/CheckBoxLabel.h"
#include "currencies/CurrencyDialogTemplates.h"
#include "currencies/CurrencyRates.h"
#include "currencies/RatesUpdate.h"
#include "language/CreateMenuBar.h"
#include "language/LocaliseWindow.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "toolkit/CheckBox.h"
#include "toolkit/Cursors.h"
#include "toolkit/EditControl.h"
#include "toolkit/ListBox.h"
#include "toolkit/QtText.h"
#include "toolkit/TemplateRegistry.h"

#include <algorithm>

namespace kvx {

namespace {

// A stored value is read into a buffer of 58 characters: at most 57 of it count.
constexpr size_t kStoredWidth = 57;
// A default rate follows the "$*" of the currency's formula into the base currency.
constexpr size_t kFormulaRateStart = 2;

constexpr uint16_t kRelayoutList[] = {CManualCurrenciesDlg::kExplanation,
                                      CManualCurrenciesDlg::kRateLabel, CManualCurrenciesDlg::kNote,
                                      CManualCurrenciesDlg::kManualBox, 0};

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The first `width` code units, without a surrogate pair cut in half.
std::u16string CutTo(std::u16string_view text, size_t width) {
    if (text.size() <= width)
        return std::u16string(text);
    size_t end = width;
    if (end > 0 && IsHighSurrogate(text[end - 1]))
        --end;
    return std::u16string(text.substr(0, end));
}

} // namespace

bool IsRateCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
}

std::u16string CleanRateInput(std::u16string_view typed) {
    std::u16string cleaned;
    for (char16_t c : typed) {
        if (c == u',')
            c = u'.';
        if ((c >= u'0' && c <= u'9') || c == u'.')
            cleaned.push_back(c);
    }
    return cleaned;
}

CManualCurrenciesDlg::CManualCurrenciesDlg(const Rubric& currencies, SettingsStore& settings)
    : Dialog(
          RegisterDialogTemplatesOnce(CurrencyDialogTemplates(), CManualCurrenciesDlg::kTemplate)),
      currencies_(currencies), settings_(settings) {}

bool CManualCurrenciesDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    WaitCursor wait;
    CreateMenuBar(*this, kMenuBarFromMenuResource, kMenuBar);
    LoadRows();
    return true;
}

void CManualCurrenciesDlg::LoadRows() {
    auto* list = ControlAs<ListBox>(kCodeList);
    for (const UnitDef& unit : currencies_.units) {
        const std::u16string_view code = unit.Extra();
        const bool listed = std::any_of(rows_.begin(), rows_.end(),
                                        [&](const auto& row) { return row.code == code; });
        if (code == kBaseCurrencyCode || listed)
            continue;

        CurrencyRateEntry row;
        row.code = CutTo(code, CurrencyRateEntry::kCodeWidth);
        const std::u16string stored =
            CutTo(settings_.Read(stored::CurrencyRate(code)), kStoredWidth);
        std::u16string_view rate = stored;
        if (stored.empty()) {
            const std::u16string_view formula = unit.ToBase();
            rate = formula.size() > kFormulaRateStart ? formula.substr(kFormulaRateStart) : u"";
        } else if (stored.front() == kManualRateMark) {
            rate.remove_prefix(1);
            row.manual = true;
        }
        row.rateText = CutTo(rate, CurrencyRateEntry::kRateWidth);

        rows_.push_back(std::move(row));
        if (!list)
            continue;
        const int line = list->AddEntry(rows_.back().code);
        if (line >= 0) {
            list->SetEntryData(line, static_cast<intptr_t>(rows_.size() - 1));
            // Typing the beginning of the name finds the code too.
            list->SetEntrySearchKey(line, unit.Name());
        }
    }
}

void CManualCurrenciesDlg::OnSize(int, int) {
    LocaliseWindow(*this, false, kRelayoutList);
    if (auto* box = ControlAs<CheckBox>(kManualBox))
        WrapCheckBoxLabel(*box);
}

bool CManualCurrenciesDlg::HandleEvent(const Event& event) {
    static const EventTable<CManualCurrenciesDlg> table{
        kvx::OnSelectionChange(kCodeList, &CManualCurrenciesDlg::OnSelectionChange),
        OnCommand(kManualBox, &CManualCurrenciesDlg::OnManualClick),
        OnEditChange(kRateEdit, &CManualCurrenciesDlg::OnRateChange),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

CurrencyRateEntry* CManualCurrenciesDlg::SelectedRow() {
    auto* list = ControlAs<ListBox>(kCodeList);
    if (!list)
        return nullptr;
    const int line = list->SelectedIndex();
    if (line < 0)
        return nullptr;
    const intptr_t index = list->EntryData(line);
    if (index < 0 || static_cast<size_t>(index) >= rows_.size())
        return nullptr;
    return &rows_[static_cast<size_t>(index)];
}

void CManualCurrenciesDlg::OnSelectionChange() {
    const CurrencyRateEntry* row = SelectedRow();
    if (!row)
        return;
    if (auto* box = ControlAs<CheckBox>(kManualBox))
        box->setChecked(row->manual);
    loading_ = true;
    SetControlText(kRateEdit, row->rateText);
    loading_ = false;
}

void CManualCurrenciesDlg::OnManualClick() {
    CurrencyRateEntry* row = SelectedRow();
    const auto* box = ControlAs<CheckBox>(kManualBox);
    if (!row || !box)
        return;
    row->manual = box->isChecked();
    row->modified = true;
}

void CManualCurrenciesDlg::OnRateChange() {
    if (loading_)
        return;
    CurrencyRateEntry* row = SelectedRow();
    if (!row)
        return;
    const std::u16string typed = ControlText(kRateEdit).value_or(u"");
    KeepOnlyRateCharacters(typed);
    row->rateText = CutTo(CleanRateInput(typed), CurrencyRateEntry::kRateWidth);
    row->modified = true;
}

void CManualCurrenciesDlg::KeepOnlyRateCharacters(std::u16string_view typed) {
    // The edit shows only what the rate keeps (digits, '.' and ','), so what the
    // user sees is what is stored: "1e5" once showed while "15" was stored.
    auto* edit = ControlAs<LineEdit>(kRateEdit);
    if (!edit || std::all_of(typed.begin(), typed.end(), IsRateCharacter))
        return;
    const auto caret = static_cast<size_t>(std::max(edit->cursorPosition(), 0));
    std::u16string kept;
    size_t keptBeforeCaret = 0;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (!IsRateCharacter(typed[i]))
            continue;
        kept.push_back(typed[i]);
        if (i < caret)
            ++keptBeforeCaret;
    }
    loading_ = true;
    edit->setText(ToQString(kept));
    edit->setCursorPosition(static_cast<int>(keptBeforeCaret));
    edit->setModified(true);
    loading_ = false;
}

void CManualCurrenciesDlg::OnOK() {
    for (const CurrencyRateEntry& row : rows_) {
        if (!row.modified)
            continue;
        // A rate typed by hand is of the day it was typed; any other has no day
        // of its own.
        if (row.rateText.empty() || !row.manual) {
            settings_.Delete(stored::RateDate(row.code));
            settings_.Delete(stored::RateSource(row.code));
        }
        if (row.rateText.empty()) {
            settings_.Delete(stored::CurrencyRate(row.code));
            continue;
        }
        std::u16string value = row.manual ? std::u16string(1, kManualRateMark) : u"";
        settings_.Write(stored::CurrencyRate(row.code), value + row.rateText);
        if (row.manual)
            settings_.Write(stored::RateDate(row.code), FromUtf8(LocalDay(CurrentUnixTime())));
    }
    Dialog::OnOK();
}

} // namespace kvx
