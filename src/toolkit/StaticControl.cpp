#include "toolkit/StaticControl.h"

#include "toolkit/Clipboard.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/QtText.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace kvx {

namespace {

// A static as a screen reader reads it: a label named by its text, or, for a
// value the user reads, a read-only text field with the whole text, character
// by character if asked. One interface serves both, since a static may become a
// value after a reader first asked for it.
class StaticAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
    static QString PressAction() { return QAccessibleActionInterface::pressAction(); }

public:
    explicit StaticAccessible(StaticControl& control)
        : QAccessibleWidget(&control, QAccessible::StaticText), control_(control) {}

    QAccessible::Role role() const override {
        if (control_.IsTappableByKeyboard())
            return QAccessible::Link;
        return control_.IsReadOnlyValue() ? QAccessible::EditableText : QAccessible::StaticText;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control_.IsTappableByKeyboard())
            names.prepend(PressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == PressAction() && control_.IsTappableByKeyboard()) {
            control_.Tap();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    void* interface_cast(QAccessible::InterfaceType kind) override {
        if (kind == QAccessible::TextInterface && control_.IsReadOnlyValue())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(kind);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value && control_.IsReadOnlyValue())
            return Whole();
        if (kind == QAccessible::Name && !control_.IsReadOnlyValue() &&
            control_.accessibleName().isEmpty())
            return Whole();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (control_.IsTappableByKeyboard())
            state.focusable = true;
        if (!control_.IsReadOnlyValue())
            return state;
        state.readOnly = true;
        state.editable = false;
        state.focusable = true;
        state.selectableText = true;
        return state;
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString whole = Whole();
        start = std::clamp(start, 0, static_cast<int>(whole.size()));
        end = std::clamp(end < 0 ? static_cast<int>(whole.size()) : end, start,
                         static_cast<int>(whole.size()));
        return whole.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Whole().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    QString Whole() const { return ToQString(control_.Text16()); }

    StaticControl& control_;
};

} // namespace

StaticControl::StaticControl(uint32_t style, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    Qt::Alignment alignment = Qt::AlignTop;
    if (style & StyleCentre)
        alignment |= Qt::AlignHCenter;
    else if (style & StyleRight)
        alignment |= Qt::AlignRight;
    else
        alignment |= Qt::AlignLeft;
    setAlignment(alignment);
    setWordWrap((style & StyleNoWrap) == 0);
    if (style & StyleBorder)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    reportsTaps_ = (style & StyleNotify) != 0;
    if (reportsTaps_)
        setCursor(Qt::PointingHandCursor);
}

std::u16string StaticControl::Text16() const {
    return ToU16String(shownDiffers_ ? logical_ : text());
}

void StaticControl::SetReadOnlyValue(const QString& name) {
    readOnlyValue_ = true;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
}

QAccessibleInterface* StaticControl::CreateAccessible() {
    return new StaticAccessible(*this);
}

void StaticControl::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!(readOnlyValue_ || tappableByKeyboard_) || !hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect ring;
    ring.initFrom(this);
    ring.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &ring, &painter, this);
}

void StaticControl::SetText(std::u16string_view text) {
    const QString before = ToQString(Text16());
    shownDiffers_ = false;
    logical_.clear();
    setText(ToQString(text));
    if (readOnlyValue_)
        NotifyTextChanged(this, before, ToQString(text));
}

void StaticControl::SetText(std::u16string_view text, const QString& shown) {
    const QString before = ToQString(Text16());
    logical_ = ToQString(text);
    shownDiffers_ = logical_ != shown;
    setText(shown);
    if (readOnlyValue_)
        NotifyTextChanged(this, before, logical_);
}

void StaticControl::SetCopyable(const QString& copyLabel) {
    copyLabel_ = copyLabel;
    setTextInteractionFlags(copyLabel.isEmpty() ? Qt::NoTextInteraction
                                                : Qt::TextSelectableByMouse);
    setContextMenuPolicy(copyLabel.isEmpty() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
}

std::u16string StaticControl::CopiedText() const {
    if (!hasSelectedText())
        return Text16();
    QString selected = selectedText();
    // The line breaks put in for showing are not part of the text.
    if (shownDiffers_) {
        selected.remove(u'\n');
        selected.remove(QChar::LineSeparator);
        selected.remove(QChar::ParagraphSeparator);
    }
    return ToU16String(selected);
}

void StaticControl::contextMenuEvent(QContextMenuEvent* event) {
    if (!IsCopyable() || Text16().empty()) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    const std::u16string copied = CopiedText();
    QObject::connect(menu.addAction(copyLabel_), &QAction::triggered,
                     [&copied] { WriteClipboardText(copied); });
    menu.exec(event->globalPos());
    event->accept();
}

void StaticControl::SetTextColour(const QColor& colour) {
    if (!colour.isValid() && wantedColour_.isValid()) {
        // No colour of its own any more: the theme's, as the dialog's other texts.
        wantedColour_ = colour;
        applyingColour_ = true;
        setPalette(QPalette());
        applyingColour_ = false;
        return;
    }
    wantedColour_ = colour;
    ApplyTextColour();
}

void StaticControl::ApplyTextColour() {
    if (!wantedColour_.isValid())
        return;
    // The colour asked for where it reads well on the theme's background, else
    // the nearest one of the same hue that does.
    const QColor background = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                             : palette().color(QPalette::Window);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ReadableColour(wantedColour_, background));
    applyingColour_ = true;
    setPalette(colours);
    applyingColour_ = false;
}

void StaticControl::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applyingColour_)
        ApplyTextColour();
}

QColor StaticControl::TextColour() const {
    return wantedColour_.isValid() ? wantedColour_ : palette().color(QPalette::WindowText);
}

QColor StaticControl::DrawnTextColour() const {
    return palette().color(QPalette::WindowText);
}

void StaticControl::SetTappableByKeyboard() {
    tappableByKeyboard_ = true;
    setFocusPolicy(Qt::StrongFocus);
}

void StaticControl::Tap() {
    if (reportsTaps_ && onTap_)
        onTap_();
}

void StaticControl::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    if (!tappableByKeyboard_ || !press ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    Tap();
}

void StaticControl::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void StaticControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = pressed_ && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (tapped)
        Tap();
}

} // namespace kvx
