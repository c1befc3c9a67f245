#include "toolkit/Menu.h"

namespace kvx {

namespace {

// Reads the items of one level, starting at `next`, up to the item marked last.
void ReadLevel(const KvxMenuResource& resource, uint32_t& next, Menu& menu) {
    while (next < resource.itemCount) {
        const KvxMenuItemResource& source = resource.items[next++];
        const std::u16string_view text = source.text ? source.text : u"";
        if (source.flags & KvxMenuPopup) {
            auto popup = std::make_unique<Menu>();
            ReadLevel(resource, next, *popup);
            menu.AppendPopup(text, std::move(popup));
        } else if (source.flags & KvxMenuSeparator) {
            menu.AppendSeparator();
        } else {
            menu.AppendItem(text, source.id,
                            (source.flags & KvxMenuGrayed) ? MenuAppendGrayed : MenuAppendNone);
        }
        // A popup or a separator may start a column as well as a command.
        if (source.flags & KvxMenuBreak)
            menu.ItemAt(menu.ItemCount() - 1)->columnBreak = true;
        if (source.flags & KvxMenuLast)
            return;
    }
}

MenuItem* FindIn(std::vector<MenuItem>& items, uint16_t command) {
    for (MenuItem& item : items)
        if (!item.popup && !item.separator && item.command == command)
            return &item;
    return nullptr;
}

} // namespace

std::unique_ptr<Menu> Menu::FromResource(const KvxMenuResource& resource) {
    auto menu = std::make_unique<Menu>();
    if (!resource.items)
        return menu;
    uint32_t next = 0;
    ReadLevel(resource, next, *menu);
    return menu;
}

const MenuItem* Menu::ItemAt(int position) const {
    if (position < 0 || position >= ItemCount())
        return nullptr;
    return &items_[static_cast<size_t>(position)];
}

int Menu::CommandAt(int position) const {
    const MenuItem* item = ItemAt(position);
    if (!item || item->popup)
        return -1;
    return item->command;
}

MenuItem* Menu::ItemAt(int position) {
    if (position < 0 || position >= ItemCount())
        return nullptr;
    return &items_[static_cast<size_t>(position)];
}

Menu* Menu::PopupAt(int position) const {
    const MenuItem* item = ItemAt(position);
    return item ? item->popup.get() : nullptr;
}

MenuItem* Menu::FindCommand(uint16_t command) {
    if (MenuItem* item = FindIn(items_, command))
        return item;
    for (MenuItem& item : items_)
        if (item.popup)
            if (MenuItem* found = item.popup->FindCommand(command))
                return found;
    return nullptr;
}

bool Menu::DeleteAt(int position) {
    if (position < 0 || position >= ItemCount())
        return false;
    items_.erase(items_.begin() + position);
    return true;
}

bool Menu::DeleteCommand(uint16_t command) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (!it->popup && !it->separator && it->command == command) {
            items_.erase(it);
            return true;
        }
    }
    for (MenuItem& item : items_)
        if (item.popup && item.popup->DeleteCommand(command))
            return true;
    return false;
}

void Menu::AppendItem(std::u16string_view text, uint16_t command, uint32_t flags) {
    MenuItem item;
    item.command = command;
    item.text = text;
    item.grayed = (flags & MenuAppendGrayed) != 0;
    item.columnBreak = (flags & MenuAppendBreak) != 0;
    items_.push_back(std::move(item));
}

void Menu::AppendSeparator() {
    MenuItem item;
    item.separator = true;
    items_.push_back(std::move(item));
}

void Menu::AppendPopup(std::u16string_view text, std::unique_ptr<Menu> popup) {
    MenuItem item;
    item.text = text;
    item.popup = popup ? std::move(popup) : std::make_unique<Menu>();
    items_.push_back(std::move(item));
}

bool Menu::EnableCommand(uint16_t command, bool enabled) {
    MenuItem* item = FindCommand(command);
    if (!item)
        return false;
    item->grayed = !enabled;
    return true;
}

bool Menu::CheckCommand(uint16_t command, bool checked) {
    MenuItem* item = FindCommand(command);
    if (!item)
        return false;
    item->checked = checked;
    item->radio = false;
    return true;
}

bool Menu::CheckRadio(uint16_t first, uint16_t last, uint16_t command) {
    MenuItem* target = FindCommand(command);
    if (!target)
        return false;
    for (uint32_t id = first; id <= last; ++id) {
        if (MenuItem* item = FindCommand(static_cast<uint16_t>(id))) {
            item->checked = false;
            item->radio = false;
        }
    }
    target->checked = true;
    target->radio = true;
    return true;
}

} // namespace kvx
