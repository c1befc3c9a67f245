#include "app/CRubricsDlg.h"

#include "app/CDivaderarApp.h"
#include "app/UnitFindField.h"
#include "app/WindowRequests.h"
#include "conversion/CConvertDlg.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/CCurrenciesUpdateDlg.h"
#include "currencies/CManualCurrenciesDlg.h"
#include "currencies/RatesLine.h"
#include "currencies/RatesUpdate.h"
#include "custom/CEditCustomUnitsDlg.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CCheckVersionDlg.h"
#include "dialogs/COptionsDlg.h"
#include "dialogs/CSortRubDlg.h"
#include "history/ConversionMemory.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "platform/Text.h"
#include "session/RequestAnswer.h"
#include "settings/ServerAddress.h"
#include "toolkit/Cursors.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/DialogLayout.h"
#include "toolkit/Menu.h"
#include "toolkit/Picture.h"
#include "toolkit/QtText.h"
#include "toolkit/TemplateRegistry.h"

#include <QDate>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kvx {

namespace {

// The templates were drawn for a 3:4 screen.
constexpr double kTemplateShort = 480.0;
constexpr double kTemplateLong = 640.0;
// The pocket screens' shorter side is 480 pixels at most. On those the grid
// pages as it always has, even where the whole page would fit: their users
// know a page of 19 and the next-page button in its corner.
constexpr int kLargestPocketShortSide = 480;

QIcon ProgramIcon() {
    QIcon icon;
    if (const auto large = Picture::Load(u"ICON128"))
        icon.addPixmap(QPixmap::fromImage(large->Render(QSize(64, 64))));
    if (const auto small = Picture::Load(u"ICON148")) {
        icon.addPixmap(QPixmap::fromImage(small->Render(QSize(16, 16))));
        icon.addPixmap(QPixmap::fromImage(small->Render(QSize(32, 32))));
    }
    return icon;
}

// The largest factor at which the control, moved from `position`, still ends
// inside `extent`; no limit for a control at 0.
double FittingFactor(int position, int size, int extent) {
    if (position <= 0)
        return HUGE_VAL;
    return static_cast<double>(extent - size) / position;
}

// The currencies' screen names the rates behind its result, and a tap on that
// line opens the rates update.
void ShowRatesBehindCurrencies(CConvertDlg& convert, int rubricIndex, SettingsStore& settings,
                               std::function<void()> openUpdate) {
    if (rubricIndex != kCurrencyRubric)
        return;
    convert.SetRatesLine(
        [&settings](const UnitDef& from, const UnitDef& to) -> std::optional<ResultNote> {
            const auto line =
                DescribeRatesBehind(settings, from.Extra(), to.Extra(), CurrentUnixTime());
            if (!line)
                return std::nullopt;
            return ResultNote{line->text, line->old};
        },
        std::move(openUpdate));
}

// Whether the dialog area holds the template with the dialog font at its largest
// size, which gives the pictures the size they have in any window larger than
// the layout needs.
bool FitsAtLargestFont(const DialogTemplate& layout, QSize area) {
    QFont font = DialogFont(layout.fontFace);
    font.setPixelSize(LargestDialogFontPixelSize());
    const FontUnits units = MeasureFontUnits(font);
    return layout.cx * units.averageWidth / 4 <= area.width() &&
           layout.cy * units.height / 8 <= area.height();
}

// Runs the action once, after the device screen's first frame: the frame is
// drawn while the window's first exposure is handled, and a zero timer posted
// from there fires after it. A window that is not exposed (started minimised)
// runs it after a second all the same.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QObject& owner, std::function<void()> action)
        : QObject(&owner), action_(std::move(action)) {
        QWindow* window = DeviceScreen::Instance().windowHandle();
        if (window && !window->isExposed())
            window->installEventFilter(this);
        else
            QTimer::singleShot(0, this, [this] { Run(); });
        QTimer::singleShot(kLongestWaitMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    static constexpr int kLongestWaitMs = 1000;

    void Run() {
        if (!action_)
            return;
        const auto action = std::move(action_);
        action_ = nullptr;
        action();
        deleteLater();
    }

    std::function<void()> action_;
};

void AfterFirstFrame(QObject& owner, std::function<void()> action) {
    new FirstFrameWatch(owner, std::move(action));
}

} // namespace

std::optional<GridStretch> ComputeGridStretch(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || screenWidth == screenHeight)
        return std::nullopt;
    const double width = screenWidth;
    const double height = screenHeight;
    GridStretch stretch;
    double& factor = screenWidth < screenHeight ? stretch.vertical : stretch.horizontal;
    factor = screenWidth < screenHeight ? (height * kTemplateShort) / (width * kTemplateLong)
                                        : (width * kTemplateShort) / (height * kTemplateLong);
    // A screen closer to square than 3:4 would pull the rows into each other.
    if (factor <= 1.0)
        return std::nullopt;
    return stretch;
}

QPoint StretchPosition(QPoint position, const GridStretch& stretch) {
    return QPoint(static_cast<int>(position.x() * stretch.horizontal),
                  static_cast<int>(position.y() * stretch.vertical));
}

CRubricsDlg::CRubricsDlg(CDivaderarApp& app)
    : Dialog(RegisterDialogTemplatesOnce(RubricGridTemplates(), kWholePortraitTemplate)), app_(app),
      session_(
          app.Settings(), [](uint16_t id) { return Language().GetText(id); }, app.ProgramFolder()),
      icon_(ProgramIcon()) {
    // The main window's Cancel ends the program: Escape is not to do that.
    SetEscapeCancels(false);
}

CRubricsDlg::~CRubricsDlg() = default;

bool CRubricsDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    if (!icon_.isNull())
        DeviceScreen::Instance().setWindowIcon(icon_);
    // The main window has no OK button: the title bar's close button ends the
    // program instead.
    SetDoneButtonVisible(false);

    nextPage_.Bind(kNextPageButton, *this);
    pageStart_ = 0;
    nextPage_.SetToolTipText(Language().GetText(kNextPageToolTipText));
    CreateMenuBar(*this, kMenuBarFromMenuResource | kMenuBarHideInputPanel, kMenuBar);

    BuildCatalogue();
    for (int i = 0; i < kButtonCount; ++i)
        rubricButtons_[static_cast<size_t>(i)].Attach(kFirstRubricButton + i, *this);
    order_ = LoadRubricOrder(app_.Settings());
    FillPage();
    // Later starts of the program with a request hand it to this window. The
    // window joins the session bus once its first frame is on the screen:
    // connecting and claiming the name wait for the bus daemon, twice, and the
    // start need not.
    requests_ =
        std::make_unique<WindowRequests>([this](const QString& request) { OpenRequest(request); });
    AfterFirstFrame(*this, [this] { requests_->Listen(); });
    // The start's own request, once the window runs.
    if (const auto request = ConvertRequestOf(app_.CommandLine())) {
        const QString text = QString::fromStdU16String(*request);
        QTimer::singleShot(0, this, [this, text] { OpenRequest(text); });
    }
    return true;
}

void CRubricsDlg::OnSize(int screenWidth, int screenHeight) {
    ApplyGridLayout(screenWidth, screenHeight);
    if (find_ && find_->IsOpen())
        find_->Place();
}

bool CRubricsDlg::PreTranslateKey(const QKeyEvent& key) {
    if (find_ && find_->IsOpen()) {
        if (key.key() != Qt::Key_Escape)
            return false;
        find_->Close();
        return true;
    }
    if (key.matches(QKeySequence::Find)) {
        OpenFind({});
        return true;
    }
    if ((key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) &&
        key.modifiers() == Qt::NoModifier && MoveFocusVertically(key.key() == Qt::Key_Down))
        return true;
    // Typing starts a search; a space or Enter still presses the focused button.
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString typed = key.text();
    if (!(key.modifiers() & chords) && typed.size() == 1 && typed[0].isPrint() &&
        !typed[0].isSpace()) {
        OpenFind(typed);
        return true;
    }
    return Dialog::PreTranslateKey(key);
}

// Left and Right go along the buttons in reading order; Up and Down go to the
// nearest shown button in the row above or below, as in any grid of icons.
// False when the focus is on none of the grid's buttons: the key is not the grid's.
bool CRubricsDlg::MoveFocusVertically(bool down) {
    QWidget* from = focusWidget();
    std::vector<QWidget*> buttons;
    for (int id = kFirstRubricButton; id <= kLastButton; ++id)
        buttons.push_back(Control(id));
    buttons.push_back(Control(kNextPageButton));
    std::erase_if(buttons, [](const QWidget* button) { return !button || !button->isVisible(); });
    if (!from || std::ranges::find(buttons, from) == buttons.end())
        return false;
    const QPoint start = from->geometry().center();
    const auto rowsAway = [&](const QWidget* button) {
        const int y = button->geometry().center().y();
        return down ? y - start.y() : start.y() - y;
    };
    // The next row: the nearest one beyond half a button; in it, the nearest
    // button sideways (rows of a layout need not lie exactly level).
    int nextRow = -1;
    for (const QWidget* button : buttons)
        if (rowsAway(button) > from->height() / 2 && (nextRow < 0 || rowsAway(button) < nextRow))
            nextRow = rowsAway(button);
    QWidget* nearest = nullptr;
    for (QWidget* button : buttons) {
        const int rows = rowsAway(button);
        if (nextRow < 0 || rows < nextRow || rows > nextRow + from->height() / 2)
            continue;
        const auto sideways = [&](const QWidget* other) {
            return std::abs(other->geometry().center().x() - start.x());
        };
        if (!nearest || sideways(button) < sideways(nearest))
            nearest = button;
    }
    // At the top or bottom row the key ends there, as it would on a desktop.
    if (nearest)
        nearest->setFocus(Qt::TabFocusReason);
    return true;
}

void CRubricsDlg::OpenFind(const QString& text) {
    if (!find_)
        find_ = std::make_unique<UnitFindField>(
            *this, session_, [this](int rubricIndex, const ConversionPreset& preset) {
                OpenPresetConversion(rubricIndex, preset);
            });
    find_->SetRememberedRows({
        [this] { return Memory().ListRows(session_.Catalogue()); },
        [this](const RememberedRow& row) { Memory().Remove(row); },
        [this](const RememberedRow& row, const RememberedRow& to) {
            Memory().MoveFavourite(row.place, to.place);
        },
        Language().GetText(kFavouriteText),
    });
    // The conversion screen's decimal key: what the language's keypad types.
    const std::u16string decimalKey = Language().GetText(kDecimalKeyText);
    find_->Open(text, Language().GetText(kAcrossRubricsText), decimalKey == u"," ? u',' : u'.');
}

void CRubricsDlg::OpenRequest(const QString& request) {
    DeviceScreen& screen = DeviceScreen::Instance();
    screen.raise();
    screen.activateWindow();
    const std::vector<Dialog*>& open = screen.Dialogs();
    if (!open.empty() && open.back() != this) {
        auto* convert = dynamic_cast<CConvertDlg*>(open.back());
        if (!convert || open.size() > 2 || open.front() != this)
            return;
        // Leaving the screen as Escape does, which keeps its notation, precision
        // and units; the request follows once its loop has ended.
        convert->SendCommand(kIdCancel);
        QTimer::singleShot(0, this, [this, request] {
            const std::vector<Dialog*>& now = DeviceScreen::Instance().Dialogs();
            if (!now.empty() && now.back() == this)
                OpenRequest(request);
        });
        return;
    }
    // The field's reader is bounded, but a request this long is no request.
    OpenFind(request.left(static_cast<qsizetype>(kLongestSearchRequest)));
    find_->Activate();
}

ConversionMemory& CRubricsDlg::Memory() {
    if (!memory_) {
        memory_ = std::make_unique<ConversionMemory>(app_.Settings());
        memory_->WriteInBackground();
    }
    return *memory_;
}

void CRubricsDlg::OnClearHistory() {
    Memory().ClearRecent();
}

void CRubricsDlg::OnKeepHistory() {
    Memory().SetKept(!Memory().IsKept());
}

void CRubricsDlg::RememberConversions(CConvertDlg& convert, int rubricIndex) {
    const Rubric& rubric = session_.Catalogue()[rubricIndex];
    convert.SetMemoryHooks({
        [this, &rubric](int from, int to) { return Memory().IsFavourite(rubric, from, to); },
        [this, &rubric](int from, int to) { return Memory().ToggleFavourite(rubric, from, to); },
        [this, &rubric](const ShownConversion& shown) {
            const QString day = QDate::currentDate().toString(Qt::ISODate);
            Memory().Record(rubric, shown.from, shown.to, shown.entry, shown.result,
                            ToU16String(day));
        },
    });
}

void CRubricsDlg::OnFind() {
    OpenFind({});
}

bool CRubricsDlg::HandleEvent(const Event& event) {
    static const EventTable<CRubricsDlg> table{
        OnCommandRange(kFirstRubricButton, kLastButton, &CRubricsDlg::OnRubricButton),
        OnCommandRange(kFirstRubricCommand, kLastRubricCommand, &CRubricsDlg::OnRubricCommand),
        OnCommand(kNextPageButton, &CRubricsDlg::NextPage),
        OnCommand(kHelp, &CRubricsDlg::OnHelp),
        OnCommand(kAbout, &CRubricsDlg::OnAbout),
        OnCommand(kHideUnits, &CRubricsDlg::OnHideUnits),
        OnCommand(kSortRubrics, &CRubricsDlg::OnSortRubrics),
        OnCommand(kManualRates, &CRubricsDlg::OnManualRates),
        OnCommand(kUpdateRates, &CRubricsDlg::OnUpdateRates),
        OnCommand(kCustomUnits, &CRubricsDlg::OnEditCustomUnits),
        OnCommand(kCheckVersion, &CRubricsDlg::OnCheckVersion),
        OnCommand(kFind, &CRubricsDlg::OnFind),
        OnCommand(kClearHistory, &CRubricsDlg::OnClearHistory),
        OnCommand(kKeepHistory, &CRubricsDlg::OnKeepHistory),
        OnMessage(kApplyRatesMessage, &CRubricsDlg::OnApplyRatesMessage),
        OnMenuPopup(&CRubricsDlg::OnPopupOpening),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CRubricsDlg::BuildCatalogue() {
    if (const auto error = session_.BuildCatalogue()) {
        ShowMessageBox({error->message, std::u16string(kProgramName), MessageIcon::Warning,
                        MessageButtons::Ok});
        return;
    }
    TellCustomUnitsReadOnce();
    PostEvent(Event{EventKind::Message, kApplyRatesMessage});
}

void CRubricsDlg::TellCustomUnitsReadOnce() {
    // Every rebuild reads the file again; the user needs to hear it once a run,
    // not after each change of hidden units or rates.
    const DefinitionsFileResult& read = session_.CustomUnitsRead();
    if (customUnitsTold_ || !(read.notUtf16 || read.cut || !read.linesWithoutFormulas.empty()))
        return;
    customUnitsTold_ = true;
    const auto tell = [&](uint16_t textId, std::u16string_view after) {
        ShowMessageBox({FillPlaceholder(Language().GetText(textId), TextFromPath(read.file)) +
                            std::u16string(after),
                        std::u16string(kProgramName), MessageIcon::Warning, MessageButtons::Ok});
    };
    if (read.notUtf16 || read.cut)
        tell(read.notUtf16      ? kCustomUnitsNotUtf16Text
             : read.noWholeLine ? kCustomUnitsNoWholeLineText
                                : kCustomUnitsCutText,
             {});
    if (read.linesWithoutFormulas.empty())
        return;
    std::u16string lines;
    for (const size_t line : read.linesWithoutFormulas)
        lines += (lines.empty() ? u" " : u", ") + FromUtf8(std::to_string(line));
    tell(kCustomUnitsWithoutFormulasText, lines);
}

void CRubricsDlg::ApplyCurrencyRates() {
    WaitCursor wait;
    session_.ApplyRates();
}

void CRubricsDlg::ReadRubricOrderAgain() {
    order_ = ReadRubricOrder(app_.Settings());
    FillPage();
}

void CRubricsDlg::FillPage() {
    const int shown = wholePage_ ? kButtonCount : kButtonsPerPage;
    for (int i = 0; i < kButtonCount; ++i) {
        CToolTipBitmapButton& button = rubricButtons_[static_cast<size_t>(i)];
        OwnerDrawButton* widget = button.Button();
        if (!widget)
            continue;
        const int position = pageStart_ + i;
        if (i >= shown || position >= kRubricCount) {
            widget->hide();
            continue;
        }
        const Rubric& rubric = session_.Catalogue()[order_[static_cast<size_t>(position)]];
        button.LoadImages(rubric.code);
        button.SetToolTipText(rubric.name);
        widget->show();
        widget->update();
    }
    if (OwnerDrawButton* next = nextPage_.Button())
        next->setVisible(!wholePage_);
}

void CRubricsDlg::NextPage() {
    if (wholePage_)
        return;
    pageStart_ += kButtonsPerPage;
    if (pageStart_ >= kRubricCount)
        pageStart_ = 0;
    FillPage();
}

void CRubricsDlg::FillRubricMenu(Menu& popup) {
    if (menuRebuildPending_) {
        // The bar's other popups begin with Exit and with the rates update; any
        // other popup is the rubric popup.
        const MenuItem* first = popup.ItemAt(0);
        const bool isExitPopup = first && !first->popup && first->command == kExit;
        if (!isExitPopup && popup.CommandAt(0) != kUpdateRates) {
            while (popup.ItemCount() > 0)
                popup.DeleteAt(0);
            popup.AppendItem(u"#", kRubricPlaceholder);
            menuRebuildPending_ = false;
        }
    }

    const MenuItem* first = popup.ItemAt(0);
    if (!first || first->popup || first->command != kRubricPlaceholder)
        return;
    popup.DeleteCommand(kRubricPlaceholder);
    for (int position = 0; position < kRubricCount; ++position) {
        const int index = order_[static_cast<size_t>(position)];
        popup.AppendItem(session_.Catalogue()[index].name,
                         static_cast<uint16_t>(kFirstRubricCommand + index),
                         position == kRubricMenuBreak ? MenuAppendBreak : MenuAppendNone);
    }
}

void CRubricsDlg::ApplyGridLayout(int screenWidth, int screenHeight) {
    const QSize screen(screenWidth, screenHeight);
    const uint16_t whole = ChooseTemplateByShape(screen, kWholePortraitTemplate,
                                                 kWholeLandscapeTemplate, kWholeSquareTemplate);
    const DialogTemplate* wholeLayout = FindDialogTemplate(whole);
    const bool fitsWhole = std::min(screenWidth, screenHeight) > kLargestPocketShortSide &&
                           wholeLayout && FitsAtLargestFont(*wholeLayout, size());
    if (fitsWhole != wholePage_) {
        wholePage_ = fitsWhole;
        pageStart_ = 0;
        FillPage();
    }
    if (wholePage_) {
        // At the largest font the layout is centred, never stretched.
        ApplyTemplate(whole);
        return;
    }

    ApplyTemplate(
        ChooseTemplateByShape(screen, kPortraitTemplate, kLandscapeTemplate, kSquareTemplate));
    auto stretch = ComputeGridStretch(screenWidth, screenHeight);
    // A layout that stopped growing is centred in the window: nothing to stretch.
    if (!stretch || Scale().origin != QPoint(0, 0))
        return;

    std::vector<QWidget*> buttons;
    for (int id = kFirstRubricButton; id <= kLastRubricButton; ++id)
        buttons.push_back(Control(id));
    buttons.push_back(Control(kNextPageButton));
    std::erase(buttons, nullptr);

    // The re-layout above has put every button back at its template position, so
    // the stretch never accumulates. It stops where a button would leave the
    // dialog, on a screen much longer than any the grid was drawn for.
    for (const QWidget* button : buttons) {
        const QRect place = button->geometry();
        stretch->horizontal =
            std::min(stretch->horizontal, FittingFactor(place.left(), place.width(), width()));
        stretch->vertical =
            std::min(stretch->vertical, FittingFactor(place.top(), place.height(), height()));
    }
    stretch->horizontal = std::max(1.0, stretch->horizontal);
    stretch->vertical = std::max(1.0, stretch->vertical);
    for (QWidget* button : buttons) {
        button->move(StretchPosition(button->pos(), *stretch));
        button->update();
    }
}

void CRubricsDlg::OpenConversion(int rubricIndex) {
    CConvertDlg convert(session_.Catalogue()[rubricIndex], app_.Settings());
    ShowRatesBehindCurrencies(convert, rubricIndex, app_.Settings(), [this] { OnUpdateRates(); });
    RememberConversions(convert, rubricIndex);
    convert.DoModal();
}

void CRubricsDlg::OpenPresetConversion(int rubricIndex, const ConversionPreset& preset) {
    CConvertDlg convert(session_.Catalogue()[rubricIndex], app_.Settings());
    ShowRatesBehindCurrencies(convert, rubricIndex, app_.Settings(), [this] { OnUpdateRates(); });
    RememberConversions(convert, rubricIndex);
    convert.SetPreset(preset);
    convert.DoModal();
}

void CRubricsDlg::OnRubricButton(int id) {
    const int position = pageStart_ + (id - kFirstRubricButton);
    if (position < 0 || position >= kRubricCount)
        return;
    OpenConversion(order_[static_cast<size_t>(position)]);
}

void CRubricsDlg::OnRubricCommand(int id) {
    OpenConversion(id - kFirstRubricCommand);
}

void CRubricsDlg::OnApplyRatesMessage() {
    ApplyCurrencyRates();
}

void CRubricsDlg::OnPopupOpening(const Event& event) {
    if (!event.popup)
        return;
    FillRubricMenu(*event.popup);
    event.popup->CheckCommand(kKeepHistory, Memory().IsKept());
}

void CRubricsDlg::OnHelp() {
    app_.ShowHelp();
}

void CRubricsDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CRubricsDlg::OnUpdateRates() {
    AutomaticUpdate automaticUpdate(app_.Settings());
    CCurrenciesUpdateDlg update(app_.Settings(), automaticUpdate,
                                [this] { return app_.UpdateCurrencyRates(); });
    update.DoModal();
    // Whatever closed the dialog, an update may have stored new rates.
    ApplyCurrencyRates();
}

void CRubricsDlg::OnManualRates() {
    CManualCurrenciesDlg rates(session_.Catalogue()[kCurrencyRubric], app_.Settings());
    if (rates.DoModal() == kIdOk)
        ApplyCurrencyRates();
}

void CRubricsDlg::OnCheckVersion() {
    CCheckVersionDlg check(VersionCheckUrl(ServerAddressInForce(app_.Settings())));
    check.DoModal();
}

void CRubricsDlg::OnEditCustomUnits() {
    CEditCustomUnitsDlg editor;
    editor.SetHelpOpener([this](std::u16string_view anchor) { app_.ShowHelp(anchor); });
    if (editor.DoModal() == kIdOk)
        BuildCatalogue();
}

void CRubricsDlg::OnHideUnits() {
    COptionsDlg options(session_.Catalogue(), app_.Settings());
    if (options.DoModal() == kIdOk)
        BuildCatalogue();
}

void CRubricsDlg::OnSortRubrics() {
    CSortRubDlg sort(session_.Catalogue(), order_, app_.Settings());
    if (sort.DoModal() == kIdOk)
        ReadRubricOrderAgain();
    RequestRubricMenuRebuild();
}

} // namespace kvx
