#include "app/UnitFindField.h"

#include "catalogue/ShownUnitName.h"
#include "catalogue/UnitCatalogue.h"
#include "session/RequestAnswer.h"
#include "toolkit/QtText.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

namespace kvx {

namespace {

constexpr int kRubricRole = Qt::UserRole;
constexpr int kPositionRole = Qt::UserRole + 1;
constexpr int kRememberedRole = Qt::UserRole + 2;
constexpr int kMargin = 6;

std::u16string RowText(const UnitCatalogue& catalogue, UnitRef unit) {
    const Rubric& rubric = catalogue[unit.rubric];
    return ShownUnitName(rubric, unit.unit) + u" \u2014 " + rubric.name;
}

// A unit as a conversion is written: its main symbol, a currency's code, or its
// name where it has neither.
std::u16string WrittenUnit(const Rubric& rubric, int position) {
    const auto symbols = rubric.SymbolsAt(position);
    if (!symbols.empty())
        return symbols.front();
    const UnitDef& unit = rubric.UnitAt(position);
    if (rubric.code == RubricCode[kCurrencyRubric] && !unit.Extra().empty())
        return std::u16string(unit.Extra());
    return std::u16string(unit.Name());
}

// "72 °F → 22.222222 °C — Temperature", or a favourite's "°F → °C — Temperature".
std::u16string RememberedText(const UnitCatalogue& catalogue, const RememberedRow& row) {
    const Rubric& rubric = catalogue[row.rubric];
    const auto side = [&](const std::u16string& number, int unit) {
        return number.empty() ? WrittenUnit(rubric, unit)
                              : number + u" " + WrittenUnit(rubric, unit);
    };
    return side(row.entry, row.from) + u" \u2192 " + side(row.result, row.to) + u" \u2014 " +
           rubric.name;
}

} // namespace

UnitFindField::UnitFindField(QWidget& parent, const ConversionSession& session, Opener open)
    : QWidget(&parent), session_(session), catalogue_(session.Catalogue()), open_(std::move(open)),
      line_(new QLineEdit(this)), list_(new QListWidget(this)) {
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(line_);
    layout->addWidget(list_, 1);
    // The line keeps the keyboard: the arrows reach the list through it.
    list_->setFocusPolicy(Qt::NoFocus);
    // A row wider than the list loses the middle of its text as it is drawn, so
    // that the start of the name and the rubric stay readable and no scroll bar
    // takes a row's place.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideMiddle);
    line_->installEventFilter(this);
    connect(line_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        list_->setCurrentItem(item);
        Activate();
    });
    hide();
}

void UnitFindField::Place() {
    if (QWidget* over = parentWidget())
        setGeometry(over->rect());
}

void UnitFindField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isVisible())
        return;
    // A turned screen holds another number of rows; the row the arrows chose
    // stays chosen where it still is listed.
    const int current = list_->currentRow();
    Refresh();
    if (current >= 0 && current < list_->count())
        list_->setCurrentRow(current);
}

void UnitFindField::Open(const QString& text, std::u16string mismatchText, char16_t decimalSign) {
    mismatchText_ = std::move(mismatchText);
    decimalSign_ = decimalSign;
    names_.emplace(catalogue_);
    Place();
    show();
    raise();
    line_->setText(text);
    line_->setFocus();
    Refresh();
}

void UnitFindField::Close() {
    hide();
    line_->clear();
    list_->clear();
    if (QWidget* over = parentWidget())
        over->setFocus();
}

int UnitFindField::RowsThatFit() const {
    // A row is as high as the list's style makes it, known once there is one; the
    // font's height alone, which no row is below, gives the most rows until then.
    const int text =
        list_->count() > 0 ? list_->sizeHintForRow(0) : QFontMetrics(list_->font()).height();
    const int row = std::max(1, text + 2 * list_->spacing());
    const int height = std::max(list_->viewport()->height(), row);
    return std::max(1, height / row);
}

void UnitFindField::Refresh() {
    list_->clear();
    remembered_.clear();
    const std::u16string text = ToU16String(line_->text());
    if (text.empty()) {
        ListRemembered();
        return;
    }
    const RequestOutcome request =
        (names_ ? ParseRequest(*names_, text, mismatchText_, decimalSign_)
                : RequestOutcome(NoRequest{}));
    // Wrapping costs the list a text layout of every row, so only the message
    // about a request across two rubrics, a row by itself, is wrapped.
    list_->setWordWrap(std::holds_alternative<RequestMismatch>(request));
    if (const auto* mismatch = std::get_if<RequestMismatch>(&request)) {
        auto* row = new QListWidgetItem(ToQString(mismatch->message), list_);
        row->setFlags(Qt::ItemIsEnabled);
        return;
    }
    if (const auto* whole = std::get_if<ConversionRequest>(&request)) {
        // The request's own row, what Enter converts: its result with both units'
        // symbols, then the rubric once; without a result, both units as the
        // screen will show them.
        const Rubric& rubric = catalogue_[whole->from.rubric];
        const auto answer = AnswerRequest(session_, *names_, text);
        const std::u16string shown =
            answer ? AnswerLine(catalogue_, *answer)
                   : whole->entry + u" " + ShownUnitName(rubric, whole->from.unit) + u" \u2192 " +
                         ShownUnitName(rubric, whole->to.unit) + u" \u2014 " + rubric.name;
        auto* row = new QListWidgetItem(ToQString(shown), list_);
        row->setData(kRubricRole, -1);
        list_->setCurrentRow(0);
        return;
    }
    // At most the rows of the font's height, then as many as the first row's
    // real height leaves room for.
    int fit = RowsThatFit();
    for (const UnitMatch& match : FindUnits(catalogue_, text, static_cast<size_t>(fit))) {
        if (list_->count() >= fit)
            break;
        auto* row = new QListWidgetItem(ToQString(RowText(catalogue_, match.unit)), list_);
        row->setData(kRubricRole, match.unit.rubric);
        row->setData(kPositionRole, match.unit.unit);
        if (list_->count() == 1)
            fit = RowsThatFit();
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

void UnitFindField::ListRemembered() {
    list_->setWordWrap(false);
    if (!rememberedRows_.list)
        return;
    remembered_ = rememberedRows_.list();
    const QString favourite = ToQString(rememberedRows_.favouriteName);
    for (size_t index = 0; index < remembered_.size(); ++index) {
        const RememberedRow& row = remembered_[index];
        const QString text = ToQString(RememberedText(catalogue_, row));
        const bool marked = row.kind == RememberedRow::Kind::Favourite;
        auto* item = new QListWidgetItem(marked ? QStringLiteral("\u2605 ") + text : text, list_);
        item->setData(kRubricRole, -1);
        item->setData(kRememberedRole, static_cast<int>(index));
        // Read whole, whatever the row's width cuts from it, and a favourite
        // said as one rather than as a star.
        item->setData(Qt::AccessibleTextRole,
                      marked ? favourite + QStringLiteral(": ") + text : text);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

const RememberedRow* UnitFindField::CurrentRemembered() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item || !line_->text().isEmpty())
        return nullptr;
    const QVariant index = item->data(kRememberedRole);
    if (!index.isValid() || index.toInt() < 0 ||
        static_cast<size_t>(index.toInt()) >= remembered_.size())
        return nullptr;
    return &remembered_[static_cast<size_t>(index.toInt())];
}

bool UnitFindField::EditRemembered(const QKeyEvent& key) {
    const bool remove = key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier;
    const bool move = (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) &&
                      key.modifiers() == Qt::AltModifier;
    const RememberedRow* current = CurrentRemembered();
    if ((!remove && !move) || !current)
        return false;
    const RememberedRow row = *current;
    int next = list_->currentRow();
    const int step = key.key() == Qt::Key_Up ? -1 : 1;
    const bool neighbourListed = next + step >= 0 && next + step < list_->count();
    if (remove && rememberedRows_.remove) {
        rememberedRows_.remove(row);
    } else if (move && rememberedRows_.move && neighbourListed &&
               row.kind == RememberedRow::Kind::Favourite) {
        const RememberedRow& neighbour = remembered_[static_cast<size_t>(next + step)];
        if (neighbour.kind == RememberedRow::Kind::Favourite) {
            rememberedRows_.move(row, neighbour);
            next += step;
        }
    }
    Refresh();
    if (list_->count() > 0)
        list_->setCurrentRow(std::clamp(next, 0, list_->count() - 1));
    return true;
}

void UnitFindField::Activate() {
    const std::u16string text = ToU16String(line_->text());
    if (const RememberedRow* row = CurrentRemembered()) {
        const int rubric = row->rubric;
        const ConversionPreset preset{row->entry, row->from, row->to};
        Close();
        open_(rubric, preset);
        return;
    }
    const RequestOutcome request =
        (names_ ? ParseRequest(*names_, text, mismatchText_, decimalSign_)
                : RequestOutcome(NoRequest{}));
    if (std::holds_alternative<RequestMismatch>(request))
        return;
    int rubric = -1;
    ConversionPreset preset;
    if (const auto* whole = std::get_if<ConversionRequest>(&request)) {
        rubric = whole->from.rubric;
        preset = {whole->entry, whole->from.unit, whole->to.unit};
    } else if (const QListWidgetItem* row = list_->currentItem()) {
        rubric = row->data(kRubricRole).toInt();
        preset.from = row->data(kPositionRole).toInt();
    }
    if (rubric < 0)
        return;
    Close();
    open_(rubric, preset);
}

bool UnitFindField::CopyResult() const {
    if (!names_)
        return false;
    const auto answer = AnswerRequest(session_, *names_, ToU16String(line_->text()));
    if (!answer)
        return false;
    QGuiApplication::clipboard()->setText(ToQString(answer->value));
    return true;
}

bool UnitFindField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != line_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (EditRemembered(*key))
        return true;
    // Copy takes the result unless part of the typed text is chosen to be copied.
    if (key->matches(QKeySequence::Copy) && !line_->hasSelectedText() && CopyResult())
        return true;
    const int count = list_->count();
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, count - 1));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Activate();
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace kvx
