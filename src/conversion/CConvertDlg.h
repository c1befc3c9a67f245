#pragma once

// The conversion screen of one rubric: an entry with an on-screen keypad, a source
// and a target unit list, and the converted value, recomputed at every change of
// the entry, a unit, the notation, the precision or the sub-rubric. The unit
// choices (per sub-rubric), the notation, the precision and the sub-rubric are
// remembered per rubric in the section "Settings", under value names made of the
// rubric's code and a suffix ("LEN.From", "RAD.From.1", "LEN.ViewResult").
//
// The opener constructs the screen with the rubric and the settings store and runs
// it modally; the rubric is borrowed for that time and nothing is returned:
//
//     CConvertDlg convert(catalogue[index], settings);
//     convert.DoModal();

#include "conversion/ConvertTemplates.h"
#include "conversion/StoredResultFormat.h"
#include "settings/StoredNames.h"
#include "toolkit/CToolTipBitmapButton.h"
#include "toolkit/Dialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kvx {

class DropDownList;
class EditControl;
class Menu;
class SettingsStore;
class UnitDef;
struct Rubric;

// What the screen opens with instead of the stored choices, e.g. from the grid
// window's find field: the entry and units by their position in the rubric; -1
// leaves a unit as stored. It is shown, not stored: closing the screen stores
// what it shows then, as after any choice of the user.
struct ConversionPreset {
    std::u16string entry;
    int from = -1;
    int to = -1;
};

// A line beneath the result that says more of it.
struct ResultNote {
    std::u16string text;
    // Drawn in a warning colour: the result may mislead (rates long out of date).
    bool warning = false;
};
// What a line says of a conversion between two units; nothing: no line.
using ResultNoteSource =
    std::function<std::optional<ResultNote>(const UnitDef& from, const UnitDef& to)>;

// A conversion the screen showed as it was left: the units by their positions in
// the rubric, the entry and the result as shown.
struct ShownConversion {
    int from = 0;
    int to = 0;
    std::u16string entry;
    std::u16string result;
};

// What the opener remembers of the user's conversions. `isFavourite` and
// `toggleFavourite` (which answers whether the pair is a favourite now) take the
// units' positions; `record` hears of the conversion shown when the screen is
// left with a result.
struct ConversionMemoryHooks {
    std::function<bool(int from, int to)> isFavourite;
    std::function<bool(int from, int to)> toggleFavourite;
    std::function<void(const ShownConversion&)> record;
};

class CConvertDlg : public Dialog, public ConvertIds {
public:
    // Menu bars and commands.
    static constexpr uint16_t kMenuPlain = 3001;
    static constexpr uint16_t kMenuWithSubRubrics = 3004;
    static constexpr uint16_t kPaste = 32773;
    static constexpr uint16_t kCopy = 32774;
    static constexpr uint16_t kFirstNotation = 32800;
    static constexpr uint16_t kLastNotation = 32802;
    static constexpr uint16_t kFirstPrecision = 32810;
    static constexpr uint16_t kLastPrecision = 32820;
    static constexpr uint16_t kSubRubricPlaceholder = 32816;
    static constexpr uint16_t kFirstSubRubric = 32900;
    static constexpr int kMaxSubRubrics = 11;

    static constexpr int kMaxPrecision = kMaxResultPrecision;

    // Texts that name controls for screen readers and tooltips.
    static constexpr uint16_t kEntryName = 205;
    static constexpr uint16_t kResultName = 206;
    static constexpr uint16_t kClearToolTipText = 207;
    static constexpr uint16_t kSwapToolTipText = 208;
    static constexpr uint16_t kCompoundLineName = 5037;
    static constexpr uint16_t kFavouriteName = 209;

    CConvertDlg(Rubric& rubric, SettingsStore& settings);
    // Before DoModal.
    void SetPreset(ConversionPreset preset) { preset_ = std::move(preset); }
    // Before DoModal: the line that names the rates behind a result, shown
    // whenever both units are chosen, and what a tap on it does (the rates
    // update). The result and the line are shown again after the tap, since the
    // rates may have changed.
    void SetRatesLine(ResultNoteSource describe, std::function<void()> onTap) {
        describeRates_ = std::move(describe);
        onRatesLineTap_ = std::move(onTap);
    }

    // Before DoModal: shows the favourite star, which Ctrl+D toggles too, and
    // records the conversion when the screen is left.
    void SetMemoryHooks(ConversionMemoryHooks hooks) { memory_ = std::move(hooks); }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;

    ResultNotation Notation() const { return notation_; }
    int Precision() const { return precision_; }
    int CurrentSubRubric() const { return currentSubRubric_; }

    // Re-lays the screen out from the template of the screen's shape, relabels it
    // and shows the title and the result again.
    void ApplyLayout();
    // Lists the units of the current sub-rubric that are not hidden and selects
    // the stored choices. With storeFirst, the choices shown until now are stored
    // under the previous sub-rubric before the lists are emptied.
    void FillUnitLists(bool storeFirst, int previousSubRubric);
    // Shows the entry converted from the source unit into the target unit, or
    // nothing while the entry is empty or a unit is not chosen.
    void Recompute();
    void SaveSettings();
    // Ctrl+C copies the entry's selection when it has one, else the result.
    bool PreTranslateKey(const QKeyEvent& key) override;

private:
    bool HasSubRubrics() const;
    // The value name of a unit choice: code + suffix, and ".<index>" in a rubric
    // with sub-rubrics.
    // The sub-rubric that the stored unit choices are kept under: none in a rubric
    // without sub-rubrics.
    std::optional<int> StoredSubRubric(int subRubric) const;
    void StoreUnitChoices(int subRubric);
    void ReadStoredChoices();
    void SetTitle();
    // Names the controls that show no text of their own in the user's language.
    void NameControls();
    // Shows the result whole: in a smaller font when it is wider than its
    // control, and on further lines when even that is too wide.
    void ShowResult(std::u16string_view text);
    // Shows a line beneath the result, or hides it for nothing; in a smaller font
    // where it is wider than its place, and below the result when that grew.
    void ShowResultLine(uint16_t id, const std::optional<ResultNote>& note);
    void ShowRatesLine(const UnitDef* source, const UnitDef* target);
    // The result in the parts people read it in ("5 ft 6 15/16 in") when the
    // target unit is one they do; hidden otherwise.
    void ShowCompoundLine(std::u16string_view entry, const UnitDef* source,
                          std::optional<int> target);
    void OnRatesLineTap();
    // The star shown where the opener remembers favourites, marked when the pair
    // shown is one, and usable once both units are chosen.
    void ShowFavouriteStar();
    void OnFavouriteStar();
    void RecordShownConversion();
    const UnitDef* SelectedUnit(const DropDownList& list) const;
    // The selected unit's position in the rubric.
    std::optional<int> SelectedPosition(const DropDownList& list) const;
    void ApplyPreset();

    void OnKey(int id);
    void OnBackspace();
    void OnClear();
    void OnSwap();
    void OnPaste();
    void OnCopy();
    void OnNotation(int id);
    void OnPrecision(int id);
    void OnSubRubric(int id);
    void OnPopupOpening(const Event& event);
    void FillSubRubricPopup(Menu& popup);

    EditControl& GetEntry() const;
    DropDownList& FromList() const;
    DropDownList& ToList() const;

    ResultNotation notation_ = ResultNotation::General;
    int precision_ = stored::kDefaultPrecision;
    int currentSubRubric_ = 0;
    Rubric& rubric_;
    SettingsStore& settings_;
    std::optional<ConversionPreset> preset_;
    ResultNoteSource describeRates_;
    std::function<void()> onRatesLineTap_;
    ConversionMemoryHooks memory_;
    // What the rates line says of the units it was last asked for.
    struct DescribedRates {
        const UnitDef* from = nullptr;
        const UnitDef* to = nullptr;
        std::optional<ResultNote> note;
    };
    std::optional<DescribedRates> ratesLine_;
    CToolTipBitmapButton swapButton_;
    CToolTipBitmapButton clearButton_;
};

} // namespace kvx
