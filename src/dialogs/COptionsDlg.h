#pragma once

// The dialog that hides the units the user doesn't need. It shows one rubric at a
// time: a drop-down list picks the rubric, a list with a check box per unit shows
// its units, and a unit whose box is cleared is hidden. It works on its own copy
// of the 23 rubrics; OK stores the hidden units of the rubrics the user changed
// here, and only those, so that another window that changed other rubrics in the
// meantime keeps its changes. The caller rebuilds its catalogue from the store.

#include "catalogue/UnitCatalogue.h"
#include "dialogs/RubricDialogTemplates.h"
#include "toolkit/Dialog.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kvx {

class DropDownList;
class ListView;
class SettingsStore;

// The hidden-units editor: per rubric, which units the conversion screen leaves out.
class COptionsDlg : public Dialog, public OptionsIds {
public:
    static constexpr uint16_t kMenuBar = 3002;
    static constexpr uint16_t kTitleText = 300;
    static constexpr uint16_t kSaveFailedText = 5020;

    COptionsDlg(const UnitCatalogue& catalogue, SettingsStore& settings);

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    void OnOK() override;
    bool HandleEvent(const Event& event) override;

    // The dialog's copy, with the hidden flags as the user has set them so far.
    const std::array<Rubric, kRubricCount>& Rubrics() const { return rubrics_; }

private:
    void FillUnitList();
    // Any change of a row, the selection's too: the row's box decides.
    void OnUnitChange(const Event& event);
    void OnShowAll();
    void OnHideAll();
    void SetWholeRubricHidden(int32_t hidden);
    // The rubric chosen in the drop-down list; nothing while none is.
    Rubric* SelectedRubric();

    DropDownList& RubricList() const;
    ListView& UnitList() const;

    // The rubrics whose hidden flags differ from those the dialog opened with.
    std::vector<Rubric> ChangedRubrics() const;

    std::array<Rubric, kRubricCount> rubrics_;
    // Each rubric's hidden flags as the dialog found them.
    std::array<std::vector<int32_t>, kRubricCount> openedFlags_;
    SettingsStore& settings_;
    // Refilling the list reports a change for every row it adds; those are not
    // the user's.
    bool filling_ = false;
};

} // namespace kvx
