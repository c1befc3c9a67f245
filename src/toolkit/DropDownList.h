#pragma once

// A drop-down list: entries with a text and an item datum, kept in alphabetical
// order when sorted. Selecting from the program never counts as the user's choice;
// only a pick by the user reports a selection change.

#include "toolkit/TypeAhead.h"

#include <QComboBox>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

// Where an open list goes, all in the same coordinates: below its field when all
// its rows fit there, else above when they fit there, else on the side with more
// room, cut to the whole rows that fit; never outside `bounds`, and as wide as
// `width` allows there, from the field's left edge when it can.
QRect PlaceOpenList(const QRect& field, const QRect& bounds, int width, int rows, int rowHeight,
                    int frame);

class DropDownList : public QComboBox {
public:
    DropDownList(bool sorted, QWidget* parent);

    bool IsSorted() const { return sorted_; }

    // The new entry's position, or kListError when the list is full.
    int AddEntry(std::u16string_view text);
    int InsertEntry(int position, std::u16string_view text);
    bool DeleteEntry(int position);
    void RemoveAllEntries();
    int EntryCount() const { return count(); }
    // Empty for a position outside the list.
    std::u16string EntryText(int position) const;

    bool SetEntryData(int position, intptr_t value);
    // kListError for a position outside the list.
    intptr_t EntryData(int position) const;

    int SelectedIndex() const { return currentIndex(); }
    // -1 clears the selection; false for a position outside the list.
    bool SelectIndex(int position);
    // Selects the first entry whose text begins with `prefix`, without regard to
    // case, and returns its position; kListError and the selection unchanged when
    // no entry does.
    int SelectFirstStartingWith(std::u16string_view prefix);

    // The user picks an entry, as a tap in the open list does.
    void PickEntry(int position);

    void SetSelectionHandler(std::function<void()> handler) { onPick_ = std::move(handler); }

    // The closed box takes its height from the font; the open list may take the
    // rest of the height the template gave the control.
    void SetOpenListHeight(int pixels);

    // Opens the list inside the area the window gives its dialogs, with the
    // selected entry in sight.
    void showPopup() override;

protected:
    // Typing, into the closed box or the open list, goes to the entry whose text
    // or bracketed symbol begins with what was typed ("Bangl", "BDT").
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FindTyped(const QString& keys, int current);

    // The area the open list may cover, in global coordinates.
    QRect OpenListBounds() const;

    bool sorted_;
    std::function<void()> onPick_;
    TypeAhead typeAhead_;
    bool filteringOpenList_ = false;
};

} // namespace kvx
