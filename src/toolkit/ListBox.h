#pragma once

// A list box: one column of entries with a text and an item datum, a single
// selection, in alphabetical order when sorted. Only the user's picks report a
// selection change.

#include "toolkit/TypeAhead.h"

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
    // A text the entry also answers to when the user types into the list: a
    // currency's name behind its code.
    bool SetEntrySearchKey(int position, std::u16string_view key);
    void SetSelectionHandler(std::function<void()> handler) { onPick_ = std::move(handler); }

protected:
    // Typing picks the entry whose text, bracketed text or search key begins
    // with what was typed.
    void keyboardSearch(const QString& search) override;

private:
    bool sorted_;
    bool notifies_;
    bool selecting_ = false;
    std::function<void()> onPick_;
    TypeAhead typeAhead_;
};

} // namespace kvx
