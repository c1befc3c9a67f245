#pragma once

// The tooltip of a picture button on a pen screen: there is no hovering, so the
// tip shows while the stylus is held on the button. It appears 300 ms after the
// stylus touches the button, just above the point and clamped to the screen,
// stays for at most 2 s, and goes as soon as the stylus moves or lifts. A tip
// without text never appears.

#include "toolkit/WindowTimers.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <string>
#include <string_view>

class QWidget;

namespace kvx {

// A rectangle with exclusive right and bottom edges.
struct TipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TipRect&) const = default;
};

// Where the tip of a text of `text` pixels goes for a stylus `point` in the owner's
// coordinates, the owner's origin being at `ownerOrigin` on a screen of `screen`:
// centred just above the point, moved inside the screen, horizontally first.
TipRect PlaceToolTip(QPoint point, QPoint ownerOrigin, QSize text, QSize screen);

// The messages of the owner button that matter to its tip. A mouse that comes to
// rest on the button (Enter) shows the tip too, after the desktop's tooltip
// delay, and it stays until the mouse leaves (Leave).
enum class StylusMessage { Down, Move, Up, RightUp, ContextMenu, Enter, Leave, Other };

// The tooltip of a picture button: shown on press-and-hold or hover, hidden on release or leave.
class CPPCToolTips {
public:
    static constexpr int kTimerId = 3014;
    enum State { Idle = 0, Pending = 1, Shown = 2 };

    CPPCToolTips();
    ~CPPCToolTips();
    CPPCToolTips(const CPPCToolTips&) = delete;
    CPPCToolTips& operator=(const CPPCToolTips&) = delete;

    void SetText(std::u16string_view text) { text_ = text; }
    const std::u16string& Text() const { return text_; }

    // Each −1 leaves that delay as it is.
    void SetDelays(int initial, int hold, int display);
    int InitialDelay() const { return initialDelay_; }
    int HoldDelay() const { return holdDelay_; }
    int DisplayTime() const { return displayTime_; }

    void SetBackgroundColour(const QColor& colour);
    void SetTextColour(const QColor& colour);
    QColor BackgroundColour() const { return background_; }
    QColor TextColour() const { return ink_; }

    // Every message that reaches the owner goes through here first; the tip never
    // takes a message from the owner. `point` is in the owner's coordinates.
    void RelayEvent(StylusMessage message, QPoint point, QWidget& owner);
    void ShowAt(QPoint point, QWidget& owner);
    // The tip of a mouse resting on the owner: below the pointer as desktop
    // tooltips are, shown after the hover delay and kept until the mouse leaves.
    void ShowForHover(QPoint point, QWidget& owner);
    // The desktop's tooltip delay, which the hover waits for.
    int HoverDelay() const { return hoverDelay_; }
    void SetHoverDelay(int milliseconds) { hoverDelay_ = milliseconds; }
    bool IsHover() const { return hover_; }
    void Hide();
    // The tip's timer fired.
    void OnTimer(int id);

    State GetState() const { return state_; }
    // The tip window exists while a tip is pending or shown.
    QWidget* Window() const { return window_; }
    bool IsShowing() const;
    const WindowTimers& Timers() const { return timers_; }

private:
    // The hidden tip window for a point in the owner's coordinates.
    void Create(QPoint point, QWidget& owner, QSize textSize);

    std::u16string text_;
    QColor background_{255, 255, 177};
    QColor ink_{0, 0, 0};
    int initialDelay_ = 300;
    int holdDelay_ = 1500;
    int displayTime_ = 2000;
    int hoverDelay_;
    bool hover_ = false;
    State state_ = Idle;
    QPointer<QWidget> window_;
    WindowTimers timers_;
};

} // namespace kvx
