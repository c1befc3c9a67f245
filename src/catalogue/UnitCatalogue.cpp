/*
 * Looks up rubric codes in the fixed table without regard to ASCII case, and answers a rubric's
 * questions about names, symbols and custom units. Custom units are those from firstCustomUnit
 * onward; DistinctName appends the custom word to one whose case-folded name equals a built-in
 * unit's. The catalogue's constructor stamps each rubric with its table code, which Clear leaves
 * in place.
 */
#include "catalogue/UnitCatalogue.h"

#include "platform/Text.h"

namespace kvx {

std::optional<int> FindRubricIndex(std::u16string_view code) {
    // Every code has three letters; the loader asks once per definitions line.
    if (code.size() != 3)
        return std::nullopt;
    const char16_t folded[3] = {FoldAsciiCase(code[0]), FoldAsciiCase(code[1]),
                                FoldAsciiCase(code[2])};
    for (int index = 0; index < kRubricCount; ++index) {
        // The codes of the table are upper-case letters.
        const std::u16string_view candidate = RubricCode[index];
        // Each upper-case table letter is turned lower-case and compared with the folded input, so
        // "len" and "Len" both give index 1.
        if (candidate[0] - u'A' + u'a' == folded[0] && candidate[1] - u'A' + u'a' == folded[1] &&
            candidate[2] - u'A' + u'a' == folded[2])
            return index;
    }
    return std::nullopt;
}

std::optional<int> UnitDef::SubRubricIndex() const {
    if (extra_[0] == u'\0')
        return std::nullopt;
    // A first character '3' gives 3; any other character gives its distance from '0', which can be
    // negative.
    return static_cast<int>(extra_[0]) - static_cast<int>(u'0');
}

void Rubric::Clear() {
    name.clear();
    subRubrics.clear();
    units.clear();
    symbols.clear();
    firstCustomUnit.reset();
}

bool Rubric::ShadowsBuiltIn(int position) const {
    if (!IsCustom(position))
        return false;
    const std::u16string folded = FoldUnicodeCase(UnitAt(position).Name());
    // The min keeps the scan inside the list when firstCustomUnit lies beyond the unit count.
    const int builtIn = std::min(*firstCustomUnit, UnitCount());
    for (int other = 0; other < builtIn; ++other) {
        if (FoldUnicodeCase(units[static_cast<size_t>(other)].Name()) == folded)
            return true;
    }
    return false;
}

std::u16string Rubric::DistinctName(int position) const {
    std::u16string distinct(UnitAt(position).Name());
    if (ShadowsBuiltIn(position))
        distinct += u" (" + customWord + u")";
    return distinct;
}

std::span<const std::u16string> Rubric::SymbolsAt(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= symbols.size())
        return {};
    return symbols[static_cast<size_t>(position)];
}

std::optional<int> Rubric::FindSymbol(std::u16string_view text) const {
    if (text.empty())
        return std::nullopt;
    // Stops at the shorter of the two lists, so no position without a unit is returned; the first
    // match in unit order wins.
    for (size_t position = 0; position < symbols.size() && position < units.size(); ++position) {
        for (const std::u16string& symbol : symbols[position])
            if (symbol == text)
                return static_cast<int>(position);
    }
    return std::nullopt;
}

UnitCatalogue::UnitCatalogue() {
    for (int index = 0; index < kRubricCount; ++index)
        rubrics_[index].code = RubricCode[index];
}

} // namespace kvx
