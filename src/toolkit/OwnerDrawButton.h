#pragma once

// A push button that draws nothing of its own: whoever binds to it draws its item
// (the picture buttons). Its caption is kept for the binder, never shown.

#include <QAbstractButton>
#include <functional>

namespace kvx {

struct ButtonDrawState {
    bool pressed = false;
    bool focused = false;
    bool disabled = false;
};

// The keyboard's focus on a drawn control, over whatever the control drew.
void DrawFocusRing(QPainter& painter, const QRect& item);

class OwnerDrawButton : public QAbstractButton {
public:
    using ItemDrawer =
        std::function<void(QPainter& painter, const QRect& item, const ButtonDrawState& state)>;

    explicit OwnerDrawButton(QWidget* parent);

    void SetItemDrawer(ItemDrawer drawer);
    bool HasItemDrawer() const { return static_cast<bool>(drawer_); }
    ButtonDrawState DrawState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ItemDrawer drawer_;
};

} // namespace kvx
