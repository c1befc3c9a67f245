#pragma once

// What list boxes and list views share: one selection, no horizontal scrolling,
// and where a new entry goes.

#include "platform/ui/ListOrder.h"
#include "resources/DialogTemplate.h"

#include <QListWidget>
#include <cstdint>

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

} // namespace kvx
