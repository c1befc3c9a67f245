// Feeds arbitrary bytes as a symbols file onto a catalogue of a few units, and
// checks that whatever is taken keeps to the loader's bounds: symbols only on
// existing units, none empty, over-long or named by two units of a rubric; and
// that the rubrics the file is searched in for a symbol include every rubric
// that took it, since kvx builds only those for a request of symbols.
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "catalogue/UnitSymbols.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

const kvx::UnitCatalogue& Units() {
    static const kvx::UnitCatalogue catalogue = [] {
        kvx::UnitCatalogue units;
        for (const char16_t* line :
             {u"CNY;Euro;$;$;EUR", u"LEN;Millimetre;$*1000;$/1000", u"LEN;Metre;$;$",
              u"LEN;Foot;$/0.3048;$*0.3048", u"TMP;Kelvin;$;$",
              u"TMP;Degree Celsius;$-273.15;$+273.15", u"CUS;Span;$/0.2286;$*0.2286"})
            kvx::ParseDefinitionLine(units, line);
        return units;
    }();
    return catalogue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvx::UnitCatalogue catalogue = Units();
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const int applied = kvx::LoadUnitSymbols(catalogue, content);

    int withSymbols = 0;
    for (const kvx::Rubric& rubric : catalogue.Rubrics()) {
        Require(rubric.symbols.size() <= rubric.units.size());
        for (int position = 0; position < rubric.UnitCount(); ++position) {
            const auto symbols = rubric.SymbolsAt(position);
            withSymbols += !symbols.empty();
            for (const std::u16string& symbol : symbols) {
                Require(!symbol.empty() && symbol.size() <= kvx::kMaxUnitSymbolLength);
                Require(rubric.FindSymbol(symbol) == position);
                const std::string text = kvx::ToUtf8(symbol);
                const std::string_view wanted[] = {text};
                const auto index = catalogue.IndexOf(rubric.code);
                Require(index && kvx::RubricsWithSymbols(content, wanted)[0].test(
                                     static_cast<size_t>(*index)));
            }
        }
    }
    Require(applied == withSymbols);
    Require(catalogue[kvx::kCurrencyRubric].units == Units()[kvx::kCurrencyRubric].units);
    return 0;
}
