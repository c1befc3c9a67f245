#pragma once

// The dialog that orders the rubrics of the grid window and its rubric menu: the
// rubric names in the current order, two picture buttons that move the selected
// rubric up or down one place, and one that restores the catalogue order after a
// question. It works on its own copies; OK stores the order shown.

#include "catalogue/UnitCatalogue.h"
#include "dialogs/RubricDialogTemplates.h"
#include "settings/RubricOrder.h"
#include "toolkit/CToolTipBitmapButton.h"
#include "toolkit/Dialog.h"

#include <array>
#include <cstdint>

namespace kvx {

class ListBox;
class SettingsStore;

// The rubric order editor: moves rubrics up and down the grid's order.
class CSortRubDlg : public Dialog, public SortRubricsIds {
public:
    static constexpr uint16_t kMenuBar = 3002;
    static constexpr uint16_t kRestoreQuestionText = 5011;
    static constexpr uint16_t kUpToolTipText = 501;
    static constexpr uint16_t kDownToolTipText = 502;
    static constexpr uint16_t kRestoreToolTipText = 503;

    CSortRubDlg(const UnitCatalogue& catalogue, const RubricOrder& order, SettingsStore& settings);

    bool OnInitDialog() override;
    void OnOK() override;
    bool HandleEvent(const Event& event) override;

    // The rubric index of each row, top row first.
    RubricOrder ListedOrder() const;
    CToolTipBitmapButton& UpButton() { return up_; }
    CToolTipBitmapButton& DownButton() { return down_; }
    CToolTipBitmapButton& RestoreButton() { return restore_; }

private:
    void OnUp();
    void OnDown();
    void OnRestore();
    // Moves the row by one place (-1 up, +1 down) and keeps it selected, so that
    // repeated taps keep moving the same rubric.
    void MoveRow(int row, int by);
    void FillList(const RubricOrder& order);

    ListBox& RubricList() const;

    std::array<Rubric, kRubricCount> rubrics_;
    RubricOrder order_;
    SettingsStore& settings_;
    CToolTipBitmapButton up_;
    CToolTipBitmapButton down_;
    CToolTipBitmapButton restore_;
};

} // namespace kvx
