#include "toolkit/DropDownList.h"

#include "toolkit/ListOrder.h"
#include "toolkit/QtText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <algorithm>

namespace kvx {

DropDownList::DropDownList(bool sorted, QWidget* parent) : QComboBox(parent), sorted_(sorted) {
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

} // namespace kvx
