#pragma once

// A check box that a tap anywhere on its rectangle toggles, label included, as a
// pen user expects; a plain Qt check box only takes taps on its box and text.

#include <QCheckBox>

namespace kvx {

class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
};

} // namespace kvx
