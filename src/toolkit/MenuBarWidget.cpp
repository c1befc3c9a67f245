#include "toolkit/MenuBarWidget.h"

#include "toolkit/Dialog.h"
#include "toolkit/Menu.h"
#include "toolkit/QtText.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

namespace kvx {

namespace {

// Menu texts mark their access keys with "&"; the pocket computer doesn't show them.
QString DisplayText(const std::u16string& text) {
    QString shown = ToQString(text);
    QString result;
    result.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == u'&' && i + 1 < shown.size())
            ++i;
        else if (shown[i] == u'&')
            continue;
        result.append(shown[i]);
    }
    return result;
}

// The access key of a text: the character after a single "&", else the first
// letter.
QChar AccessKey(const std::u16string& text) {
    const QString shown = ToQString(text);
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != u'&')
            continue;
        if (shown[i + 1] != u'&')
            return shown[i + 1].toUpper();
        ++i;
    }
    for (const QChar c : shown)
        if (c.isLetterOrNumber())
            return c.toUpper();
    return QChar();
}

bool IsChoosable(const MenuItem& item) {
    return !item.separator && !item.grayed;
}

const QColor kHighlight(0x1f, 0x4e, 0x8c);
const QColor kBorder(0x55, 0x5b, 0x66);

// Choosing runs the dialog's command, which may open a dialog with a loop of its
// own: never from inside the screen reader's request.
void ChooseLater(QWidget* context, std::function<void()> choose) {
    QMetaObject::invokeMethod(context, std::move(choose), Qt::QueuedConnection);
}

// One item of a popup, which has no widget of its own.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(MenuPopupPanel& panel, int position) : panel_(&panel), position_(position) {}

    bool isValid() const override { return panel_ && Item(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return panel_ ? panel_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return panel_ ? QAccessible::queryAccessibleInterface(panel_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const MenuItem* item = Item();
        if (!item || kind != QAccessible::Name)
            return QString();
        return DisplayText(item->text);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!panel_)
            return QRect();
        const QRect box = panel_->ItemRect(position_);
        return QRect(panel_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override {
        const MenuItem* item = Item();
        return item && item->separator ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const MenuItem* item = Item();
        if (!item)
            return state;
        state.invisible = !panel_->isVisible();
        state.disabled = item->grayed || item->separator;
        state.focusable = IsChoosable(*item);
        state.selectable = state.focusable;
        state.focused = panel_->Highlighted() == position_ && state.focusable;
        state.selected = state.focused;
        state.active = state.focused;
        state.checkable = item->checked;
        state.checked = item->checked;
        state.hasPopup = static_cast<bool>(item->popup);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType kind) override {
        if (kind == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        const MenuItem* item = Item();
        if (!item || !IsChoosable(*item))
            return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        if (name != pressAction() || !panel_)
            return;
        QPointer<MenuPopupPanel> panel = panel_;
        const int position = position_;
        ChooseLater(panel_, [panel, position] {
            if (panel)
                panel->ActivateItem(position);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const MenuItem* Item() const { return panel_ ? panel_->GetMenu().ItemAt(position_) : nullptr; }

    QPointer<MenuPopupPanel> panel_;
    int position_;
};

class MenuPanelAccessible : public QAccessibleWidget {
public:
    explicit MenuPanelAccessible(MenuPopupPanel& panel)
        : QAccessibleWidget(&panel, QAccessible::PopupMenu), panel_(panel) {}
    ~MenuPanelAccessible() override {
        for (const QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return panel_.GetMenu().ItemCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (ids_.size() < static_cast<size_t>(childCount()))
            ids_.resize(static_cast<size_t>(childCount()), 0);
        QAccessible::Id& id = ids_[static_cast<size_t>(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new MenuItemAccessible(panel_, index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* item) const override {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == item)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return child(panel_.ItemAt(panel_.mapFromGlobal(QPoint(x, y))));
    }

private:
    MenuPopupPanel& panel_;
    mutable std::vector<QAccessible::Id> ids_;
};

// A button of the menu bar: a menu item that opens its popup.
class MenuBarButton : public QToolButton, public AccessibleProvider {
public:
    using QToolButton::QToolButton;

    QAccessibleInterface* CreateAccessible() override;
};

class MenuBarButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuBarButtonAccessible(QToolButton& button)
        : QAccessibleWidget(&button, QAccessible::MenuItem), button_(button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return button_.text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction())
            return;
        QPointer<QToolButton> button = &button_;
        ChooseLater(&button_, [button] {
            if (button)
                button->click();
        });
    }

private:
    QToolButton& button_;
};

QAccessibleInterface* MenuBarButton::CreateAccessible() {
    return new MenuBarButtonAccessible(*this);
}

void NotifyPopup(MenuPopupPanel* panel, QAccessible::Event kind) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(panel, kind);
    QAccessible::updateAccessibility(&event);
}

} // namespace

MenuPopupPanel::MenuPopupPanel(Menu& menu, const QFont& font, QWidget* layer,
                               std::function<void(MenuPopupPanel&, int)> onTap)
    : QWidget(layer), menu_(menu), onTap_(std::move(onTap)) {
    setFont(font);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    restingPointer_ = QCursor::pos();
    LayOutItems();
}

QAccessibleInterface* MenuPopupPanel::CreateAccessible() {
    return new MenuPanelAccessible(*this);
}

void MenuPopupPanel::LayOutItems() {
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const int rowHeight = line + line / 2;
    const int separatorHeight = line / 2;
    const int padding = line / 2;
    const int markWidth = line;
    const int arrowWidth = line;
    rects_.assign(static_cast<size_t>(menu_.ItemCount()), QRect());
    columnEdges_.clear();
    columns_ = 1;

    // First pass: the columns and each one's width.
    struct Column {
        int first;
        int last;
        int width;
        int height;
    };
    std::vector<Column> columns;
    for (int i = 0; i < menu_.ItemCount(); ++i) {
        const MenuItem& item = *menu_.ItemAt(i);
        if (columns.empty() || (item.columnBreak && i > 0))
            columns.push_back(Column{i, i, 0, 0});
        Column& column = columns.back();
        column.last = i;
        const int textWidth =
            item.separator ? 0 : metrics.horizontalAdvance(DisplayText(item.text));
        column.width =
            std::max(column.width, padding + markWidth + textWidth + arrowWidth + padding);
        column.height += item.separator ? separatorHeight : rowHeight;
    }
    int x = 1;
    int height = 0;
    for (const Column& column : columns) {
        int y = 1;
        for (int i = column.first; i <= column.last; ++i) {
            const int h = menu_.ItemAt(i)->separator ? separatorHeight : rowHeight;
            rects_[static_cast<size_t>(i)] = QRect(x, y, column.width, h);
            y += h;
        }
        x += column.width;
        columnEdges_.push_back(x);
        height = std::max(height, column.height);
        ++x; // the line between two columns
    }
    columns_ = std::max(1, static_cast<int>(columns.size()));
    const int width = columns.empty() ? 2 * padding : x;
    resize(std::max(width, line * 4), std::max(height, rowHeight) + 2);
}

QRect MenuPopupPanel::ItemRect(int position) const {
    if (position < 0 || position >= static_cast<int>(rects_.size()))
        return QRect();
    return rects_[static_cast<size_t>(position)];
}

int MenuPopupPanel::ItemAt(QPoint point) const {
    for (size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

void MenuPopupPanel::ActivateItem(int position) {
    if (position < 0 || position >= menu_.ItemCount())
        return;
    onTap_(*this, position);
}

void MenuPopupPanel::SetHighlighted(int position) {
    if (position < -1 || position >= menu_.ItemCount())
        position = -1;
    if (position == highlighted_)
        return;
    highlighted_ = position;
    update();
    if (position >= 0 && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(position);
        QAccessible::updateAccessibility(&focus);
    }
}

int MenuPopupPanel::NextChoosable(int direction) const {
    const int count = menu_.ItemCount();
    if (count == 0)
        return -1;
    int position = highlighted_;
    if (position < 0)
        position = direction > 0 ? -1 : count;
    for (int step = 0; step < count; ++step) {
        position = (position + direction + count) % count;
        if (IsChoosable(*menu_.ItemAt(position)))
            return position;
    }
    return -1;
}

void MenuPopupPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void MenuPopupPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = event->globalPosition().toPoint();
    if (pointer == restingPointer_)
        return;
    restingPointer_ = QPoint(-1, -1);
    SetHighlighted(ItemAt(event->position().toPoint()));
}

void MenuPopupPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    ActivateItem(ItemAt(event->position().toPoint()));
}

void MenuPopupPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (size_t c = 0; c + 1 < columnEdges_.size(); ++c)
        painter.drawLine(columnEdges_[c], 1, columnEdges_[c], height() - 2);

    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const int padding = line / 2;
    for (int i = 0; i < menu_.ItemCount(); ++i) {
        const MenuItem& item = *menu_.ItemAt(i);
        const QRect box = rects_[static_cast<size_t>(i)];
        if (item.separator) {
            painter.setPen(QColor(0xc8, 0xcc, 0xd2));
            const int y = box.center().y();
            painter.drawLine(box.left() + padding / 2, y, box.right() - padding / 2, y);
            continue;
        }
        const bool highlighted = i == highlighted_ && !item.grayed;
        if (highlighted)
            painter.fillRect(box, kHighlight);
        const QColor ink = item.grayed   ? QColor(0x9a, 0x9f, 0xa8)
                           : highlighted ? QColor(Qt::white)
                                         : QColor(0x1a, 0x1d, 0x22);
        const QRect mark(box.left() + padding, box.top(), line, box.height());
        if (item.checked) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            const QPointF centre = QRectF(mark).center();
            if (item.radio) {
                painter.drawEllipse(centre, line * 0.18, line * 0.18);
            } else {
                QPainterPath tick;
                tick.moveTo(centre + QPointF(-line * 0.28, 0));
                tick.lineTo(centre + QPointF(-line * 0.08, line * 0.22));
                tick.lineTo(centre + QPointF(line * 0.30, -line * 0.24));
                painter.strokePath(tick, QPen(ink, std::max(1.5, line * 0.1)));
            }
            painter.restore();
        }
        painter.setPen(ink);
        const QRect textBox(mark.right() + 1, box.top(), box.width() - 2 * padding - 2 * line,
                            box.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         DisplayText(item.text));
        if (item.popup) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            const QPointF tip(box.right() - padding, box.center().y());
            const double half = line * 0.22;
            painter.drawPolygon(QPolygonF(
                {tip, tip + QPointF(-half * 1.3, -half), tip + QPointF(-half * 1.3, half)}));
            painter.restore();
        }
    }
}

QAccessibleInterface* MenuBarWidget::CreateAccessible() {
    return new QAccessibleWidget(this, QAccessible::MenuBar);
}

MenuBarWidget::MenuBarWidget(QWidget* parent, QWidget* layer) : QWidget(parent), layer_(layer) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xe9, 0xec, 0xf0));
    colours.setColor(QPalette::ButtonText, QColor(0x1a, 0x1d, 0x22));
    setPalette(colours);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 0);
    row->setSpacing(2);
    row->addStretch(1);
}

void MenuBarWidget::SetDialog(Dialog* dialog) {
    if (dialog != dialog_)
        CloseMenus();
    dialog_ = dialog;
    Menu* menu = dialog ? dialog->MenuBar() : nullptr;
    if (menu != shownMenu_ || buttons_.empty())
        Rebuild();
}

QToolButton* MenuBarWidget::Button(int index) const {
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void MenuBarWidget::Rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (QToolButton* old : buttons_) {
        if (!old)
            continue;
        row->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    buttons_.clear();
    Menu* bar = dialog_ ? dialog_->MenuBar() : nullptr;
    shownMenu_ = bar;
    if (!bar)
        return;
    for (int i = 0; i < bar->ItemCount(); ++i) {
        const MenuItem& item = *bar->ItemAt(i);
        if (item.separator) {
            buttons_.push_back(nullptr);
            continue;
        }
        auto* button = new MenuBarButton(this);
        button->setText(DisplayText(item.text));
        button->setAutoRaise(true);
        button->setFont(font_);
        button->setEnabled(!item.grayed);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        QObject::connect(button, &QToolButton::clicked, [this, i] { OpenPopup(i); });
        row->insertWidget(row->count() - 1, button);
        buttons_.push_back(button);
    }
}

void MenuBarWidget::SetChromeFont(const QFont& font) {
    font_ = font;
    for (QToolButton* button : buttons_)
        if (button)
            button->setFont(font);
}

MenuPopupPanel* MenuBarWidget::OpenPopup(int index) {
    CloseMenus();
    Menu* bar = dialog_ ? dialog_->MenuBar() : nullptr;
    if (!bar)
        return nullptr;
    MenuItem* item = bar->ItemAt(index);
    if (!item || item->separator || item->grayed)
        return nullptr;
    if (!item->popup) {
        Dialog* target = dialog_;
        target->SendCommand(item->command);
        return nullptr;
    }
    Event opening{EventKind::MenuPopup, 0, index};
    opening.popup = item->popup.get();
    dialog_->HandleEvent(opening);
    QRect anchor(QPoint(0, 0), size());
    if (QToolButton* tapped = Button(index))
        anchor = tapped->geometry();
    anchor.translate(mapTo(layer_->parentWidget(), QPoint(0, 0)));
    MenuPopupPanel* panel = ShowPanel(*item->popup, anchor, true);
    panel->setAccessibleName(DisplayText(item->text));
    openBarIndex_ = index;
    return panel;
}

bool MenuBarWidget::HandleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    Menu* bar = dialog_ ? dialog_->MenuBar() : nullptr;
    if (!bar || !isVisible())
        return false;
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    if (panels_.empty()) {
        int index = -1;
        if (key == Qt::Key_F10 && plain == Qt::NoModifier) {
            OpenNeighbour(1);
            return !panels_.empty();
        }
        if (plain == Qt::AltModifier && !text.isEmpty())
            index = BarIndexForAccessKey(text[0].toUpper());
        else if (plain == Qt::AltModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
            index = BarIndexForAccessKey(QChar(u'A' + (key - Qt::Key_A)));
        if (index < 0)
            return false;
        if (MenuPopupPanel* panel = OpenPopup(index))
            panel->SetHighlighted(panel->NextChoosable(1));
        return true;
    }

    MenuPopupPanel* panel = panels_.back();
    const MenuItem* marked = panel->GetMenu().ItemAt(panel->Highlighted());
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        panel->SetHighlighted(panel->NextChoosable(key == Qt::Key_Down ? 1 : -1));
        return true;
    case Qt::Key_Right:
        if (marked && marked->popup && !marked->grayed) {
            panel->ActivateItem(panel->Highlighted());
            if (panels_.back() != panel)
                panels_.back()->SetHighlighted(panels_.back()->NextChoosable(1));
        } else {
            OpenNeighbour(1);
        }
        return true;
    case Qt::Key_Left:
        if (panels_.size() > 1) {
            ClosePanel(panel);
            panels_.pop_back();
        } else {
            OpenNeighbour(-1);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (marked && IsChoosable(*marked)) {
            const bool opensPopup = static_cast<bool>(marked->popup);
            panel->ActivateItem(panel->Highlighted());
            if (opensPopup && !panels_.empty() && panels_.back() != panel)
                panels_.back()->SetHighlighted(panels_.back()->NextChoosable(1));
        }
        return true;
    case Qt::Key_Escape:
        if (panels_.size() > 1) {
            ClosePanel(panel);
            panels_.pop_back();
        } else {
            CloseMenus();
        }
        return true;
    case Qt::Key_F10:
        CloseMenus();
        return true;
    default:
        break;
    }
    if (plain == Qt::AltModifier && !text.isEmpty()) {
        const int index = BarIndexForAccessKey(text[0].toUpper());
        if (index >= 0) {
            if (MenuPopupPanel* opened = OpenPopup(index))
                opened->SetHighlighted(opened->NextChoosable(1));
        }
        return true;
    }
    // Every other key stays with the open menus, as on a desktop menu bar.
    return true;
}

void MenuBarWidget::OpenNeighbour(int step) {
    Menu* bar = dialog_ ? dialog_->MenuBar() : nullptr;
    if (!bar || bar->ItemCount() == 0)
        return;
    const int count = bar->ItemCount();
    int index = openBarIndex_ >= 0 && !panels_.empty() ? openBarIndex_ : (step > 0 ? -1 : count);
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        const MenuItem* item = bar->ItemAt(index);
        if (!item || !item->popup || !IsChoosable(*item))
            continue;
        if (MenuPopupPanel* panel = OpenPopup(index)) {
            panel->SetHighlighted(panel->NextChoosable(1));
            return;
        }
    }
}

int MenuBarWidget::BarIndexForAccessKey(QChar letter) const {
    Menu* bar = dialog_ ? dialog_->MenuBar() : nullptr;
    if (!bar || letter.isNull())
        return -1;
    for (int i = 0; i < bar->ItemCount(); ++i) {
        const MenuItem& item = *bar->ItemAt(i);
        if (IsChoosable(item) && AccessKey(item.text) == letter)
            return i;
    }
    return -1;
}

MenuPopupPanel* MenuBarWidget::ShowPanel(Menu& popup, QRect anchor, bool above) {
    auto* panel =
        new MenuPopupPanel(popup, font_, layer_, [this](MenuPopupPanel& tapped, int position) {
            OnPanelTap(tapped, position);
        });
    const QSize area = layer_->size();
    QPoint at = above ? QPoint(anchor.left(), anchor.top() - panel->height())
                      : QPoint(anchor.right() + 1, anchor.top());
    if (!above && at.x() + panel->width() > area.width())
        at.setX(anchor.left() - panel->width());
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - panel->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - panel->height())));
    panel->move(at);
    panels_.push_back(panel);
    layer_->show();
    layer_->raise();
    panel->show();
    NotifyPopup(panel, QAccessible::PopupMenuStart);
    return panel;
}

MenuPopupPanel* MenuBarWidget::OpenPanel(int depth) const {
    if (depth < 0 || depth >= static_cast<int>(panels_.size()))
        return nullptr;
    return panels_[static_cast<size_t>(depth)];
}

void MenuBarWidget::ClosePanel(MenuPopupPanel* panel) {
    NotifyPopup(panel, QAccessible::PopupMenuEnd);
    panel->hide();
    panel->deleteLater();
}

void MenuBarWidget::CloseMenus() {
    for (MenuPopupPanel* panel : panels_)
        ClosePanel(panel);
    panels_.clear();
    openBarIndex_ = -1;
    layer_->hide();
}

void MenuBarWidget::OnPanelTap(MenuPopupPanel& panel, int position) {
    const auto level = std::find(panels_.begin(), panels_.end(), &panel);
    if (level == panels_.end() || !dialog_)
        return;
    MenuItem* item = panel.GetMenu().ItemAt(position);
    if (!item || item->separator || item->grayed)
        return;
    if (!item->popup) {
        const int command = item->command;
        Dialog* target = dialog_;
        CloseMenus();
        target->SendCommand(command);
        return;
    }
    // Close the popups opened from this one, then open the item's.
    for (auto deeper = level + 1; deeper != panels_.end(); ++deeper) {
        NotifyPopup(*deeper, QAccessible::PopupMenuEnd);
        (*deeper)->hide();
        (*deeper)->deleteLater();
    }
    panels_.erase(level + 1, panels_.end());
    Event opening{EventKind::MenuPopup, 0, position};
    opening.popup = item->popup.get();
    dialog_->HandleEvent(opening);
    QRect anchor = panel.ItemRect(position);
    anchor.translate(panel.pos());
    ShowPanel(*item->popup, anchor, false)->setAccessibleName(DisplayText(item->text));
}

} // namespace kvx
