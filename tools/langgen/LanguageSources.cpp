#include "LanguageSources.h"

#include "platform/Text.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace langgen {

namespace {

struct Line {
    size_t number = 0;
    std::string text; // without its line end
};

std::optional<std::vector<Line>> ReadLines(const std::filesystem::path& file, SourceError& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error.message = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (lines.empty() && text.starts_with("\xEF\xBB\xBF"))
            text.erase(0, 3);
        lines.push_back({lines.size() + 1, text});
    }
    return lines;
}

void Fail(SourceError& error, const std::filesystem::path& file, size_t line,
          const std::string& what) {
    error.message = file.string() + ":" + std::to_string(line) + ": " + what;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<uint16_t> ParseId(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// A menu line split into its indentation, keyword and the rest.
struct MenuLine {
    size_t indent = 0;
    std::string keyword;
    std::string rest;
};

MenuLine SplitMenuLine(std::string_view text) {
    MenuLine line;
    line.indent = text.find_first_not_of(" \t");
    std::string_view body = text.substr(line.indent);
    const size_t end = body.find_first_of(" \t");
    line.keyword = std::string(body.substr(0, end));
    if (end != std::string_view::npos)
        line.rest = std::string(Trim(body.substr(end)));
    return line;
}

// Reads the optional trailing "[flag flag]" of an item or popup.
bool SplitFlags(std::string& rest, MenuItem& item, std::string& fault) {
    if (rest.empty() || rest.back() != ']')
        return true;
    const size_t open = rest.rfind('[');
    if (open == std::string::npos) {
        fault = "']' without '['";
        return false;
    }
    std::istringstream words(rest.substr(open + 1, rest.size() - open - 2));
    for (std::string word; words >> word;) {
        if (word == "grayed") {
            item.grayed = true;
        } else if (word == "break") {
            item.columnBreak = true;
        } else {
            fault = "unknown flag \"" + word + "\" (grayed, break)";
            return false;
        }
    }
    rest = std::string(Trim(std::string_view(rest).substr(0, open)));
    return true;
}

std::optional<std::u16string> DecodeText(std::string_view text, std::string& fault) {
    const auto decoded = kvx::FromUtf8Strictly(text);
    if (!decoded) {
        fault = "invalid UTF-8";
        return std::nullopt;
    }
    auto unescaped = Unescape(*decoded);
    if (!unescaped)
        fault = "unknown escape (\\n, \\t and \\\\ are known)";
    return unescaped;
}

} // namespace

std::optional<std::u16string> Unescape(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case u'n':
            out.push_back(u'\n');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        case u'\\':
            out.push_back(u'\\');
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<TextTable> ReadTexts(const std::filesystem::path& file, SourceError& error) {
    const auto lines = ReadLines(file, error);
    if (!lines)
        return std::nullopt;
    TextTable texts;
    for (const Line& line : *lines) {
        if (IsBlank(line.text) || line.text.starts_with('#'))
            continue;
        const size_t tab = line.text.find('\t');
        if (tab == std::string::npos) {
            Fail(error, file, line.number, "expected \"<id><TAB><text>\"");
            return std::nullopt;
        }
        const auto id = ParseId(line.text.substr(0, tab));
        if (!id) {
            Fail(error, file, line.number, "the id must be a number from 0 to 65535");
            return std::nullopt;
        }
        std::string fault;
        auto text = DecodeText(std::string_view(line.text).substr(tab + 1), fault);
        if (!text) {
            Fail(error, file, line.number, fault);
            return std::nullopt;
        }
        if (!texts.emplace(*id, std::move(*text)).second) {
            Fail(error, file, line.number, "text " + std::to_string(*id) + " is given twice");
            return std::nullopt;
        }
    }
    return texts;
}

std::optional<MenuTable> ReadMenus(const std::filesystem::path& file, SourceError& error) {
    const auto lines = ReadLines(file, error);
    if (!lines)
        return std::nullopt;

    // The open levels: the items of the current menu, then those of each open
    // popup, with the indentation their items use (0 until the first item).
    struct Level {
        std::vector<MenuItem>* items;
        size_t indent;
        size_t ownerIndent;
        size_t ownerLine;
    };
    MenuTable menus;
    std::vector<Level> levels;
    const auto closeLevels = [&](size_t downTo) -> bool {
        while (levels.size() > downTo) {
            if (levels.back().items->empty()) {
                Fail(error, file, levels.back().ownerLine, "a menu or popup without items");
                return false;
            }
            levels.pop_back();
        }
        return true;
    };

    for (const Line& line : *lines) {
        if (IsBlank(line.text) || Trim(line.text).starts_with('#'))
            continue;
        MenuLine parts = SplitMenuLine(line.text);
        if (parts.keyword == "menu") {
            if (parts.indent != 0) {
                Fail(error, file, line.number, "\"menu\" starts at the beginning of its line");
                return std::nullopt;
            }
            if (!closeLevels(0))
                return std::nullopt;
            const auto id = ParseId(parts.rest);
            if (!id) {
                Fail(error, file, line.number, "expected \"menu <id>\"");
                return std::nullopt;
            }
            auto [entry, added] = menus.try_emplace(*id);
            if (!added) {
                Fail(error, file, line.number, "menu " + parts.rest + " is given twice");
                return std::nullopt;
            }
            entry->second.id = *id;
            levels.push_back({&entry->second.items, 0, 0, line.number});
            continue;
        }
        if (levels.empty() || parts.indent == 0) {
            Fail(error, file, line.number, "an item outside \"menu <id>\" or not indented");
            return std::nullopt;
        }
        // Find the level this line belongs to by its indentation.
        // A line at or left of a popup's own indentation is not one of its items.
        while (levels.size() > 1 && parts.indent <= levels.back().ownerIndent) {
            if (!closeLevels(levels.size() - 1))
                return std::nullopt;
        }
        Level& level = levels.back();
        if (level.indent == 0) {
            level.indent = parts.indent;
        } else if (parts.indent != level.indent) {
            Fail(error, file, line.number, "the indentation matches no open level");
            return std::nullopt;
        }

        MenuItem item;
        std::string fault;
        if (parts.keyword == "separator") {
            item.kind = MenuItem::Kind::Separator;
            if (!parts.rest.empty()) {
                Fail(error, file, line.number, "a separator has no text");
                return std::nullopt;
            }
        } else if (parts.keyword == "item" || parts.keyword == "popup") {
            if (!SplitFlags(parts.rest, item, fault)) {
                Fail(error, file, line.number, fault);
                return std::nullopt;
            }
            std::string_view text = parts.rest;
            if (parts.keyword == "item") {
                const size_t end = text.find_first_of(" \t");
                const auto id = ParseId(text.substr(0, end));
                if (!id || end == std::string_view::npos) {
                    Fail(error, file, line.number, "expected \"item <id> <text>\"");
                    return std::nullopt;
                }
                item.id = *id;
                text = Trim(text.substr(end));
            } else {
                item.kind = MenuItem::Kind::Popup;
            }
            if (text.empty()) {
                Fail(error, file, line.number, "an item or popup needs a text");
                return std::nullopt;
            }
            auto decoded = DecodeText(text, fault);
            if (!decoded) {
                Fail(error, file, line.number, fault);
                return std::nullopt;
            }
            item.text = std::move(*decoded);
        } else {
            Fail(error, file, line.number,
                 "unknown keyword \"" + parts.keyword + "\" (menu, popup, item, separator)");
            return std::nullopt;
        }
        level.items->push_back(std::move(item));
        if (level.items->back().kind == MenuItem::Kind::Popup)
            levels.push_back({&level.items->back().children, 0, parts.indent, line.number});
    }
    if (!closeLevels(0))
        return std::nullopt;
    return menus;
}

} // namespace langgen
