#include "toolkit/OwnerDrawButton.h"

#include <QPainter>
#include <algorithm>

namespace kvx {

OwnerDrawButton::OwnerDrawButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void OwnerDrawButton::SetItemDrawer(ItemDrawer drawer) {
    drawer_ = std::move(drawer);
    update();
}

ButtonDrawState OwnerDrawButton::DrawState() const {
    return ButtonDrawState{isDown(), hasFocus(), !isEnabled()};
}

void OwnerDrawButton::paintEvent(QPaintEvent*) {
    if (!drawer_)
        return;
    QPainter painter(this);
    drawer_(painter, rect(), DrawState());
    if (hasFocus())
        DrawFocusRing(painter, rect());
}

void DrawFocusRing(QPainter& painter, const QRect& item) {
    // Two rings, dark outside and light inside, so that one of them stands out
    // against any picture and any theme.
    const int width = std::max(2, std::min(item.width(), item.height()) / 24);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    QPen outer(QColor(0x10, 0x2a, 0x55), width);
    outer.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outer);
    const int half = width / 2;
    painter.drawRect(item.adjusted(half, half, half - width, half - width));
    QPen inner(Qt::white, std::max(1, width / 2));
    inner.setStyle(Qt::DashLine);
    painter.setPen(inner);
    painter.drawRect(item.adjusted(width + 1, width + 1, -width - 2, -width - 2));
    painter.restore();
}

} // namespace kvx
