#pragma once

// A list box: one column of entries with a text and an item datum, a single
// selection, in alphabetical order when sorted. Only the user's picks report a
// selection change.

#include <QListWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class ListBox : public QListWidget {
public:
    ListBox(uint32_t style, QWidget* parent);

    int AddEntry(std::u16string_view text);
    int InsertEntry(int position, std::u16string_view text);
    bool DeleteEntry(int position);
    void RemoveAllEntries();
    int EntryCount() const { return count(); }
    std::u16string EntryText(int position) const;
    bool SetEntryData(int position, intptr_t value);
    intptr_t EntryData(int position) const;

    int SelectedIndex() const;
    bool SelectIndex(int position);
    int TopIndex() const;

    void PickEntry(int position);
    void SetSelectionHandler(std::function<void()> handler) { onPick_ = std::move(handler); }

private:
    bool sorted_;
    bool notifies_;
    bool selecting_ = false;
    std::function<void()> onPick_;
};

} // namespace kvx
