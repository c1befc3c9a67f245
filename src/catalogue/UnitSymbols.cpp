#include "catalogue/UnitSymbols.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kvx {

namespace {

// The next TAB-separated column of the line, or nothing when the line is used up.
std::optional<std::string_view> NextColumn(std::string_view& line, bool& done) {
    if (done)
        return std::nullopt;
    const size_t tab = line.find('\t');
    const std::string_view column = line.substr(0, tab);
    if (tab == std::string_view::npos)
        done = true;
    else
        line.remove_prefix(tab + 1);
    return column;
}

std::optional<int> ParsePosition(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

bool IsUsableSymbol(std::u16string_view symbol) {
    if (symbol.empty() || symbol.size() > kMaxUnitSymbolLength)
        return false;
    for (const char16_t c : symbol) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Applies one line; a line that does not fit the catalogue changes nothing.
bool ApplyLine(UnitCatalogue& catalogue, std::string_view line) {
    if (line.size() > kMaxUnitSymbolsLineBytes)
        return false;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return false;
    if (!FromUtf8Strictly(line))
        return false;

    bool done = false;
    const auto code = NextColumn(line, done);
    const auto positionText = NextColumn(line, done);
    const auto fromBase = NextColumn(line, done);
    if (!code || !positionText || !fromBase || done)
        return false;
    const auto index = FindRubricIndex(FromUtf8(*code));
    const auto position = ParsePosition(*positionText);
    if (!index || !position)
        return false;
    Rubric& rubric = catalogue[*index];
    if (*position >= rubric.UnitCount() ||
        rubric.UnitAt(*position).FromBase() != FromUtf8(*fromBase))
        return false;

    std::vector<std::u16string> symbols;
    while (const auto column = NextColumn(line, done)) {
        std::u16string symbol = FromUtf8(*column);
        // A symbol that another unit of the rubric already has would make a lookup
        // depend on the order of the lines.
        if (!IsUsableSymbol(symbol) || rubric.FindSymbol(symbol).has_value())
            continue;
        bool repeated = false;
        for (const std::u16string& earlier : symbols)
            repeated = repeated || earlier == symbol;
        if (!repeated)
            symbols.push_back(std::move(symbol));
    }
    if (symbols.empty())
        return false;
    if (rubric.symbols.size() <= static_cast<size_t>(*position))
        rubric.symbols.resize(static_cast<size_t>(*position) + 1);
    auto& target = rubric.symbols[static_cast<size_t>(*position)];
    if (!target.empty())
        return false;
    target = std::move(symbols);
    return true;
}

} // namespace

int LoadUnitSymbols(UnitCatalogue& catalogue, std::string_view content) {
    if (content.size() > kMaxUnitSymbolsFileBytes)
        return 0;
    int applied = 0;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        applied += ApplyLine(catalogue, content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    }
    return applied;
}

int LoadUnitSymbolsFile(UnitCatalogue& catalogue, const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxUnitSymbolsFileBytes)
        return 0;
    // One byte more than the size seen tells a file that grew since from one that did not.
    std::string content(static_cast<size_t>(size) + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(in.gcount()));
    if (content.size() > size)
        return 0;
    return LoadUnitSymbols(catalogue, content);
}

} // namespace kvx
