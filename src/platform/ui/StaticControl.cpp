/*
 * A plain-text label built from a template control's style bits. The style sets alignment,
 * wrapping and frame, and tells whether the label reports taps. A tap is a left press followed by
 * a left release inside the label. Only then, and only when tap reporting is on and a handler is
 * set, does the handler run after QLabel's own release handling.
 */
#include "platform/ui/StaticControl.h"

#include "platform/ui/QtText.h"
#include "resources/DialogTemplate.h"

#include <QMouseEvent>

namespace kvx {

StaticControl::StaticControl(uint32_t style, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Top alignment is always set. StyleCentre wins over StyleRight, and left is the fallback.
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
    // StyleNotify alone decides tap reporting; the pointing cursor shows this to the user.
    reportsTaps_ = (style & StyleNotify) != 0;
    if (reportsTaps_)
        setCursor(Qt::PointingHandCursor);
}

std::u16string StaticControl::text16() const {
    return ToU16String(text());
}

void StaticControl::SetText(std::u16string_view text) {
    setText(ToQString(text));
}

void StaticControl::SetTextColour(const QColor& colour) {
    // Only WindowText is changed in the palette, so the background and other roles stay as
    // inherited.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

QColor StaticControl::textColour() const {
    return palette().color(QPalette::WindowText);
}

void StaticControl::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the flag, so a right press followed by a left release
    // is not a tap.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void StaticControl::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label's rectangle cancels the tap, as a dragged-off press should.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    // The flag is cleared before the handler runs, so a handler that opens another dialog cannot
    // leave a stale press behind.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (tapped && reportsTaps_ && onTap_)
        onTap_();
}

} // namespace kvx
