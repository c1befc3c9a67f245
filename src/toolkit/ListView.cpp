#include "toolkit/ListView.h"

#include "toolkit/DialogTemplate.h"
#include "toolkit/ListOrder.h"
#include "toolkit/ListSetup.h"
#include "toolkit/QtText.h"

namespace kvx {

ListView::ListView(uint32_t style, QWidget* parent)
    : QListWidget(parent), sorted_((style & StyleSorted) != 0),
      checkBoxes_((style & StyleCheckBoxes) != 0) {
    SetUpList(*this, style);
    QObject::connect(this, &QListWidget::itemChanged, [this](QListWidgetItem* changed) {
        if (onRowChange_)
            onRowChange_(row(changed));
    });
    QObject::connect(this, &QListWidget::currentRowChanged, [this](int current) {
        if (onRowChange_ && current >= 0)
            onRowChange_(current);
    });
}

int ListView::InsertRow(std::u16string_view text) {
    if (count() >= kMaxListEntries)
        return kListError;
    const QString rowText = ToQString(text);
    const int position = InsertPosition(*this, sorted_, rowText);
    auto* entry = new QListWidgetItem(rowText);
    if (checkBoxes_) {
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    insertItem(position, entry);
    return position;
}

void ListView::RemoveAllRows() {
    clear();
}

std::u16string ListView::RowText(int row) const {
    return ListRowText(*this, row);
}

bool ListView::SetRowData(int row, intptr_t value) {
    return SetListRowData(*this, row, value);
}

intptr_t ListView::RowData(int row) const {
    return ListRowData(*this, row);
}

bool ListView::SetRowChecked(int row, bool checked) {
    QListWidgetItem* entry = item(row);
    if (!entry || !checkBoxes_)
        return false;
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool ListView::IsRowChecked(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry && checkBoxes_ && entry->checkState() == Qt::Checked;
}

int ListView::SelectedRow() const {
    return SelectedListRow(*this);
}

bool ListView::SelectRow(int row) {
    return SelectListRow(*this, row);
}

void ListView::ToggleRowCheck(int row) {
    if (row >= 0 && row < count())
        SetRowChecked(row, !IsRowChecked(row));
}

} // namespace kvx
