#pragma once

// A list view in report mode with one column and no header: rows with a text, an
// item datum and, with check boxes, a check box each. Every change of a row, by
// the user or by the program (its check box, the selection), is reported with the
// row.

#include <QListWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class ListView : public QListWidget {
public:
    ListView(uint32_t style, QWidget* parent);

    // The new row's position: in text order when sorted, else at the end.
    int InsertRow(std::u16string_view text);
    void RemoveAllRows();
    int RowCount() const { return count(); }
    std::u16string RowText(int row) const;
    bool SetRowData(int row, intptr_t value);
    intptr_t RowData(int row) const;
    bool SetRowChecked(int row, bool checked);
    bool IsRowChecked(int row) const;

    int SelectedRow() const;
    bool SelectRow(int row);

    // The user taps the check box of a row.
    void ToggleRowCheck(int row);

    void SetRowChangeHandler(std::function<void(int row)> handler) {
        onRowChange_ = std::move(handler);
    }

private:
    bool sorted_;
    bool checkBoxes_;
    std::function<void(int)> onRowChange_;
};

} // namespace kvx
