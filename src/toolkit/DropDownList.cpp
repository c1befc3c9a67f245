#include "toolkit/DropDownList.h"

#include "toolkit/DeviceScreen.h"
#include "toolkit/ListOrder.h"
#include "toolkit/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <algorithm>

namespace kvx {

namespace {

// Some desktop styles open a combo box's list as a menu laid over its field, as
// tall as all its entries and placed by the screen alone, so that a long list
// spills over the window. A drop-down list here opens beside its field, to the
// height its template gives it, which showPopup then keeps inside the window.
class DropDownStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// One for all the lists, made over the application's style and gone with the
// application.
QStyle* SharedDropDownStyle() {
    static QPointer<QStyle> shared;
    if (!shared) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        shared = new DropDownStyle(base);
        shared->setParent(QCoreApplication::instance());
    }
    return shared;
}

} // namespace

QRect PlaceOpenList(const QRect& field, const QRect& bounds, int width, int rows, int rowHeight,
                    int frame) {
    rowHeight = std::max(1, rowHeight);
    const int below = std::max(0, bounds.bottom() - field.bottom());
    const int above = std::max(0, field.top() - bounds.top());
    const int wanted = frame + std::max(1, rows) * rowHeight;
    bool down = true;
    int height = wanted;
    if (wanted > below) {
        down = wanted > above && below >= above;
        const int room = down ? below : above;
        if (wanted > room) {
            const int fitting = std::max(1, (room - frame) / rowHeight);
            // Less room than one row: the row is cut rather than the bounds crossed.
            height = std::min(room, frame + fitting * rowHeight);
        }
    }
    width = std::clamp(width, 1, std::max(1, bounds.width()));
    const int left = std::clamp(field.left(), bounds.left(), bounds.right() + 1 - width);
    const int top = down ? field.bottom() + 1 : field.top() - height;
    return QRect(left, top, width, height);
}

DropDownList::DropDownList(bool sorted, QWidget* parent) : QComboBox(parent), sorted_(sorted) {
    // Before the open list is first made: it takes its kind from the style.
    setStyle(SharedDropDownStyle());
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    QObject::connect(this, &QComboBox::activated, [this](int) {
        if (onPick_)
            onPick_();
    });
}

int DropDownList::AddEntry(std::u16string_view text) {
    const QString entry = ToQString(text);
    const int position = sorted_ ? SortedInsertPosition(
                                       count(), [this](int i) { return itemText(i); }, entry)
                                 : count();
    return InsertEntry(position, text);
}

int DropDownList::InsertEntry(int position, std::u16string_view text) {
    if (count() >= kMaxListEntries)
        return kListError;
    if (position < 0 || position > count())
        position = count();
    // Inserting before the selection moves it; the selected entry stays selected.
    const int selected = currentIndex();
    insertItem(position, ToQString(text));
    if (selected < 0)
        setCurrentIndex(-1);
    return position;
}

bool DropDownList::DeleteEntry(int position) {
    if (position < 0 || position >= count())
        return false;
    const int selected = currentIndex();
    removeItem(position);
    if (selected == position)
        setCurrentIndex(-1);
    return true;
}

void DropDownList::RemoveAllEntries() {
    clear();
}

std::u16string DropDownList::EntryText(int position) const {
    if (position < 0 || position >= count())
        return {};
    return ToU16String(itemText(position));
}

bool DropDownList::SetEntryData(int position, intptr_t value) {
    if (position < 0 || position >= count())
        return false;
    setItemData(position, QVariant::fromValue<qlonglong>(value), Qt::UserRole);
    return true;
}

intptr_t DropDownList::EntryData(int position) const {
    if (position < 0 || position >= count())
        return kListError;
    return static_cast<intptr_t>(itemData(position, Qt::UserRole).toLongLong());
}

bool DropDownList::SelectIndex(int position) {
    if (position < -1 || position >= count())
        return false;
    setCurrentIndex(position);
    return true;
}

int DropDownList::SelectFirstStartingWith(std::u16string_view prefix) {
    const QString wanted = ToQString(prefix);
    for (int i = 0; i < count(); ++i) {
        if (StartsWithIgnoringCase(itemText(i), wanted)) {
            setCurrentIndex(i);
            return i;
        }
    }
    return kListError;
}

void DropDownList::PickEntry(int position) {
    if (position < 0 || position >= count())
        return;
    setCurrentIndex(position);
    emit activated(position);
}

void DropDownList::SetOpenListHeight(int pixels) {
    const int rowHeight = std::max(1, QFontMetrics(font()).height() + 2);
    setMaxVisibleItems(std::max(1, pixels / rowHeight));
}

int DropDownList::FindTyped(const QString& keys, int current) {
    return typeAhead_.Find(keys, count(), current, [this](int i) { return itemText(i); }, {});
}

void DropDownList::keyPressEvent(QKeyEvent* event) {
    if (!IsTypedText(event->text(), event->modifiers()))
        return QComboBox::keyPressEvent(event);
    event->accept();
    const int row = FindTyped(event->text(), currentIndex());
    if (row >= 0 && row != currentIndex())
        PickEntry(row);
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view() || event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsTypedText(key->text(), key->modifiers()))
        return QComboBox::eventFilter(watched, event);
    // In the open list the row only gets the focus; Return or a tap picks it.
    const int row = FindTyped(key->text(), view()->currentIndex().row());
    if (row >= 0) {
        const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
        view()->setCurrentIndex(index);
        view()->scrollTo(index);
    }
    return true;
}

void DropDownList::showPopup() {
    if (!filteringOpenList_) {
        view()->installEventFilter(this);
        filteringOpenList_ = true;
    }
    QComboBox::showPopup();
    QAbstractItemView* rows = view();
    QWidget* popup = rows->window();
    if (popup == window() || !popup->isVisible())
        return;
    // Qt placed the list by the desktop's screen; the device's screen is the window.
    QScrollBar* bar = rows->verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : 0;
    const int frameHeight = popup->height() - rows->viewport()->height();
    const int frameWidth = popup->width() - rows->viewport()->width() - barWidth;
    const int shown = std::min(count(), maxVisibleItems());
    const int rowHeight = rows->sizeHintForRow(0);
    // Entries longer than the field widen the list rather than lose their middle.
    const int scrolling = shown < count() ? bar->sizeHint().width() : 0;
    const int width =
        std::max(this->width(), rows->sizeHintForColumn(modelColumn()) + frameWidth + scrolling);
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    popup->setGeometry(
        PlaceOpenList(field, OpenListBounds(), width, shown, rowHeight, frameHeight));
    rows->scrollTo(rows->currentIndex(), QAbstractItemView::PositionAtCenter);
}

QRect DropDownList::OpenListBounds() const {
    const QWidget* top = window();
    QRect area = top->rect();
    // On the device's screen the title and menu bars stay in sight.
    if (top == DeviceScreen::Existing())
        area = DeviceScreen::Existing()->DialogArea();
    return QRect(top->mapToGlobal(area.topLeft()), area.size());
}

} // namespace kvx
