#pragma once

// The picture button used throughout the program: it binds to an owner-drawn
// button of a dialog, draws the picture that fits the button's state stretched
// over the whole button, and hands every stylus message it gets to its tooltip
// before the button handles it.

#include "toolkit/CPPCToolTips.h"
#include "toolkit/OwnerDrawButton.h"
#include "toolkit/Picture.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <string_view>

namespace kvx {

class Dialog;

// A picture button of a dialog (pictures by name, up and down) with its tooltip.
class CToolTipBitmapButton {
public:
    CToolTipBitmapButton();
    ~CToolTipBitmapButton();
    CToolTipBitmapButton(const CToolTipBitmapButton&) = delete;
    CToolTipBitmapButton& operator=(const CToolTipBitmapButton&) = delete;

    // Attaches to the dialog's button and loads the pictures named after its
    // caption with "U" (normal), "D" (pressed), "F" (focused) and "X" (disabled)
    // appended. True when the normal picture was loaded.
    bool Bind(int id, Dialog& parent);
    // Attaches without loading pictures. False when the dialog has no owner-drawn
    // button with that id.
    bool Attach(int id, Dialog& parent);

    // The pictures by name from the program's resources; empty names load none.
    // True when the normal picture was loaded.
    bool LoadImages(std::u16string_view normal, std::u16string_view pressed = {},
                    std::u16string_view focused = {}, std::u16string_view disabled = {});
    // The tip's text is also the button's accessible name, so that screen readers
    // name the button by it rather than as a mere "button".
    void SetToolTipText(std::u16string_view text);

    CPPCToolTips& ToolTip() { return toolTip_; }
    OwnerDrawButton* Button() const { return button_; }
    bool HasNormalImage() const { return static_cast<bool>(normal_); }

    void DrawItem(QPainter& painter, const QRect& item, const ButtonDrawState& state) const;

private:
    class Relay : public QObject {
    public:
        explicit Relay(CToolTipBitmapButton& owner) : owner_(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        CToolTipBitmapButton& owner_;
    };

    void Detach();

    QPointer<OwnerDrawButton> button_;
    Relay relay_;
    CPPCToolTips toolTip_;
    std::shared_ptr<const Picture> normal_;
    std::shared_ptr<const Picture> pressed_;
    std::shared_ptr<const Picture> focused_;
    std::shared_ptr<const Picture> disabled_;
};

} // namespace kvx
