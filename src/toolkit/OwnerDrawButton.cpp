#include "toolkit/OwnerDrawButton.h"

#include <QPainter>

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
}

} // namespace kvx
