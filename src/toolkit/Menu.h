#pragma once

// A menu as the dialogs see it: items by position, each a command, a separator or
// a popup with its own items. The menu bar of a dialog is a Menu whose items are
// the bar's buttons; the screen draws it and its popups.

#include "platform/ModuleResources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class Menu;

struct MenuItem {
    uint16_t command = 0; // 0 for separators and popups
    std::u16string text;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool radio = false;       // the check shows as a radio mark
    bool columnBreak = false; // the item starts a new column of its popup
    std::unique_ptr<Menu> popup;
};

// Flags of AppendItem.
enum MenuAppendFlags : uint32_t {
    MenuAppendNone = 0,
    MenuAppendGrayed = 1u << 0,
    MenuAppendBreak = 1u << 1,
};

class Menu {
public:
    // Builds the menu from a resource's flat item list. Items after a missing
    // terminating flag are read up to the end of the list; nothing is read beyond it.
    static std::unique_ptr<Menu> FromResource(const KvxMenuResource& resource);

    int ItemCount() const { return static_cast<int>(items_.size()); }
    // Null for a position outside the menu.
    const MenuItem* ItemAt(int position) const;
    MenuItem* ItemAt(int position);
    // The command of the item at a position: -1 for a popup or a position outside
    // the menu, 0 for a separator.
    int CommandAt(int position) const;
    Menu* PopupAt(int position) const;

    // Searches this menu, then its popups, for the first item with the command.
    MenuItem* FindCommand(uint16_t command);

    bool DeleteAt(int position);
    bool DeleteCommand(uint16_t command);
    void AppendItem(std::u16string_view text, uint16_t command, uint32_t flags = MenuAppendNone);
    void AppendSeparator();
    void AppendPopup(std::u16string_view text, std::unique_ptr<Menu> popup);

    bool EnableCommand(uint16_t command, bool enabled);
    bool CheckCommand(uint16_t command, bool checked);
    // Puts the radio mark on `command` and clears the marks of the other commands
    // from first to last; false when `command` is not in this menu.
    bool CheckRadio(uint16_t first, uint16_t last, uint16_t command);

private:
    std::vector<MenuItem> items_;
};

} // namespace kvx
