/*
 * Builds the label a list shows for a unit: its name, plus its first symbol in brackets unless the
 * name already ends in any of its symbols in brackets. The rubric overload takes the name from
 * DistinctName and the symbols from SymbolsAt.
 */
#include "catalogue/ShownUnitName.h"

#include "catalogue/UnitCatalogue.h"

#include <algorithm>

namespace kvx {

namespace {

bool EndsInBracketed(std::u16string_view name, std::u16string_view symbol) {
    if (symbol.empty() || name.size() < symbol.size() + 2)
        return false;
    // For "Pferdestärke (PS)" (17 units) and symbol "PS", open is 17 - 2 - 2 = 13, where the '('
    // stands.
    const size_t open = name.size() - symbol.size() - 2;
    return name[open] == u'(' && name.back() == u')' &&
           name.substr(open + 1, symbol.size()) == symbol;
}

} // namespace

std::u16string ShownUnitName(std::u16string_view name, std::span<const std::u16string> symbols) {
    std::u16string text(name);
    // Without symbols, or with an empty first one, the name is shown alone.
    if (symbols.empty() || symbols.front().empty())
        return text;
    const bool shown = std::any_of(symbols.begin(), symbols.end(), [name](const auto& symbol) {
        return EndsInBracketed(name, symbol);
    });
    if (!shown)
        text += u" (" + symbols.front() + u")";
    return text;
}

std::u16string ShownUnitName(const Rubric& rubric, int position) {
    return ShownUnitName(rubric.DistinctName(position), rubric.SymbolsAt(position));
}

} // namespace kvx
