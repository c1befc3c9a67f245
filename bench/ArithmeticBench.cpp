/*
 * Times three arithmetic entry points with Google Benchmark: evaluating typed expressions,
 * converting an entry between two units made from from-base and to-base formulas and then
 * formatting it, and FormatCarriedValue. Each benchmark prepares its inputs outside the timed loop
 * and passes the results to DoNotOptimize so the calls are not dropped.
 */
#include "catalogue/UnitCatalogue.h"
#include "conversion/Arithmetic.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using kvx::ResultNotation;
using kvx::UnitDef;

// Entries as users type them: a 12-character expression is the benchmark's yardstick.
const std::u16string_view kEntries[] = {
    u"12",           u"3.14159",
    u"1234.5678*12", // 12 characters
    u"-40",          u"1,5e3",   u"2+3*4-1/2,5",
};

void BM_EvaluateExpression(benchmark::State& state) {
    // state.range(0) indexes kEntries; the registration below supplies each valid index once.
    const std::u16string_view entry = kEntries[state.range(0)];
    // Each char16_t is narrowed to a char, which keeps the label readable only because the entries
    // are ASCII.
    state.SetLabel(std::string(entry.begin(), entry.end()));
    for (auto _ : state)
        benchmark::DoNotOptimize(kvx::EvaluateExpression(entry));
}
// With six entries, DenseRange runs arguments 0 through 5, so the index never leaves the array.
BENCHMARK(BM_EvaluateExpression)->DenseRange(0, std::size(kEntries) - 1);

UnitDef MakeUnit(std::u16string_view fromBase, std::u16string_view toBase) {
    UnitDef unit;
    unit.SetFromBase(fromBase);
    unit.SetToBase(toBase);
    return unit;
}

void BM_ConvertAndFormat(benchmark::State& state) {
    const UnitDef foot = MakeUnit(u"$/0.3048", u"$*0.3048");
    const UnitDef fahrenheit = MakeUnit(u"$*9/5+32", u"$-32*5/9");
    const UnitDef kelvin = MakeUnit(u"$+273.15", u"$-273.15");
    const UnitDef mile = MakeUnit(u"$/1609.344", u"$*1609.344");
    // ArgsProduct gives 2 × 3 = 6 runs: 1 picks Fahrenheit to kelvin, 0 picks mile to foot, and
    // the second argument is cast to a ResultNotation.
    const bool temperature = state.range(0) == 1;
    const auto notation = static_cast<ResultNotation>(state.range(1));
    for (auto _ : state) {
        // A failed conversion formats 0 through value_or instead of ending the run.
        const double value = temperature
                                 ? kvx::ConvertEntry(u"98.6", fahrenheit, kelvin).value_or(0)
                                 : kvx::ConvertEntry(u"1234.5678*12", mile, foot).value_or(0);
        benchmark::DoNotOptimize(kvx::FormatResult(value, notation, 8));
    }
}
BENCHMARK(BM_ConvertAndFormat)->ArgsProduct({{0, 1}, {0, 1, 2}});

void BM_FormatCarriedValue(benchmark::State& state) {
    double value = 1.0 / 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvx::FormatCarriedValue(value));
        // The value changes each pass (0.333…, 1.583…, 2.833…), so the formatter never sees one
        // constant.
        value += 1.25;
    }
}
BENCHMARK(BM_FormatCarriedValue);

} // namespace
