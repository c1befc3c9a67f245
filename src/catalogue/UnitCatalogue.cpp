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
        if (candidate[0] - u'A' + u'a' == folded[0] && candidate[1] - u'A' + u'a' == folded[1] &&
            candidate[2] - u'A' + u'a' == folded[2])
            return index;
    }
    return std::nullopt;
}

std::optional<int> UnitDef::SubRubricIndex() const {
    if (extra_[0] == u'\0')
        return std::nullopt;
    return static_cast<int>(extra_[0]) - static_cast<int>(u'0');
}

void Rubric::Clear() {
    name.clear();
    subRubrics.clear();
    units.clear();
}

UnitCatalogue::UnitCatalogue() {
    for (int index = 0; index < kRubricCount; ++index)
        rubrics_[index].code = RubricCode[index];
}

} // namespace kvx
