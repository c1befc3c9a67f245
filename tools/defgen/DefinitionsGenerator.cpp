#include "DefinitionsGenerator.h"

#include "platform/ProgramInfo.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace kvx::defgen {

namespace {

constexpr std::array<std::string_view, 23> kRubricCodes = {
    "CNY", "LEN", "ARE", "VOL", "MAS", "SPD", "TMP", "PSN", "TME", "ANG", "NRJ", "PWR",
    "RAD", "FCE", "RSD", "CPR", "VSY", "LUX", "MAG", "TQE", "DEB", "CON", "CUS",
};

struct Line {
    int number = 0;
    std::string_view text;
};

// The lines that carry data: comments ('#' first) and blank lines are left out,
// a CR before the LF is dropped.
std::vector<Line> DataLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        lines.push_back({number, line});
    }
    return lines;
}

std::vector<std::string_view> SplitColumns(std::string_view line) {
    std::vector<std::string_view> columns;
    while (true) {
        const size_t tab = line.find('\t');
        columns.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return columns;
        line.remove_prefix(tab + 1);
    }
}

// Reports why a field cannot go into a definitions line, or nothing when it can.
std::optional<std::string> CheckField(std::string_view what, const std::u16string& field,
                                      size_t maxLength, bool required) {
    if (required && field.empty())
        return std::string(what) + " is empty";
    if (field.size() > maxLength) {
        return std::string(what) + " is " + std::to_string(field.size()) +
               " UTF-16 units long, more than " + std::to_string(maxLength);
    }
    if (field.find_first_of(u";\r\n") != std::u16string::npos)
        return std::string(what) + " contains ';', CR or LF, which separate fields";
    if (!field.empty() && (field.front() == u' ' || field.back() == u' '))
        return std::string(what) + " begins or ends with a blank";
    return std::nullopt;
}

struct FormulaRow {
    int line = 0;
    std::string rubric;
    std::string key;
    std::u16string fromBase;
    std::u16string toBase;
    std::u16string extra;
};

struct NameRow {
    int line = 0;
    std::u16string name;
};

class Collector {
public:
    explicit Collector(std::vector<std::string>& errors) : errors_(errors) {}
    void Report(const SourceText& source, int line, std::string_view message) {
        errors_.push_back(source.name + ":" + std::to_string(line) + ": " + std::string(message));
    }

private:
    std::vector<std::string>& errors_;
};

std::vector<FormulaRow> ReadFormulas(const SourceText& source, Collector& errors) {
    std::vector<FormulaRow> rows;
    std::set<std::string> keys;
    for (const Line& line : DataLines(source.text)) {
        const auto columns = SplitColumns(line.text);
        if (columns.size() < 4 || columns.size() > 5) {
            errors.Report(source, line.number,
                          "expected rubric, key, fromBase, toBase and an optional extra, "
                          "separated by TAB");
            continue;
        }
        FormulaRow row;
        row.line = line.number;
        row.rubric = std::string(columns[0]);
        row.key = std::string(columns[1]);
        bool valid = true;
        auto field = [&](std::string_view what, std::string_view text, size_t limit, bool required,
                         std::u16string& target) {
            const auto decoded = kvx::FromUtf8Strictly(text);
            if (!decoded) {
                errors.Report(source, line.number, std::string(what) + " is not valid UTF-8");
                valid = false;
                return;
            }
            if (const auto problem = CheckField(what, *decoded, limit, required)) {
                errors.Report(source, line.number, *problem);
                valid = false;
                return;
            }
            target = *decoded;
        };
        field("fromBase", columns[2], kMaxFormulaLength, true, row.fromBase);
        field("toBase", columns[3], kMaxFormulaLength, true, row.toBase);
        if (columns.size() == 5)
            field("extra", columns[4], kMaxExtraLength, false, row.extra);
        bool knownRubric = false;
        for (const auto code : kRubricCodes)
            knownRubric = knownRubric || code == row.rubric;
        if (!knownRubric) {
            errors.Report(source, line.number, "unknown rubric code \"" + row.rubric + "\"");
            valid = false;
        }
        if (row.key.empty() || row.key.find_first_of(" ;") != std::string::npos) {
            errors.Report(source, line.number, "the key must be a word without blanks or ';'");
            valid = false;
        } else if (!keys.insert(row.key).second) {
            errors.Report(source, line.number, "the key \"" + row.key + "\" is used twice");
            valid = false;
        }
        if (valid)
            rows.push_back(std::move(row));
    }
    return rows;
}

std::map<std::string, NameRow> ReadNames(const SourceText& source, Collector& errors) {
    std::map<std::string, NameRow> names;
    for (const Line& line : DataLines(source.text)) {
        const auto columns = SplitColumns(line.text);
        if (columns.size() != 2) {
            errors.Report(source, line.number, "expected a key and a name separated by one TAB");
            continue;
        }
        const std::string key(columns[0]);
        const auto name = kvx::FromUtf8Strictly(columns[1]);
        if (!name) {
            errors.Report(source, line.number, "the name is not valid UTF-8");
            continue;
        }
        if (const auto problem = CheckField("the name", *name, kMaxNameLength, true)) {
            errors.Report(source, line.number, *problem);
            continue;
        }
        if (!names.emplace(key, NameRow{line.number, *name}).second)
            errors.Report(source, line.number, "the key \"" + key + "\" is named twice");
    }
    return names;
}

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

GeneratedDefinitions GenerateDefinitions(const SourceText& formulas, const SourceText& names) {
    GeneratedDefinitions result;
    Collector errors(result.errors);
    const auto rows = ReadFormulas(formulas, errors);
    auto nameOf = ReadNames(names, errors);

    std::set<std::string> formulaKeys;
    for (const auto& row : rows)
        formulaKeys.insert(row.key);
    for (const auto& [key, name] : nameOf) {
        if (!formulaKeys.count(key))
            errors.Report(names, name.line, "the key \"" + key + "\" is not in the formulas table");
    }

    // Folded name -> line of the names table, per rubric.
    std::map<std::string, std::map<std::u16string, int>> seen;
    result.text = u"* " + std::u16string(kProgramName) +
                  u" units, generated from the formulas and names tables.\n";
    for (const auto& row : rows) {
        const auto found = nameOf.find(row.key);
        if (found == nameOf.end()) {
            errors.Report(formulas, row.line,
                          "the key \"" + row.key + "\" has no name in " + names.name);
            continue;
        }
        const NameRow& name = found->second;
        const auto [earlier, inserted] =
            seen[row.rubric].emplace(FoldUnicodeCase(name.name), name.line);
        if (!inserted) {
            errors.Report(names, name.line,
                          "the name is already used in rubric " + row.rubric + " at line " +
                              std::to_string(earlier->second) + " (letter case is ignored)");
            continue;
        }
        std::u16string line =
            Ascii(row.rubric) + u';' + name.name + u';' + row.fromBase + u';' + row.toBase;
        if (!row.extra.empty())
            line += u';' + row.extra;
        line += u'\n';
        if (line.size() > kMaxLineLength) {
            errors.Report(formulas, row.line,
                          "the definitions line of \"" + row.key + "\" is " +
                              std::to_string(line.size()) + " UTF-16 units long, more than " +
                              std::to_string(kMaxLineLength));
            continue;
        }
        result.text += line;
    }
    if (!result.Succeeded())
        result.text.clear();
    return result;
}

GeneratedSymbols GenerateSymbols(const SourceText& formulas, const SourceText& symbols) {
    GeneratedSymbols result;
    Collector errors(result.errors);
    const auto rows = ReadFormulas(formulas, errors);

    struct SymbolRow {
        int line = 0;
        std::vector<std::string> symbols;
    };
    std::map<std::string, SymbolRow> symbolsOf;
    std::set<std::string> formulaKeys;
    for (const auto& row : rows)
        formulaKeys.insert(row.key);
    for (const Line& line : DataLines(symbols.text)) {
        const auto columns = SplitColumns(line.text);
        const std::string key(columns[0]);
        if (columns.size() < 2) {
            errors.Report(symbols, line.number, "expected a key and its symbols separated by TAB");
            continue;
        }
        if (!formulaKeys.count(key)) {
            errors.Report(symbols, line.number,
                          "the key \"" + key + "\" is not in the formulas table");
            continue;
        }
        SymbolRow row{line.number, {}};
        if (columns[1] == "none") {
            // A unit goes without a symbol only for a stated reason.
            const bool reasoned =
                columns.size() == 3 && columns[2].find_first_not_of(' ') != std::string_view::npos;
            if (!reasoned)
                errors.Report(symbols, line.number, "\"none\" needs one reason after a TAB");
        } else {
            for (size_t i = 1; i < columns.size(); ++i) {
                const auto symbol = kvx::FromUtf8Strictly(columns[i]);
                std::string problem;
                if (!symbol)
                    problem = "is not valid UTF-8";
                else if (symbol->empty() || symbol->size() > kMaxSymbolLength)
                    problem = "is empty or longer than " + std::to_string(kMaxSymbolLength) +
                              " UTF-16 units";
                else if (symbol->front() == u' ' || symbol->back() == u' ')
                    problem = "begins or ends with a blank";
                else if (std::any_of(symbol->begin(), symbol->end(),
                                     [](char16_t c) { return c < 0x20 || c == 0x7F; }))
                    problem = "contains a control character";
                if (!problem.empty()) {
                    errors.Report(symbols, line.number,
                                  "the symbol \"" + std::string(columns[i]) + "\" " + problem);
                    continue;
                }
                row.symbols.emplace_back(columns[i]);
            }
        }
        if (!symbolsOf.emplace(key, std::move(row)).second)
            errors.Report(symbols, line.number, "the key \"" + key + "\" has a second line");
    }

    // Symbol -> line of the symbols table, per rubric; letter case counts.
    std::map<std::string, std::map<std::string, int>> seen;
    std::map<std::string, int> positions;
    result.text = std::string("# ") + kProgramNameUtf8 +
                  " unit symbols, generated from the formulas and symbols tables.\n"
                  "# rubric<TAB>position<TAB>fromBase<TAB>symbol[<TAB>symbol...]\n";
    for (const auto& row : rows) {
        const int position = positions[row.rubric]++;
        const auto found = symbolsOf.find(row.key);
        if (found == symbolsOf.end()) {
            errors.Report(formulas, row.line,
                          "the key \"" + row.key + "\" has no line in " + symbols.name);
            continue;
        }
        if (found->second.symbols.empty())
            continue;
        std::string line =
            row.rubric + '\t' + std::to_string(position) + '\t' + ToUtf8(row.fromBase);
        for (const std::string& symbol : found->second.symbols) {
            const auto [earlier, inserted] = seen[row.rubric].emplace(symbol, found->second.line);
            if (!inserted) {
                errors.Report(symbols, found->second.line,
                              "the symbol \"" + symbol + "\" is already used in rubric " +
                                  row.rubric + " at line " + std::to_string(earlier->second));
            }
            line += '\t' + symbol;
        }
        result.text += line + '\n';
    }
    if (!result.Succeeded())
        result.text.clear();
    return result;
}

std::optional<std::string> FindLanguageText(std::string_view texts, int id) {
    const std::string prefix = std::to_string(id) + '\t';
    for (const Line& line : DataLines(texts)) {
        if (line.text.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view raw = line.text.substr(prefix.size());
        std::string text;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                text += raw[i];
                continue;
            }
            const char escaped = raw[++i];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> FindDefinitionsFileName(std::string_view texts, std::string& error) {
    const auto name = FindLanguageText(texts, kDefinitionsFileNameText);
    if (!name || name->empty()) {
        error = "the texts have no definitions file name (text " +
                std::to_string(kDefinitionsFileNameText) + ")";
        return std::nullopt;
    }
    const bool control = name->find_first_of("\t\r\n") != std::string::npos;
    if (control || name->find('/') != std::string::npos || *name == "." || *name == "..") {
        error = "the definitions file name \"" + *name + "\" is not a plain file name";
        return std::nullopt;
    }
    return name;
}

std::string EncodeUtf16Le(std::u16string_view text) {
    const std::vector<uint8_t> bytes = Utf16LittleEndianBytes(text);
    return {bytes.begin(), bytes.end()};
}

} // namespace kvx::defgen
