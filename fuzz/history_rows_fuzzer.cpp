// Feeds arbitrary UTF-16 text as a stored row of the recent conversions and of
// the favourite pairs, and checks that a row taken reads back the same once
// written again, holds no control character, and that its keys find a unit of a
// small catalogue, or none, without failing.
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "history/HistoryRows.h"
#include "history/UnitKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

const kvx::UnitCatalogue& Units() {
    static const kvx::UnitCatalogue catalogue = [] {
        kvx::UnitCatalogue units;
        for (const char16_t* line :
             {u"CNY;Euro;$;$;EUR", u"CNY;US dollar;$/0.9;$*0.9;USD", u"LEN;Metre;$;$",
              u"LEN;Foot;$/0.3048;$*0.3048", u"TMP;Kelvin;$;$",
              u"TMP;Degree Celsius;$-273.15;$+273.15", u"CUS;Span;$/0.2286;$*0.2286"})
            kvx::ParseDefinitionLine(units, line);
        return units;
    }();
    return catalogue;
}

void CheckKeys(const kvx::ConversionPair& pair) {
    const auto index = kvx::FindRubricIndex(pair.rubric);
    Require(index.has_value());
    const kvx::Rubric& rubric = Units()[*index];
    for (const std::u16string& key : {pair.from, pair.to}) {
        Require(kvx::IsUnitKey(key));
        const auto unit = kvx::FindUnitByKey(rubric, key);
        Require(!unit || (*unit >= 0 && *unit < rubric.UnitCount()));
    }
}

bool HasControlCharacter(const std::u16string& text) {
    for (const char16_t ch : text)
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string row;
    for (size_t i = 0; i + 1 < size; i += 2)
        row += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    if (const auto conversion = kvx::ParseConversionRow(row)) {
        Require(!conversion->entry.empty());
        Require(!HasControlCharacter(conversion->entry) &&
                !HasControlCharacter(conversion->result));
        CheckKeys(conversion->pair);
        const auto written = kvx::FormatConversionRow(*conversion);
        Require(written.has_value());
        Require(kvx::ParseConversionRow(*written) == conversion);
    }
    if (const auto pair = kvx::ParsePairRow(row)) {
        CheckKeys(*pair);
        Require(kvx::ParsePairRow(kvx::FormatPairRow(*pair)) == pair);
    }
    return 0;
}
