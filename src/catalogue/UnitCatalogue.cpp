#include "catalogue/UnitCatalogue.h"

#include "platform/Text.h"

namespace kvx {

std::optional<int> FindRubricIndex(std::u16string_view code) {
    for (int index = 0; index < kRubricCount; ++index) {
        if (EqualsIgnoringAsciiCase(code, RubricCode[index]))
            return index;
    }
    return std::nullopt;
}

std::optional<int> UnitDef::subRubricIndex() const {
    if (extra_[0] == u'\0')
        return std::nullopt;
    return static_cast<int>(extra_[0]) - static_cast<int>(u'0');
}

void Rubric::clear() {
    name.clear();
    subRubrics.clear();
    units.clear();
}

UnitCatalogue::UnitCatalogue() {
    for (int index = 0; index < kRubricCount; ++index)
        rubrics_[index].code = RubricCode[index];
}

} // namespace kvx
