#pragma once

// The program's main window: the rubrics as a grid of picture buttons, 19 a page
// with a next-page button, or all of them on one page in a window large enough
// for them at the pictures' full size, and a menu bar whose rubric popup lists
// all 23 rubrics in the user's order. A button or a rubric menu item opens the
// conversion screen of that rubric; the other commands open the program's
// dialogs. The window holds the conversion session: it builds the catalogue when
// it starts and after the dialogs that change its sources, shows a build's error
// in a message box, and has the stored currency rates applied once the build's
// caller has returned. Closing the window ends the program.

#include "app/RubricGridTemplates.h"
#include "session/ConversionSession.h"
#include "settings/RubricOrder.h"
#include "toolkit/CToolTipBitmapButton.h"
#include "toolkit/Dialog.h"

#include <QIcon>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace kvx {

class CDivaderarApp;
class ConversionMemory;
class Menu;
class CConvertDlg;
class UnitFindField;
class WindowRequests;
struct ConversionPreset;

// How far the grid's buttons move apart on a screen longer than the 3:4 shape
// the templates were drawn for: each position is multiplied by its axis' factor.
struct GridStretch {
    double horizontal = 1.0;
    double vertical = 1.0;
};

// The factor of the screen's long axis is (long × 480) / (short × 640), the other
// one 1.0. Nothing when that factor is not above 1.0: a square screen, a 3:4 or
// 4:3 one, and any shape closer to square, where stretching by less than 1.0
// would pull the rows of buttons into each other.
std::optional<GridStretch> ComputeGridStretch(int screenWidth, int screenHeight);
// The position multiplied by the factors, each coordinate cut toward zero.
QPoint StretchPosition(QPoint position, const GridStretch& stretch);

// The main window: the grid of rubric picture buttons and the menu bar.
class CRubricsDlg : public Dialog, public RubricGridIds {
public:
    // A page of the paged layouts.
    static constexpr int kButtonsPerPage = 19;
    static constexpr int kLastRubricButton = kFirstRubricButton + kButtonsPerPage - 1;
    // One button a rubric, the ones past a page hidden while the grid pages.
    static constexpr int kButtonCount = kRubricCount;
    static constexpr int kLastButton = kFirstRubricButton + kButtonCount - 1;

    // Menu bar and commands.
    static constexpr uint16_t kMenuBar = 128;
    static constexpr uint16_t kFirstRubricCommand = 10401;
    static constexpr uint16_t kLastRubricCommand = kFirstRubricCommand + kRubricCount - 1;
    static constexpr uint16_t kRubricPlaceholder = 32816;
    // The item of the rubric popup that starts its second column.
    static constexpr int kRubricMenuBreak = 12;
    static constexpr uint16_t kExit = 2;
    static constexpr uint16_t kAbout = 32772;
    static constexpr uint16_t kHelp = 57670;
    static constexpr uint16_t kHideUnits = 32773;
    static constexpr uint16_t kCheckVersion = 32776;
    static constexpr uint16_t kUpdateRates = 32787;
    static constexpr uint16_t kManualRates = 32820;
    static constexpr uint16_t kSortRubrics = 40002;
    static constexpr uint16_t kCustomUnits = 40003;
    static constexpr uint16_t kFind = 40004;
    static constexpr uint16_t kClearHistory = 40005;
    static constexpr uint16_t kKeepHistory = 40006;

    // Posted by the end of a catalogue build: apply the stored rates.
    static constexpr int kApplyRatesMessage = 1024;

    static constexpr uint16_t kTitleText = 250;
    static constexpr uint16_t kNextPageToolTipText = 5015;
    static constexpr uint16_t kAcrossRubricsText = 5016;
    static constexpr uint16_t kDecimalKeyText = 204;
    static constexpr uint16_t kCustomUnitsNotUtf16Text = 5021;
    static constexpr uint16_t kCustomUnitsCutText = 5022;
    static constexpr uint16_t kFavouriteText = 209;
    static constexpr uint16_t kCustomUnitsNoWholeLineText = 5070;
    static constexpr uint16_t kCustomUnitsWithoutFormulasText = 5071;

    explicit CRubricsDlg(CDivaderarApp& app);
    ~CRubricsDlg() override;

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;
    // A letter or Ctrl+F opens the find field; Escape closes it.
    bool PreTranslateKey(const QKeyEvent& key) override;
    // Up and Down: the focus to the nearest shown button of the next row up or
    // down; false when no grid button has the focus.
    bool MoveFocusVertically(bool down);

    // Refills the catalogue from the language texts and the definitions files.
    // When the build reaches its end, the stored rates are applied from the
    // window's loop, after the caller has returned; when it fails, its message
    // is shown and no rates are applied.
    void BuildCatalogue();
    // Rewrites the currency formulas from the stored rates, under the wait cursor.
    virtual void ApplyCurrencyRates();
    // The order the sort dialog stored, read as it is, and the page shown again.
    void ReadRubricOrderAgain();
    // The rubric popup is emptied and refilled at its next opening.
    void RequestRubricMenuRebuild() { menuRebuildPending_ = true; }

    // Shows the rubrics from the page start on; buttons past the last rubric or
    // past the page are hidden, and so is the next-page button of a whole page.
    void FillPage();
    // Nothing while every rubric is on the page.
    void NextPage();
    // Run for every popup that is about to open: fills the rubric popup.
    void FillRubricMenu(Menu& popup);
    // Picks the template by the screen's shape: the whole page when the dialog
    // holds it at the largest dialog font, else the paged grid, stretched into a
    // screen longer than 3:4, never so far that a button leaves the dialog. A
    // change between the two starts again at the first page.
    void ApplyGridLayout(int screenWidth, int screenHeight);

    UnitCatalogue& Catalogue() { return session_.Catalogue(); }
    const UnitCatalogue& Catalogue() const { return session_.Catalogue(); }
    const RubricOrder& GetRubricOrder() const { return order_; }
    int PageStart() const { return pageStart_; }
    bool IsWholePage() const { return wholePage_; }
    bool IsRubricMenuRebuildPending() const { return menuRebuildPending_; }
    CToolTipBitmapButton& RubricButton(int index) { return rubricButtons_.at(index); }
    CToolTipBitmapButton& NextPageButton() { return nextPage_; }
    // Opens the find field with that text; nothing before the window has started.
    void OpenFind(const QString& text);
    // Null until the field first opens.
    UnitFindField* FindField() const { return find_.get(); }
    // A request from the command line or from another start of the program: the
    // window comes to the front and opens it as the find field's Enter does; a
    // request the field cannot convert stays in the field with its message. A
    // conversion screen that is open is left first; any other dialog keeps the
    // window until it is closed, and the request is dropped.
    void OpenRequest(const QString& request);
    // Runs the conversion screen of the rubric with the preset shown.
    void OpenPresetConversion(int rubricIndex, const ConversionPreset& preset);
    // The recent conversions and favourite pairs, read from the store at the
    // first use.
    ConversionMemory& Memory();

protected:
    // Runs the conversion screen of the rubric with that index.
    virtual void OpenConversion(int rubricIndex);

private:
    void OnRubricButton(int id);
    void OnRubricCommand(int id);
    void OnApplyRatesMessage();
    void OnPopupOpening(const Event& event);
    void OnHelp();
    void OnAbout();
    void OnHideUnits();
    void OnSortRubrics();
    void OnManualRates();
    void OnUpdateRates();
    void OnEditCustomUnits();
    void OnCheckVersion();
    void OnFind();
    void OnClearHistory();
    void OnKeepHistory();
    // The screen of the rubric told how to mark favourites and record what it shows.
    void RememberConversions(CConvertDlg& convert, int rubricIndex);
    // A custom units file that was cut or not UTF-16 at this build, told at the
    // first build that finds it so.
    void TellCustomUnitsReadOnce();

    CDivaderarApp& app_;
    ConversionSession session_;
    RubricOrder order_{};
    int pageStart_ = 0;
    bool wholePage_ = false;
    std::array<CToolTipBitmapButton, kButtonCount> rubricButtons_;
    CToolTipBitmapButton nextPage_;
    bool menuRebuildPending_ = false;
    bool customUnitsTold_ = false;
    QIcon icon_;
    std::unique_ptr<UnitFindField> find_;
    std::unique_ptr<WindowRequests> requests_;
    std::unique_ptr<ConversionMemory> memory_;
};

} // namespace kvx
