#pragma once

// What list boxes and list views share: one selection, no horizontal scrolling,
// where a new entry goes, and the texts, data and selection of their rows.

#include "toolkit/DialogTemplate.h"
#include "toolkit/ListOrder.h"
#include "toolkit/QtText.h"

#include <QListWidget>
#include <cstdint>
#include <string>

namespace kvx {

inline void SetUpList(QListWidget& list, uint32_t style) {
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy((style & StyleVScroll) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    list.setFrameStyle((style & StyleBorder) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    list.setUniformItemSizes(true);
}

inline int InsertPosition(const QListWidget& list, bool sorted, const QString& text) {
    if (!sorted)
        return list.count();
    return SortedInsertPosition(
        list.count(), [&list](int i) { return list.item(i)->text(); }, text);
}

// Empty for a row outside the list.
inline std::u16string ListRowText(const QListWidget& list, int row) {
    const QListWidgetItem* entry = list.item(row);
    return entry ? ToU16String(entry->text()) : std::u16string();
}

// False for a row outside the list.
inline bool SetListRowData(QListWidget& list, int row, intptr_t data) {
    QListWidgetItem* entry = list.item(row);
    if (!entry)
        return false;
    entry->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

// kListError for a row outside the list.
inline intptr_t ListRowData(const QListWidget& list, int row) {
    const QListWidgetItem* entry = list.item(row);
    return entry ? static_cast<intptr_t>(entry->data(Qt::UserRole).toLongLong()) : kListError;
}

// kListError when no row is selected.
inline int SelectedListRow(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? kListError : list.row(selected.front());
}

// -1 clears the selection; false for a row outside the list.
inline bool SelectListRow(QListWidget& list, int row) {
    if (row < -1 || row >= list.count())
        return false;
    if (row < 0) {
        list.clearSelection();
        list.setCurrentRow(-1);
    } else {
        list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    return true;
}

} // namespace kvx
