#include "toolkit/IconControl.h"

#include <QPainter>
#include <algorithm>

namespace kvx {

IconControl::IconControl(QWidget* parent) : QWidget(parent) {}

bool IconControl::SetPicture(std::u16string_view name) {
    picture_ = Picture::Load(name);
    update();
    return HasPicture();
}

void IconControl::paintEvent(QPaintEvent*) {
    if (!picture_)
        return;
    // Icons keep their square shape, centred in the control.
    const int side = std::min(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    picture_->Draw(painter, square);
}

} // namespace kvx
