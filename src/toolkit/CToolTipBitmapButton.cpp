#include "toolkit/CToolTipBitmapButton.h"

#include "toolkit/Dialog.h"
#include "toolkit/QtText.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kvx {

namespace {

std::shared_ptr<const Picture> LoadNamed(std::u16string_view name) {
    return name.empty() ? nullptr : Picture::Load(name);
}

} // namespace

CToolTipBitmapButton::CToolTipBitmapButton() : relay_(*this) {}

CToolTipBitmapButton::~CToolTipBitmapButton() {
    Detach();
}

bool CToolTipBitmapButton::Attach(int id, Dialog& parent) {
    auto* button = parent.ControlAs<OwnerDrawButton>(id);
    if (!button)
        return false;
    Detach();
    button_ = button;
    button->installEventFilter(&relay_);
    if (!toolTip_.Text().empty())
        button->setAccessibleName(ToQString(toolTip_.Text()));
    button->SetItemDrawer([this](QPainter& painter, const QRect& item,
                                 const ButtonDrawState& state) { DrawItem(painter, item, state); });
    return true;
}

void CToolTipBitmapButton::SetToolTipText(std::u16string_view text) {
    toolTip_.SetText(text);
    if (button_)
        button_->setAccessibleName(ToQString(text));
}

bool CToolTipBitmapButton::Bind(int id, Dialog& parent) {
    if (!Attach(id, parent))
        return false;
    const std::u16string caption = ToU16String(button_->text());
    return LoadImages(caption + u"U", caption + u"D", caption + u"F", caption + u"X");
}

bool CToolTipBitmapButton::LoadImages(std::u16string_view normal, std::u16string_view pressed,
                                      std::u16string_view focused, std::u16string_view disabled) {
    normal_ = LoadNamed(normal);
    pressed_ = LoadNamed(pressed);
    focused_ = LoadNamed(focused);
    disabled_ = LoadNamed(disabled);
    if (button_)
        button_->update();
    return HasNormalImage();
}

void CToolTipBitmapButton::DrawItem(QPainter& painter, const QRect& item,
                                    const ButtonDrawState& state) const {
    const Picture* chosen = normal_.get();
    if (state.pressed && pressed_)
        chosen = pressed_.get();
    else if (state.focused && focused_)
        chosen = focused_.get();
    else if (state.disabled && disabled_)
        chosen = disabled_.get();
    if (!chosen)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    chosen->Draw(painter, QRectF(item));
}

void CToolTipBitmapButton::Detach() {
    toolTip_.Hide();
    if (!button_)
        return;
    button_->removeEventFilter(&relay_);
    button_->SetItemDrawer(nullptr);
    button_ = nullptr;
}

bool CToolTipBitmapButton::Relay::eventFilter(QObject* watched, QEvent* event) {
    auto* owner = qobject_cast<QWidget*>(watched);
    if (!owner)
        return false;
    StylusMessage message = StylusMessage::Other;
    QPoint point;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            message = StylusMessage::Down;
            point = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        message = StylusMessage::Move;
        point = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            message = StylusMessage::Up;
        else if (mouse->button() == Qt::RightButton)
            message = StylusMessage::RightUp;
        point = mouse->position().toPoint();
        break;
    }
    case QEvent::Enter:
        message = StylusMessage::Enter;
        point = static_cast<QEnterEvent*>(event)->position().toPoint();
        break;
    case QEvent::Leave:
    case QEvent::Hide: // a dialog over the button, or another page
        message = StylusMessage::Leave;
        break;
    case QEvent::ContextMenu:
        message = StylusMessage::ContextMenu;
        point = static_cast<QContextMenuEvent*>(event)->pos();
        break;
    default:
        break;
    }
    if (message != StylusMessage::Other)
        owner_.toolTip_.RelayEvent(message, point, *owner);
    return false;
}

} // namespace kvx
