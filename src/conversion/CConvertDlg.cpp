#include "conversion/CConvertDlg.h"

#include "catalogue/ShownUnitName.h"
#include "catalogue/UnitCatalogue.h"
#include "conversion/CompoundQuantity.h"
#include "conversion/StoredResultFormat.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"
#include "toolkit/Accessibility.h"
#include "toolkit/Clipboard.h"
#include "toolkit/DialogLayout.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/Menu.h"
#include "toolkit/QtText.h"
#include "toolkit/StaticControl.h"
#include "toolkit/TemplateRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace kvx {

namespace {

// What the keys kFirstKey to kLastKey type, in id order. The decimal key types '.' whatever
// its label says: the evaluator reads both '.' and ',' as the decimal point.
constexpr std::u16string_view kKeyCharacters = u"0123456789.-+*/e";
constexpr char16_t kBackspace = 8;

constexpr int kBoldWeight = 700;
// A dialog unit is an eighth of the font's height.
constexpr int kDialogUnitsPerLine = 8;
constexpr int kSmallestTitlePercent = 70;
constexpr int kSmallestResultPercent = 60;
const QColor kTitleColour(0, 160, 0);
const QColor kResultColour(192, 0, 0);
const QColor kWarningColour(200, 90, 0);
constexpr int kSmallestLinePercent = 70;
const QColor kStarColour(230, 170, 0);
constexpr int kStarPercent = 65;
// The parts are a reading aid beside the result, which keeps the precision
// chosen: two decimals of the last part, and inches in sixteenths as rulers
// show them.
constexpr CompoundFormat kCompoundLineFormat{ResultNotation::Fixed, 2, 0};
constexpr int kInchDenominator = 16;

constexpr uint16_t kRelayoutList[] = {CConvertDlg::kFromLabel, CConvertDlg::kToLabel,
                                      CConvertDlg::kDecimalKey, 0};

// Typing into a unit list looks at the units, not at the texts shown: an exact
// symbol first ("m" is the metre, not the mile), then the first unit in the list
// whose symbol or name begins with what was typed.
class UnitTypeAhead : public QObject {
public:
    UnitTypeAhead(DropDownList& list, const Rubric& rubric)
        : QObject(&list), list_(list), rubric_(rubric) {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &list_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const Qt::KeyboardModifiers chords =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (text.isEmpty() || !text[0].isPrint() || (key->modifiers() & chords))
            return false;
        if (!sinceLast_.isValid() || sinceLast_.elapsed() > QApplication::keyboardInputInterval())
            typed_.clear();
        sinceLast_.start();
        typed_ += ToU16String(text);
        const int found = Find(typed_);
        if (found >= 0 && found != list_.SelectedIndex())
            list_.PickEntry(found);
        return true;
    }

private:
    int Find(const std::u16string& typed) const {
        const std::u16string folded = FoldForMatching(typed);
        int begins = -1;
        for (int entry = 0; entry < list_.EntryCount(); ++entry) {
            const intptr_t unit = list_.EntryData(entry);
            if (unit < 0 || unit >= rubric_.UnitCount())
                continue;
            const auto symbols = rubric_.SymbolsAt(static_cast<int>(unit));
            if (std::ranges::find(symbols, typed) != symbols.end())
                return entry;
            if (begins >= 0)
                continue;
            const bool bySymbol = std::ranges::any_of(
                symbols, [&](const std::u16string& symbol) { return symbol.starts_with(typed); });
            if (bySymbol ||
                FoldForMatching(rubric_.UnitAt(static_cast<int>(unit)).Name()).starts_with(folded))
                begins = entry;
        }
        return begins;
    }

    DropDownList& list_;
    const Rubric& rubric_;
    std::u16string typed_;
    QElapsedTimer sinceLast_;
};

// The stored choice is a unit's name, or the beginning of one (as older versions
// stored it), compared without regard to case.
void SelectStoredUnit(DropDownList& list, const Rubric& rubric, std::u16string_view stored) {
    const std::u16string wanted = FoldUnicodeCase(stored);
    for (int entry = 0; entry < list.EntryCount(); ++entry) {
        const intptr_t unit = list.EntryData(entry);
        if (unit < 0 || unit >= rubric.UnitCount())
            continue;
        if (FoldUnicodeCase(rubric.UnitAt(static_cast<int>(unit)).Name()).starts_with(wanted)) {
            list.SelectIndex(entry);
            return;
        }
    }
}

} // namespace

CConvertDlg::CConvertDlg(Rubric& rubric, SettingsStore& settings)
    : Dialog(RegisterDialogTemplatesOnce(ConvertTemplates(), kPortraitTemplate)), rubric_(rubric),
      settings_(settings) {
    // The keys must not take the focus from the entry: a key types at the entry's
    // caret and replaces its selection, which the entry would drop on losing it.
    for (int id = kFirstKey; id <= kLastKey; ++id)
        if (QWidget* key = Control(id))
            key->setFocusPolicy(Qt::NoFocus);
    for (int id : {kBackspaceKey, kClearKey, kSwapKey})
        if (QWidget* key = Control(id))
            key->setFocusPolicy(Qt::NoFocus);
    // The star takes the focus from Tab only: a click leaves the entry its caret.
    if (auto* star = dynamic_cast<QAbstractButton*>(Control(kFavouriteStar))) {
        star->setCheckable(true);
        star->setFocusPolicy(Qt::TabFocus);
    }
}

bool CConvertDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    CreateMenuBar(*this, 0, HasSubRubrics() ? kMenuWithSubRubrics : kMenuPlain);
    SetControlFontWeight(kTitle, kBoldWeight);
    SetControlFontWeight(kResult, kBoldWeight);
    if (auto* title = ControlAs<StaticControl>(kTitle))
        title->SetTextColour(kTitleColour);
    // The copy command's own wording names the context menus' item.
    const MenuItem* copy = MenuBar() ? MenuBar()->FindCommand(kCopy) : nullptr;
    QString copyLabel = copy ? ToQString(copy->text) : QString();
    copyLabel.remove(u'&');
    if (copyLabel.isEmpty())
        copyLabel = QStringLiteral("Copy");
    if (auto* result = ControlAs<StaticControl>(kResult)) {
        result->SetTextColour(kResultColour);
        result->SetCopyable(copyLabel);
    }
    if (auto* compound = ControlAs<StaticControl>(kCompoundLine))
        compound->SetCopyable(copyLabel);
    if (auto* rates = ControlAs<StaticControl>(kRatesLine))
        rates->SetTappableByKeyboard();

    swapButton_.Bind(kSwapKey, *this);
    clearButton_.Bind(kClearKey, *this);
    new UnitTypeAhead(FromList(), rubric_);
    new UnitTypeAhead(ToList(), rubric_);
    NameControls();
    ReadStoredChoices();
    // A preset unit of another sub-rubric brings its sub-rubric along.
    if (preset_ && HasSubRubrics() && preset_->from >= 0 && preset_->from < rubric_.UnitCount()) {
        const std::optional<int> subRubric = rubric_.UnitAt(preset_->from).SubRubricIndex();
        if (subRubric && *subRubric >= 0 &&
            *subRubric < std::min(rubric_.SubRubricCount(), kMaxSubRubrics))
            currentSubRubric_ = *subRubric;
    }
    FillUnitLists(false, 0);
    ApplyPreset();
    // The first layout came before the stored sub-rubric was read.
    SetTitle();
    Recompute();
    // A whole request opened from elsewhere counts as a conversion made.
    if (preset_ && !preset_->entry.empty() && preset_->from >= 0 && preset_->to >= 0)
        RecordShownConversion();
    if (QWidget* field = Control(kEntry))
        field->setFocus();
    return true;
}

void CConvertDlg::NameControls() {
    LanguageModule& texts = Language();
    swapButton_.SetToolTipText(texts.GetText(kSwapToolTipText));
    clearButton_.SetToolTipText(texts.GetText(kClearToolTipText));
    if (QWidget* entry = Control(kEntry))
        entry->setAccessibleName(ToQString(texts.GetText(kEntryName)));
    if (auto* result = ControlAs<StaticControl>(kResult))
        result->SetReadOnlyValue(ToQString(texts.GetText(kResultName)));
    if (auto* compound = ControlAs<StaticControl>(kCompoundLine))
        compound->SetReadOnlyValue(ToQString(texts.GetText(kCompoundLineName)));
    if (QWidget* star = Control(kFavouriteStar)) {
        const QString name = ToQString(texts.GetText(kFavouriteName));
        star->setAccessibleName(name);
        star->setToolTip(name + QStringLiteral(" (") +
                         QKeySequence(Qt::CTRL | Qt::Key_D).toString(QKeySequence::NativeText) +
                         QStringLiteral(")"));
    }
    // Each list is named by the label before it, as a reader sees them.
    for (const auto& [label, list] : {std::pair{kFromLabel, kFromList}, {kToLabel, kToList}}) {
        QWidget* field = Control(list);
        auto* caption = ControlAs<StaticControl>(label);
        if (!field || !caption)
            continue;
        field->setAccessibleName(NameFromLabel(caption->text()));
        caption->setBuddy(field);
    }
}

void CConvertDlg::OnOK() {
    OnCancel();
}

void CConvertDlg::OnCancel() {
    RecordShownConversion();
    SaveSettings();
    Dialog::OnCancel();
}

void CConvertDlg::OnSize(int, int) {
    ApplyLayout();
}

bool CConvertDlg::HandleEvent(const Event& event) {
    static const EventTable<CConvertDlg> table{
        OnEditChange(kEntry, &CConvertDlg::Recompute),
        OnSelectionChange(kFromList, &CConvertDlg::Recompute),
        OnSelectionChange(kToList, &CConvertDlg::Recompute),
        OnCommandRange(kFirstKey, kLastKey, &CConvertDlg::OnKey),
        OnCommand(kBackspaceKey, &CConvertDlg::OnBackspace),
        OnCommand(kClearKey, &CConvertDlg::OnClear),
        OnCommand(kSwapKey, &CConvertDlg::OnSwap),
        OnTap(kRatesLine, &CConvertDlg::OnRatesLineTap),
        OnCommand(kFavouriteStar, &CConvertDlg::OnFavouriteStar),
        OnCommand(kPaste, &CConvertDlg::OnPaste),
        OnCommand(kCopy, &CConvertDlg::OnCopy),
        OnCommandRange(kFirstNotation, kLastNotation, &CConvertDlg::OnNotation),
        OnCommandRange(kFirstPrecision, kLastPrecision, &CConvertDlg::OnPrecision),
        OnCommandRange(kFirstSubRubric, kFirstSubRubric + kMaxSubRubrics - 1,
                       &CConvertDlg::OnSubRubric),
        OnMenuPopup(&CConvertDlg::OnPopupOpening),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CConvertDlg::ApplyLayout() {
    ApplyTemplateForScreen(kPortraitTemplate, kLandscapeTemplate, kSquareTemplate);
    LocaliseWindow(*this, false, kRelayoutList);
    SetTitle();
    Recompute();
}

void CConvertDlg::FillUnitLists(bool storeFirst, int previousSubRubric) {
    if (storeFirst)
        StoreUnitChoices(previousSubRubric);
    DropDownList& from = FromList();
    DropDownList& to = ToList();
    from.RemoveAllEntries();
    to.RemoveAllEntries();
    const bool filtered = HasSubRubrics();
    for (int index = 0; index < rubric_.UnitCount(); ++index) {
        const UnitDef& unit = rubric_.UnitAt(index);
        if (unit.Hidden())
            continue;
        if (filtered && unit.SubRubricIndex() != currentSubRubric_)
            continue;
        for (DropDownList* list : {&from, &to}) {
            const int position = list->AddEntry(ShownUnitName(rubric_, index));
            if (position >= 0)
                list->SetEntryData(position, index);
        }
    }
    const std::u16string storedFrom =
        settings_.Read(stored::FromUnit(rubric_.code, StoredSubRubric(currentSubRubric_)));
    if (!storedFrom.empty())
        SelectStoredUnit(from, rubric_, storedFrom);
    const std::u16string storedTo =
        settings_.Read(stored::ToUnit(rubric_.code, StoredSubRubric(currentSubRubric_)));
    if (!storedTo.empty())
        SelectStoredUnit(to, rubric_, storedTo);
}

void CConvertDlg::Recompute() {
    const UnitDef* source = SelectedUnit(FromList());
    const std::optional<int> targetPosition = SelectedPosition(ToList());
    const UnitDef* target = targetPosition ? &rubric_.UnitAt(*targetPosition) : nullptr;
    const std::u16string entry = GetEntry().Text16();
    std::optional<double> result;
    if (!entry.empty() && source && target)
        result = ConvertEntry(entry, *source, *target);
    ShowResult(result ? FormatResult(*result, notation_, precision_) : std::u16string());
    // The lines beneath go where the result left room.
    ShowCompoundLine(result ? entry : std::u16string_view(), source, targetPosition);
    ShowRatesLine(source, target);
    ShowFavouriteStar();
}

void CConvertDlg::ShowFavouriteStar() {
    auto* star = dynamic_cast<QAbstractButton*>(Control(kFavouriteStar));
    if (!star)
        return;
    if (!memory_.isFavourite || !memory_.toggleFavourite) {
        star->hide();
        return;
    }
    const std::optional<int> from = SelectedPosition(FromList());
    const std::optional<int> to = SelectedPosition(ToList());
    const bool marked = from && to && memory_.isFavourite(*from, *to);
    star->setEnabled(from && to);
    star->setChecked(marked);
    star->setText(marked ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
    // The star as large as its button leaves room for, a marked one in gold
    // where gold reads on the theme's button, else the nearest colour that does.
    QFont font = DialogFont();
    font.setPixelSize(std::max(1, star->height() * kStarPercent / 100));
    star->setFont(font);
    QPalette colours = star->palette();
    colours.setColor(QPalette::ButtonText,
                     marked ? ReadableColour(kStarColour, colours.color(QPalette::Button))
                            : QApplication::palette().color(QPalette::ButtonText));
    star->setPalette(colours);
    star->show();
}

void CConvertDlg::OnFavouriteStar() {
    const std::optional<int> from = SelectedPosition(FromList());
    const std::optional<int> to = SelectedPosition(ToList());
    if (from && to && memory_.toggleFavourite)
        memory_.toggleFavourite(*from, *to);
    ShowFavouriteStar();
}

void CConvertDlg::RecordShownConversion() {
    const std::optional<int> from = SelectedPosition(FromList());
    const std::optional<int> to = SelectedPosition(ToList());
    const std::u16string result = ControlText(kResult).value_or(u"");
    const std::u16string entry = GetEntry().Text16();
    if (!memory_.record || !from || !to || entry.empty() || result.empty())
        return;
    memory_.record(ShownConversion{*from, *to, entry, result});
}

void CConvertDlg::ShowCompoundLine(std::u16string_view entry, const UnitDef* source,
                                   std::optional<int> target) {
    const std::u16string_view form =
        source && target && !entry.empty() ? DefaultCompoundFor(rubric_, *target) : u"";
    const auto parts = form.empty() ? std::nullopt : CompoundPartsFor(rubric_, form);
    if (!parts) {
        ShowResultLine(kCompoundLine, std::nullopt);
        return;
    }
    // Straight from the entry into the smallest part: no digits lost on the way.
    const std::optional<double> value = ConvertEntry(entry, *source, *parts->back().unit);
    CompoundFormat format = kCompoundLineFormat;
    if (parts->back().symbol == u"in")
        format.denominator = kInchDenominator;
    const auto split = value ? SplitCompound(*value, *parts, format) : std::nullopt;
    if (!split) {
        ShowResultLine(kCompoundLine, std::nullopt);
        return;
    }
    ShowResultLine(kCompoundLine, ResultNote{split->text, false});
}

void CConvertDlg::ShowRatesLine(const UnitDef* source, const UnitDef* target) {
    if (!describeRates_ || !source || !target) {
        ShowResultLine(kRatesLine, std::nullopt);
        return;
    }
    // The rates' days are read from the store when the units change, not at
    // every keystroke of the entry.
    if (!ratesLine_ || ratesLine_->from != source || ratesLine_->to != target)
        ratesLine_ = DescribedRates{source, target, describeRates_(*source, *target)};
    ShowResultLine(kRatesLine, ratesLine_->note);
}

void CConvertDlg::OnRatesLineTap() {
    if (onRatesLineTap_)
        onRatesLineTap_();
    // The update may have stored other rates and days.
    ratesLine_.reset();
    Recompute();
}

void CConvertDlg::ShowResultLine(uint16_t id, const std::optional<ResultNote>& note) {
    auto* line = ControlAs<StaticControl>(id);
    if (!line)
        return;
    if (!note || note->text.empty()) {
        line->SetText(u"");
        line->hide();
        return;
    }
    const DialogTemplate* layout = FindDialogTemplate(TemplateId());
    const ControlTemplate* place = layout ? layout->FindControl(id) : nullptr;
    if (place) {
        // Below the result, which grows downwards for a long number.
        const QRect laidOut = MapDialogRect(Scale(), place->x, place->y, place->cx, place->cy);
        const QWidget* result = Control(kResult);
        const int top = result && result->isVisible()
                            ? std::max(laidOut.top(), result->geometry().bottom() + 1)
                            : laidOut.top();
        line->setGeometry(laidOut.left(), top, laidOut.width(), laidOut.height());
    }
    // A smaller font until the words fit the place, down to the smallest.
    QFont font = DialogFont();
    const QString whole = ToQString(note->text);
    const int smallest = std::max(1, font.pixelSize() * kSmallestLinePercent / 100);
    const auto fits = [&](const QFont& tried) {
        const QRect needed = QFontMetrics(tried).boundingRect(
            QRect(0, 0, line->width(), std::numeric_limits<int>::max() / 2), Qt::TextWordWrap,
            whole);
        return needed.width() <= line->width() && needed.height() <= line->height();
    };
    while (font.pixelSize() > smallest && !fits(font))
        font.setPixelSize(font.pixelSize() - 1);
    line->setFont(font);
    line->SetTextColour(note->warning ? kWarningColour : QColor());
    line->SetText(note->text);
    line->show();
}

void CConvertDlg::ShowResult(std::u16string_view text) {
    auto* result = ControlAs<StaticControl>(kResult);
    if (!result) {
        SetControlText(kResult, text);
        return;
    }
    const DialogTemplate* layout = FindDialogTemplate(TemplateId());
    const ControlTemplate* place = layout ? layout->FindControl(kResult) : nullptr;
    QFont font = DialogFont();
    font.setWeight(static_cast<QFont::Weight>(kBoldWeight));
    const int width = result->width();
    const QString whole = ToQString(text);

    // A smaller font first, down to its smallest.
    const int smallest = std::max(1, font.pixelSize() * kSmallestResultPercent / 100);
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(whole) > width)
        font.setPixelSize(font.pixelSize() - 1);
    const QFontMetrics metrics(font);

    // Then as many characters on each line as fit: a number has no words to
    // break at, and a digit cut at the control's edge would read as another
    // number.
    QString shown;
    int lines = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype end = i + 1;
        if (end - lineStart > 1 &&
            metrics.horizontalAdvance(whole.mid(lineStart, end - lineStart)) > width) {
            shown += u'\n';
            ++lines;
            lineStart = i;
        }
        shown += whole[i];
    }
    result->setFont(font);
    result->SetText(text, shown);
    // The control grows downwards for the lines it needs; the layout's height is
    // the least it keeps.
    if (place) {
        const QRect laidOut = MapDialogRect(Scale(), place->x, place->y, place->cx, place->cy);
        const int needed = lines > 1 ? lines * metrics.lineSpacing() : laidOut.height();
        result->setGeometry(laidOut.left(), laidOut.top(), laidOut.width(),
                            std::max(laidOut.height(), needed));
        result->raise();
    }
}

bool CConvertDlg::PreTranslateKey(const QKeyEvent& key) {
    if (key.key() == Qt::Key_D && key.modifiers() == Qt::ControlModifier &&
        memory_.toggleFavourite) {
        OnFavouriteStar();
        return true;
    }
    if (key.matches(QKeySequence::Copy)) {
        const auto* field = dynamic_cast<const QLineEdit*>(Control(kEntry));
        // The key reaches the control with the window's focus.
        if (field && field == focusWidget() && field->hasSelectedText())
            return false;
        const auto* result = ControlAs<StaticControl>(kResult);
        const auto* compound = ControlAs<StaticControl>(kCompoundLine);
        if (result && result->hasSelectedText())
            WriteClipboardText(result->CopiedText());
        else if (compound && compound->isVisible() && compound->hasSelectedText())
            WriteClipboardText(compound->CopiedText());
        else if (!ControlText(kResult).value_or(u"").empty())
            OnCopy();
        return true;
    }
    return Dialog::PreTranslateKey(key);
}

void CConvertDlg::SaveSettings() {
    StoreUnitChoices(currentSubRubric_);
    settings_.Write(stored::Notation(rubric_.code), static_cast<int32_t>(notation_));
    settings_.Write(stored::Precision(rubric_.code), precision_);
    if (HasSubRubrics())
        settings_.Write(stored::SubRubric(rubric_.code), currentSubRubric_);
}

bool CConvertDlg::HasSubRubrics() const {
    return !rubric_.subRubrics.empty();
}

std::optional<int> CConvertDlg::StoredSubRubric(int subRubric) const {
    if (!HasSubRubrics())
        return std::nullopt;
    return subRubric;
}

void CConvertDlg::StoreUnitChoices(int subRubric) {
    // By the unit's name, not the text shown, so that a choice stays readable
    // whatever the symbols become.
    const auto nameOf = [this](const DropDownList& list) {
        const UnitDef* unit = SelectedUnit(list);
        return unit ? std::u16string(unit->Name()) : std::u16string();
    };
    settings_.Write(stored::FromUnit(rubric_.code, StoredSubRubric(subRubric)), nameOf(FromList()));
    settings_.Write(stored::ToUnit(rubric_.code, StoredSubRubric(subRubric)), nameOf(ToList()));
}

// A stored value out of range (the settings were edited, or the definitions or the
// language changed the sub-rubrics since) counts as no value: it reads as the
// default.
void CConvertDlg::ReadStoredChoices() {
    const ResultFormat format = ReadStoredResultFormat(settings_, rubric_.code);
    notation_ = format.notation;
    precision_ = format.precision;
    currentSubRubric_ = 0;
    if (!HasSubRubrics())
        return;
    const int32_t subRubric = settings_.Read(stored::SubRubric(rubric_.code));
    const int choosable = std::min(rubric_.SubRubricCount(), kMaxSubRubrics);
    currentSubRubric_ = subRubric >= 0 && subRubric < choosable ? subRubric : 0;
}

// The title names the sub-rubric on a second line. A layout whose title holds one
// line only (the square one) gets "name (sub-rubric)" on one line instead, in a
// smaller font when it would not fit, so that the sub-rubric stays in sight.
void CConvertDlg::SetTitle() {
    if (!HasSubRubrics()) {
        SetControlText(kTitle, rubric_.name);
        return;
    }
    const std::u16string& subRubric = rubric_.SubRubricAt(currentSubRubric_);
    auto* title = ControlAs<StaticControl>(kTitle);
    const DialogTemplate* layout = FindDialogTemplate(TemplateId());
    const ControlTemplate* place = layout ? layout->FindControl(kTitle) : nullptr;
    if (!title || !place || place->cy >= 2 * kDialogUnitsPerLine) {
        SetControlText(kTitle, rubric_.name + u"\n(" + subRubric + u")");
        return;
    }
    const std::u16string line = rubric_.name + u" (" + subRubric + u")";
    QFont font = DialogFont();
    font.setWeight(static_cast<QFont::Weight>(kBoldWeight));
    const QString shown = ToQString(line);
    const int smallest = std::max(1, font.pixelSize() * kSmallestTitlePercent / 100);
    while (font.pixelSize() > smallest &&
           QFontMetrics(font).horizontalAdvance(shown) > title->width())
        font.setPixelSize(font.pixelSize() - 1);
    title->setFont(font);
    SetControlText(kTitle, line);
}

const UnitDef* CConvertDlg::SelectedUnit(const DropDownList& list) const {
    const std::optional<int> position = SelectedPosition(list);
    return position ? &rubric_.UnitAt(*position) : nullptr;
}

std::optional<int> CConvertDlg::SelectedPosition(const DropDownList& list) const {
    const int entry = list.SelectedIndex();
    if (entry < 0)
        return std::nullopt;
    const intptr_t index = list.EntryData(entry);
    if (index < 0 || index >= rubric_.UnitCount())
        return std::nullopt;
    return static_cast<int>(index);
}

void CConvertDlg::ApplyPreset() {
    if (!preset_)
        return;
    for (const auto& [list, unit] :
         {std::pair{&FromList(), preset_->from}, {&ToList(), preset_->to}}) {
        if (unit < 0)
            continue;
        for (int position = 0; position < list->EntryCount(); ++position) {
            if (list->EntryData(position) == unit) {
                list->SelectIndex(position);
                break;
            }
        }
    }
    if (!preset_->entry.empty())
        GetEntry().SetText(preset_->entry);
}

void CConvertDlg::OnKey(int id) {
    GetEntry().TypeCharacter(kKeyCharacters[static_cast<size_t>(id - kFirstKey)]);
}

void CConvertDlg::OnBackspace() {
    GetEntry().TypeCharacter(kBackspace);
}

void CConvertDlg::OnClear() {
    SetControlText(kEntry, u"");
    ShowResult(u"");
}

void CConvertDlg::OnSwap() {
    DropDownList& from = FromList();
    DropDownList& to = ToList();
    const int source = from.SelectedIndex();
    const int target = to.SelectedIndex();
    if (source < 0 || target < 0)
        return;
    from.SelectIndex(target);
    to.SelectIndex(source);
    Recompute();
}

void CConvertDlg::OnPaste() {
    SetControlText(kEntry, u"");
    GetEntry().Paste();
}

void CConvertDlg::OnCopy() {
    WriteClipboardText(ControlText(kResult).value_or(u""));
}

void CConvertDlg::OnNotation(int id) {
    notation_ = static_cast<ResultNotation>(id - kFirstNotation);
    Recompute();
}

void CConvertDlg::OnPrecision(int id) {
    precision_ = id - kFirstPrecision;
    Recompute();
}

void CConvertDlg::OnSubRubric(int id) {
    const int chosen = id - kFirstSubRubric;
    if (chosen >= std::min(rubric_.SubRubricCount(), kMaxSubRubrics))
        return;
    const int previous = currentSubRubric_;
    currentSubRubric_ = chosen;
    FillUnitLists(true, previous);
    SetTitle();
    Recompute();
}

void CConvertDlg::OnPopupOpening(const Event& event) {
    Menu* popup = event.popup;
    if (!popup)
        return;
    if (popup->CommandAt(0) == kSubRubricPlaceholder)
        FillSubRubricPopup(*popup);
    popup->EnableCommand(kCopy, !ControlText(kResult).value_or(u"").empty());
    popup->EnableCommand(kPaste, ClipboardHasText());
    popup->CheckRadio(kFirstNotation, kLastNotation,
                      static_cast<uint16_t>(kFirstNotation + static_cast<int>(notation_)));
    popup->CheckRadio(kFirstPrecision, kLastPrecision,
                      static_cast<uint16_t>(kFirstPrecision + precision_));
    if (HasSubRubrics())
        popup->CheckRadio(kFirstSubRubric, kFirstSubRubric + kMaxSubRubrics - 1,
                          static_cast<uint16_t>(kFirstSubRubric + currentSubRubric_));
}

// The sub-rubric popup comes with one placeholder item; its first opening puts the
// rubric's sub-rubrics in its place, so later openings find them.
void CConvertDlg::FillSubRubricPopup(Menu& popup) {
    popup.DeleteAt(0);
    const int count = std::min(rubric_.SubRubricCount(), kMaxSubRubrics);
    for (int index = 0; index < count; ++index)
        popup.AppendItem(rubric_.SubRubricAt(index),
                         static_cast<uint16_t>(kFirstSubRubric + index));
}

EditControl& CConvertDlg::GetEntry() const {
    return *dynamic_cast<EditControl*>(Control(kEntry));
}

DropDownList& CConvertDlg::FromList() const {
    return *ControlAs<DropDownList>(kFromList);
}

DropDownList& CConvertDlg::ToList() const {
    return *ControlAs<DropDownList>(kToList);
}

} // namespace kvx
