// Feeds arbitrary bytes as a definitions file through the line reader and the
// parser, and checks that every unit read keeps to its fields' widths, and that
// a build of a few rubrics gives those rubrics the units a whole build gives them.
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& InputFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("kvx-definitions-fuzz-" + std::to_string(::getpid()) + ".dat");
    return file;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(InputFile().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    kvx::UnitCatalogue catalogue;
    const auto read = kvx::ParseDefinitionsFile(catalogue, InputFile());
    Require(read.opened);
    Require(read.cut == (size > kvx::kUnitsFileMaxBytes));

    // At most one unit per piece of 255 code units or per line.
    size_t units = 0;
    for (const kvx::Rubric& rubric : catalogue.Rubrics()) {
        for (const kvx::UnitDef& unit : rubric.units) {
            Require(unit.Name().size() < kvx::UnitDef::kNameWidth);
            Require(unit.FromBase().size() < kvx::UnitDef::kFormulaWidth);
            Require(unit.ToBase().size() < kvx::UnitDef::kFormulaWidth);
            Require(unit.Extra().size() < kvx::UnitDef::kExtraWidth);
            Require(unit.Hidden() == 0);
            ++units;
        }
    }
    Require(units <= size / 2 / 3 + 1);

    kvx::RubricSet chosen;
    for (size_t bit = 0; bit < chosen.size(); ++bit)
        chosen.set(bit, size > 0 && (data[0] >> (bit % 8) & 1) == (bit / 8) % 2);
    kvx::UnitCatalogue some;
    kvx::ParseDefinitionsFile(some, InputFile(), kvx::kUnitsFileMaxBytes, chosen);
    for (int index = 0; index < kvx::kRubricCount; ++index) {
        if (chosen.test(static_cast<size_t>(index)))
            Require(some[index].units == catalogue[index].units);
        else
            Require(some[index].units.empty());
    }
    return 0;
}
