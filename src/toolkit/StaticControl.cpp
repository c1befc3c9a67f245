#include "toolkit/StaticControl.h"

#include "toolkit/Clipboard.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/QtText.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace kvx {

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

void StaticControl::SetText(std::u16string_view text) {
    shownDiffers_ = false;
    logical_.clear();
    setText(ToQString(text));
}

void StaticControl::SetText(std::u16string_view text, const QString& shown) {
    logical_ = ToQString(text);
    shownDiffers_ = logical_ != shown;
    setText(shown);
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
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

QColor StaticControl::TextColour() const {
    return palette().color(QPalette::WindowText);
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
    if (tapped && reportsTaps_ && onTap_)
        onTap_();
}

} // namespace kvx
