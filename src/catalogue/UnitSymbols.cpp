#include "catalogue/UnitSymbols.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace kvx {

namespace {

// The next TAB-separated column of the line, or nothing when the line is used up.
inline std::optional<std::string_view> NextColumn(std::string_view& line, bool& done) {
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

// A rubric code is three ASCII letters, compared as FindRubricIndex compares them;
// a byte beyond ASCII matches none.
std::optional<int> RubricOfCode(std::string_view code) {
    if (code.size() != 3)
        return std::nullopt;
    const auto upper = [](char ch) {
        return static_cast<char16_t>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    };
    const char16_t wanted[3] = {upper(code[0]), upper(code[1]), upper(code[2])};
    for (int index = 0; index < kRubricCount; ++index) {
        const std::u16string_view candidate = RubricCode[index];
        if (candidate[0] == wanted[0] && candidate[1] == wanted[1] && candidate[2] == wanted[2])
            return index;
    }
    return std::nullopt;
}

// Which symbols the rubrics may have so far, for the uniqueness of a new one:
// every kvx start reads the whole file, and a scan of the rubric for every symbol
// cost more than the rest of the reading. A bit per hash of rubric and symbol says
// "certainly not" for nearly every new symbol; only a set bit asks the rubric
// itself. The bits live on the stack: the heap pages a start touches cost it as
// much as its instructions.
class SymbolsSeen {
public:
    explicit SymbolsSeen(const UnitCatalogue& catalogue) {
        for (int index = 0; index < kRubricCount; ++index) {
            const Rubric& rubric = catalogue[index];
            const size_t units = std::min(rubric.symbols.size(), rubric.units.size());
            for (size_t position = 0; position < units; ++position) {
                for (const std::u16string& symbol : rubric.symbols[position])
                    Mark(index, symbol);
            }
        }
    }

    bool Contains(const Rubric& rubric, int index, std::u16string_view symbol) const {
        return bits_.test(Bit(index, symbol)) && rubric.FindSymbol(symbol).has_value();
    }

    void Mark(int index, std::u16string_view symbol) { bits_.set(Bit(index, symbol)); }

private:
    static constexpr size_t kBits = size_t{1} << 14;

    static size_t Bit(int index, std::u16string_view symbol) {
        uint32_t hash = 2166136261u ^ static_cast<uint32_t>(index);
        for (const char16_t c : symbol)
            hash = (hash ^ c) * 16777619u;
        return (hash ^ (hash >> 16)) & (kBits - 1);
    }

    std::bitset<kBits> bits_;
};

// Applies one line; a line that does not fit the catalogue changes nothing.
bool ApplyLine(UnitCatalogue& catalogue, SymbolsSeen& seen, std::string_view line) {
    if (line.size() > kMaxUnitSymbolsLineBytes)
        return false;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return false;

    bool done = false;
    const auto code = NextColumn(line, done);
    const auto positionText = NextColumn(line, done);
    const auto fromBase = NextColumn(line, done);
    if (!code || !positionText || !fromBase || done)
        return false;
    const auto index = RubricOfCode(*code);
    const auto position = ParsePosition(*positionText);
    if (!index || !position)
        return false;
    Rubric& rubric = catalogue[*index];
    // The cheap checks first: a catalogue built with a few rubrics skips the
    // lines of all the others here.
    if (*position >= rubric.UnitCount())
        return false;
    // A broken sequence anywhere spoils the whole line, not just its column.
    if (!IsStrictUtf8(*fromBase) || !IsStrictUtf8(line) ||
        !EqualsUtf8(*fromBase, rubric.UnitAt(*position).FromBase()))
        return false;
    if (static_cast<size_t>(*position) < rubric.symbols.size() &&
        !rubric.symbols[static_cast<size_t>(*position)].empty())
        return false;

    std::vector<std::u16string> symbols;
    symbols.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
    while (const auto column = NextColumn(line, done)) {
        std::u16string symbol = FromUtf8(*column);
        // A symbol that another unit of the rubric already has would make a lookup
        // depend on the order of the lines.
        if (!IsUsableSymbol(symbol) || seen.Contains(rubric, *index, symbol))
            continue;
        bool repeated = false;
        for (const std::u16string& earlier : symbols)
            repeated = repeated || earlier == symbol;
        if (!repeated)
            symbols.push_back(std::move(symbol));
    }
    if (symbols.empty())
        return false;
    if (rubric.symbols.size() <= static_cast<size_t>(*position)) {
        // Lines come in the units' order: one allocation per rubric, not a regrowth.
        rubric.symbols.reserve(rubric.units.size());
        rubric.symbols.resize(static_cast<size_t>(*position) + 1);
    }
    auto& target = rubric.symbols[static_cast<size_t>(*position)];
    target = std::move(symbols);
    for (const std::u16string& symbol : target)
        seen.Mark(*index, symbol);
    return true;
}

} // namespace

int LoadUnitSymbols(UnitCatalogue& catalogue, std::string_view content) {
    if (content.size() > kMaxUnitSymbolsFileBytes)
        return 0;
    SymbolsSeen seen(catalogue);
    int applied = 0;
    std::string_view lastCode;
    std::optional<int> lastIndex;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        const std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        // The lines of a rubric come together, and a rubric built without units
        // (kvx builds only the rubrics a request needs) takes none of them.
        const std::string_view code = line.substr(0, line.find('\t'));
        if (code.size() != lastCode.size() || code.size() != 3 || code[0] != lastCode[0] ||
            code[1] != lastCode[1] || code[2] != lastCode[2]) {
            lastCode = code;
            lastIndex = RubricOfCode(code);
        }
        if (lastIndex && catalogue[*lastIndex].UnitCount() == 0)
            continue;
        applied += ApplyLine(catalogue, seen, line);
    }
    return applied;
}

std::vector<RubricSet> RubricsWithSymbols(std::string_view content,
                                          std::span<const std::string_view> symbols) {
    std::vector<RubricSet> found(symbols.size());
    if (content.size() > kMaxUnitSymbolsFileBytes)
        return found;
    // Each symbol is searched for as a column of its own, the fourth or a later
    // one of its line: a few hits in the whole file instead of a look at every
    // column of every line.
    const auto endsColumn = [&](size_t at) {
        return at == content.size() || content[at] == '\t' || content[at] == '\n' ||
               (content[at] == '\r' && (at + 1 == content.size() || content[at + 1] == '\n'));
    };
    for (size_t i = 0; i < symbols.size(); ++i) {
        const std::string_view symbol = symbols[i];
        if (symbol.empty() || symbol.find_first_of("\t\n") != std::string_view::npos)
            continue;
        for (size_t at = content.find(symbol); at != std::string_view::npos;
             at = content.find(symbol, at + 1)) {
            if (at == 0 || content[at - 1] != '\t' || !endsColumn(at + symbol.size()))
                continue;
            const size_t lineFeed = content.rfind('\n', at);
            const size_t lineStart = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
            const std::string_view before = content.substr(lineStart, at - lineStart);
            if (std::count(before.begin(), before.end(), '\t') < 3)
                continue;
            if (const auto index = RubricOfCode(before.substr(0, before.find('\t'))))
                found[i].set(static_cast<size_t>(*index));
        }
    }
    return found;
}

std::string ReadUnitSymbolsFile(const std::filesystem::path& file) {
    // Plain C I/O: every kvx start reads the file, and a file stream costs more
    // to set up than reading it.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                          &std::fclose);
    struct stat status {};
    if (!in || ::fstat(::fileno(in.get()), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uintmax_t>(status.st_size) > kMaxUnitSymbolsFileBytes)
        return {};
    const size_t size = static_cast<size_t>(status.st_size);
    // One byte more than the size seen tells a file that grew since from one that did not.
    std::string content(size + 1, '\0');
    content.resize(std::fread(content.data(), 1, content.size(), in.get()));
    if (content.size() > size)
        return {};
    return content;
}

int LoadUnitSymbolsFile(UnitCatalogue& catalogue, const std::filesystem::path& file) {
    const std::string content = ReadUnitSymbolsFile(file);
    return content.empty() ? 0 : LoadUnitSymbols(catalogue, content);
}

} // namespace kvx
