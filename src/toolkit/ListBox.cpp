#include "toolkit/ListBox.h"

#include "toolkit/DialogTemplate.h"
#include "toolkit/ListOrder.h"
#include "toolkit/ListSetup.h"
#include "toolkit/QtText.h"

namespace kvx {

ListBox::ListBox(uint32_t style, QWidget* parent)
    : QListWidget(parent), sorted_((style & StyleSorted) != 0),
      notifies_((style & StyleNotify) != 0) {
    SetUpList(*this, style);
    QObject::connect(this, &QListWidget::currentRowChanged, [this](int) {
        if (!selecting_ && notifies_ && onPick_)
            onPick_();
    });
}

int ListBox::AddEntry(std::u16string_view text) {
    return InsertEntry(InsertPosition(*this, sorted_, ToQString(text)), text);
}

int ListBox::InsertEntry(int position, std::u16string_view text) {
    if (count() >= kMaxListEntries)
        return kListError;
    if (position < 0 || position > count())
        position = count();
    selecting_ = true;
    insertItem(position, ToQString(text));
    selecting_ = false;
    return position;
}

bool ListBox::DeleteEntry(int position) {
    if (position < 0 || position >= count())
        return false;
    selecting_ = true;
    delete takeItem(position);
    selecting_ = false;
    return true;
}

void ListBox::RemoveAllEntries() {
    selecting_ = true;
    clear();
    selecting_ = false;
}

std::u16string ListBox::EntryText(int position) const {
    return ListRowText(*this, position);
}

bool ListBox::SetEntryData(int position, intptr_t value) {
    return SetListRowData(*this, position, value);
}

intptr_t ListBox::EntryData(int position) const {
    return ListRowData(*this, position);
}

int ListBox::SelectedIndex() const {
    return SelectedListRow(*this);
}

bool ListBox::SelectIndex(int position) {
    selecting_ = true;
    const bool selected = SelectListRow(*this, position);
    selecting_ = false;
    return selected;
}

int ListBox::TopIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ListBox::PickEntry(int position) {
    if (position < 0 || position >= count())
        return;
    setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
}

namespace {

constexpr int kSearchKeyRole = Qt::UserRole + 1;

} // namespace

bool ListBox::SetEntrySearchKey(int position, std::u16string_view key) {
    QListWidgetItem* entry = item(position);
    if (!entry)
        return false;
    entry->setData(kSearchKeyRole, ToQString(key));
    return true;
}

void ListBox::keyboardSearch(const QString& search) {
    const int row = typeAhead_.Find(
        search, count(), currentRow(), [this](int i) { return item(i)->text(); },
        [this](int i) { return item(i)->data(kSearchKeyRole).toString(); });
    if (row >= 0) {
        PickEntry(row);
        scrollToItem(item(row));
    }
}

} // namespace kvx
