#pragma once

// The manual rates dialog: the rate of every currency of the currency rubric, as
// stored or as its definition gives it, to be changed by hand and marked as
// manual so that the online update leaves it alone. The dialog works on a copy
// and writes only the rows the user touched, when the user confirms with OK.

#include "currencies/CurrencyDialogTemplates.h"
#include "toolkit/Dialog.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class SettingsStore;
struct Rubric;

// One currency of the dialog's working copy.
struct CurrencyRateEntry {
    static constexpr size_t kCodeWidth = 5;
    static constexpr size_t kRateWidth = 55;

    std::u16string code;
    std::u16string rateText; // without the manual mark
    bool manual = false;
    bool modified = false;
};

// The characters the rate edit takes: digits, '.' and ','.
bool IsRateCharacter(char16_t c);

// What the user typed as a rate, as it is kept: every ',' becomes '.', and
// everything that is neither a digit nor '.' is dropped.
std::u16string CleanRateInput(std::u16string_view typed);

class CManualCurrenciesDlg : public Dialog, public ManualRatesIds {
public:
    static constexpr uint16_t kMenuBar = 3002;

    // The rubric is borrowed for the dialog's life.
    CManualCurrenciesDlg(const Rubric& currencies, SettingsStore& settings);

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;
    void OnOK() override;

    const std::vector<CurrencyRateEntry>& Rows() const { return rows_; }

private:
    void LoadRows();
    void OnSelectionChange();
    void OnManualClick();
    void OnRateChange();
    void KeepOnlyRateCharacters(std::u16string_view typed);
    // The row of the selected line; null with no selection or a line that names
    // no row.
    CurrencyRateEntry* SelectedRow();

    const Rubric& currencies_;
    SettingsStore& settings_;
    std::vector<CurrencyRateEntry> rows_;
    bool loading_ = false;
};

} // namespace kvx
