#include "toolkit/CPPCToolTips.h"

#include "toolkit/DeviceScreen.h"
#include "toolkit/QtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace kvx {

namespace {

// The tip's window: a thin border, the background colour, one line of text
// centred at the top, "&" drawn as it is.
class TipWindow : public QWidget {
public:
    TipWindow(QWidget* parent, const CPPCToolTips& tip, QString text)
        : QWidget(parent), tip_(tip), text_(std::move(text)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), tip_.BackgroundColour());
        painter.setPen(QColor(0, 0, 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(tip_.TextColour());
        painter.drawText(rect().adjusted(1, 1, -1, -1),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         text_);
    }

private:
    const CPPCToolTips& tip_;
    QString text_;
};

// The desktop's usual tooltip delay, where no style tells it.
constexpr int kDefaultHoverDelay = 700;

// Clamps one axis: past the far edge first, then before the near one.
void ClampAxis(int& low, int& high, int extent, int limit) {
    if (high > limit) {
        high = limit;
        low = limit - extent;
    }
    if (low < 0) {
        low = 0;
        high = extent;
    }
}

} // namespace

TipRect PlaceToolTip(QPoint point, QPoint ownerOrigin, QSize text, QSize screen) {
    const int width = text.width() + 4;
    const int height = text.height() + 4;
    TipRect rect;
    rect.left = point.x() - width / 2;
    rect.right = rect.left + width;
    rect.top = point.y() - height;
    rect.bottom = point.y();
    rect.left += ownerOrigin.x();
    rect.right += ownerOrigin.x();
    rect.top += ownerOrigin.y();
    rect.bottom += ownerOrigin.y();
    ClampAxis(rect.left, rect.right, width, screen.width());
    ClampAxis(rect.top, rect.bottom, height, screen.height());
    return rect;
}

CPPCToolTips::CPPCToolTips()
    : hoverDelay_(qobject_cast<QApplication*>(QCoreApplication::instance())
                      ? QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay)
                      : kDefaultHoverDelay),
      timers_([this](int id) { OnTimer(id); }) {}

CPPCToolTips::~CPPCToolTips() {
    Hide();
    timers_.KillAll();
}

void CPPCToolTips::SetDelays(int initial, int hold, int display) {
    if (initial != -1)
        initialDelay_ = initial;
    if (hold != -1)
        holdDelay_ = hold;
    if (display != -1)
        displayTime_ = display;
}

void CPPCToolTips::SetBackgroundColour(const QColor& colour) {
    background_ = colour;
    if (window_)
        window_->update();
}

void CPPCToolTips::SetTextColour(const QColor& colour) {
    ink_ = colour;
    if (window_)
        window_->update();
}

void CPPCToolTips::RelayEvent(StylusMessage message, QPoint point, QWidget& owner) {
    switch (message) {
    case StylusMessage::Down:
        ShowAt(point, owner);
        break;
    case StylusMessage::Move:
    case StylusMessage::Up:
    case StylusMessage::RightUp:
        Hide();
        break;
    case StylusMessage::ContextMenu:
        // Tap-and-hold: the tip counts as shown and goes after the hold delay.
        state_ = Shown;
        if (window_)
            timers_.Set(kTimerId, holdDelay_);
        break;
    case StylusMessage::Enter:
        ShowForHover(point, owner);
        break;
    case StylusMessage::Leave:
        Hide();
        break;
    case StylusMessage::Other:
        break;
    }
}

void CPPCToolTips::ShowAt(QPoint point, QWidget& owner) {
    if (text_.empty() || window_)
        return;
    const QFontMetrics metrics(owner.font());
    Create(point, owner, QSize(metrics.horizontalAdvance(ToQString(text_)), metrics.height()));
    if (!window_)
        return;
    hover_ = false;
    state_ = Pending;
    timers_.Set(kTimerId, initialDelay_);
}

void CPPCToolTips::ShowForHover(QPoint point, QWidget& owner) {
    if (text_.empty() || window_)
        return;
    // Below the pointer, where it doesn't hide the text: the tip's bottom edge
    // goes one pointer's height under the point.
    const QFontMetrics metrics(owner.font());
    const QSize textSize(metrics.horizontalAdvance(ToQString(text_)), metrics.height());
    const int below = textSize.height() + 4 + std::max(16, metrics.height());
    Create(QPoint(point.x(), point.y() + below), owner, textSize);
    if (!window_)
        return;
    hover_ = true;
    state_ = Pending;
    timers_.Set(kTimerId, hoverDelay_);
}

void CPPCToolTips::Create(QPoint point, QWidget& owner, QSize textSize) {
    const QString shown = ToQString(text_);

    // The screen is the device screen when the owner is on it, else its window.
    QWidget* screen = DeviceScreen::Existing();
    if (!screen || !screen->isAncestorOf(&owner))
        screen = owner.window();
    const QPoint origin = owner.mapTo(screen, QPoint(0, 0));
    const TipRect place = PlaceToolTip(point, origin, textSize, screen->size());

    auto* window = new TipWindow(screen, *this, shown);
    window->setFont(owner.font());
    window->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
    window->hide();
    window_ = window;
}

void CPPCToolTips::Hide() {
    if (!window_)
        return;
    if (state_ != Idle) {
        timers_.Kill(kTimerId);
        state_ = Idle;
    }
    hover_ = false;
    QWidget* window = window_;
    window_ = nullptr;
    window->hide();
    window->deleteLater();
}

void CPPCToolTips::OnTimer(int id) {
    timers_.Kill(id);
    switch (state_) {
    case Pending:
        if (window_) {
            window_->show();
            window_->raise();
        }
        state_ = Shown;
        // A resting mouse keeps its tip until it leaves.
        if (!hover_)
            timers_.Set(kTimerId, displayTime_);
        break;
    case Shown:
        Hide();
        state_ = Idle;
        break;
    case Idle:
        break;
    }
}

bool CPPCToolTips::IsShowing() const {
    return window_ && window_->isVisible();
}

} // namespace kvx
