#pragma once

// The plain-text sources of a language module, read into the tables that the
// module exports. Every fault in a source is reported with its file and line so
// that a broken translation stops the build instead of shipping a gap.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace langgen {

struct SourceError {
    std::string message; // "<file>:<line>: <what>"
};

// Texts by id, from lines "<id><TAB><text>"; '#' lines and blank lines are
// comments; the text knows the escapes \n, \t and \\.
using TextTable = std::map<uint16_t, std::u16string>;

struct MenuItem {
    enum class Kind { Item, Popup, Separator };
    Kind kind = Kind::Item;
    uint16_t id = 0;
    std::u16string text;
    bool grayed = false;
    bool columnBreak = false;
    std::vector<MenuItem> children; // popups only
};

struct Menu {
    uint16_t id = 0;
    std::vector<MenuItem> items;
};

using MenuTable = std::map<uint16_t, Menu>;

// Both readers return nothing and fill error on the first fault.
std::optional<TextTable> ReadTexts(const std::filesystem::path& file, SourceError& error);
std::optional<MenuTable> ReadMenus(const std::filesystem::path& file, SourceError& error);

std::optional<std::u16string> Unescape(std::u16string_view text);

} // namespace langgen
