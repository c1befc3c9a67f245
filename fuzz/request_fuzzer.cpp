// Feeds arbitrary bytes as what a user types into the find field or gives kvx as
// a request ("12 ft in m", "5 ft 3 in cm", "1:30:00 min", "170 cm ft+in", "1 fl oz
// mL", "−5 ft m", "1,234.5 m cm", "2 1/2 kgs lb"), over a
// catalogue of a few units with symbols, and checks that whatever is read names
// units of the catalogue, of one rubric, and that a compound result splits. The
// desktop's search reads the same text: its answers and the requests it lists
// for a quantity without a target must each convert on their own, within the
// length an answer may have.
#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "catalogue/UnitSymbols.h"
#include "conversion/Arithmetic.h"
#include "conversion/CompoundQuantity.h"
#include "platform/Text.h"
#include "search/SearchAnswers.h"
#include "session/NumberReader.h"
#include "session/Request.h"
#include "session/RequestAnswer.h"
#include "session/UnitFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

const kvx::UnitCatalogue& Units() {
    static const kvx::UnitCatalogue catalogue = [] {
        kvx::UnitCatalogue units;
        for (const char16_t* line :
             {u"CNY;Euro;$;$;EUR", u"CNY;US dollar;$/1.1;$*1.1;USD", u"LEN;Metre;$;$",
              u"LEN;Foot;$/0.3048;$*0.3048", u"LEN;Inch;$/0.0254;$*0.0254",
              u"LEN;Centimetre;$*100;$/100", u"MAS;Kilogram;$;$",
              u"MAS;Pound;$/0.45359237;$*0.45359237", u"MAS;Stone;$/6.35029318;$*6.35029318",
              u"TME;Second;$;$", u"TME;Minute;$/60;$*60", u"TME;Hour;$/3600;$*3600",
              u"TMP;Kelvin;$;$", u"TMP;Degree Celsius;$-273.15;$+273.15"})
            kvx::ParseDefinitionLine(units, line);
        const int withSymbols = kvx::LoadUnitSymbols(
            units, "LEN\t0\t$\tm\nLEN\t1\t$/0.3048\tft\t'\nLEN\t2\t$/0.0254\tin\t\"\n"
                   "LEN\t3\t$*100\tcm\nMAS\t0\t$\tkg\nMAS\t1\t$/0.45359237\tlb\n"
                   "MAS\t2\t$/6.35029318\tst\nTME\t0\t$\ts\nTME\t1\t$/60\tmin\n"
                   "TME\t2\t$/3600\th\nTMP\t0\t$\tK\nTMP\t1\t$-273.15\t°C\n");
        Require(withSymbols == 12);
        return units;
    }();
    return catalogue;
}

bool IsUnitOf(const kvx::UnitCatalogue& catalogue, const kvx::UnitRef& unit) {
    return unit.rubric >= 0 && unit.rubric < kvx::kRubricCount && unit.unit >= 0 &&
           unit.unit < catalogue[unit.rubric].UnitCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kvx::UnitCatalogue& catalogue = Units();
    const std::u16string text =
        kvx::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    // The find field: a search or a whole request.
    static const kvx::UnitNames names(catalogue);
    for (const kvx::UnitMatch& match : kvx::FindUnits(catalogue, text, 20))
        Require(IsUnitOf(catalogue, match.unit));
    const auto outcome = kvx::ParseRequest(names, text, u"%s and %s", size % 2 ? u',' : u'.');
    if (const auto* request = std::get_if<kvx::ConversionRequest>(&outcome)) {
        Require(IsUnitOf(catalogue, request->from) && IsUnitOf(catalogue, request->to));
        Require(request->from.rubric == request->to.rubric);
    }

    // The desktop's search.
    const kvx::RubricFormat searchFormat = [size](const kvx::Rubric&) {
        return kvx::ResultFormat{static_cast<kvx::ResultNotation>(size % 3),
                                 static_cast<int>(size % 11)};
    };
    if (const auto answer = kvx::AnswerRequest(names, searchFormat, text)) {
        Require(IsUnitOf(catalogue, answer->from) && answer->from.rubric == answer->to.rubric);
        Require(kvx::AnswerLine(catalogue, *answer).size() <= kvx::kLongestAnswer);
    }
    const auto listed = kvx::FindSearchRequests(names, searchFormat, text, true, 5);
    Require(listed.requests.size() <= 5);
    for (const std::u16string& request : listed.requests)
        Require(kvx::AnswerRequest(names, searchFormat, request).has_value());

    // The number reader: what it reads it reads within the text; a character that
    // it finds outside the formula language is one the evaluator refuses too.
    const kvx::NumberReading number = kvx::ReadLeadingNumber(text);
    Require(number.length <= text.size());
    const kvx::NumberReading amount = kvx::ReadAmount(text);
    Require(amount.length <= text.size());
    const kvx::EntryCheck entry = kvx::CheckEntry(text);
    if (entry.problem == kvx::NumberProblem::UnknownCharacter && entry.at < text.size() &&
        std::u16string_view(u"0123456789.,eE+-*/ \t\u00A0\u2007\u2009\u202F\u2212")
                .find(text[entry.at]) == std::u16string_view::npos)
        Require(std::isnan(kvx::EvaluateExpression(text)));

    // kvx's plain form, over the UTF-8 words as its stream holds them.
    const std::string utf8 = kvx::ToUtf8(text);
    std::vector<std::string_view> utf8Words;
    for (size_t at = 0; at < utf8.size();) {
        const size_t blank = std::min(utf8.find(' ', at), utf8.size());
        if (blank > at)
            utf8Words.push_back(std::string_view(utf8).substr(at, blank - at));
        at = blank + 1;
    }
    kvx::Request plain;
    if (kvx::SplitRequest(utf8Words, plain)) {
        const kvx::UnitPair pair =
            names.Resolve(kvx::FromUtf8(plain.from), kvx::FromUtf8(plain.to));
        if (pair.Found())
            Require(pair.from->rubric == pair.to->rubric);
        else
            Require(!pair.error.empty());
    }

    // A quantity of several parts, units of several words, a target of several
    // parts, all found by the one lookup.
    const std::vector<std::u16string_view> words = kvx::SplitWords(text);
    kvx::QuantityRequest chosen;
    std::u16string problem;
    if (const auto outcome = kvx::ReadQuantityWords(names, words, chosen, problem)) {
        if (const auto* found = std::get_if<kvx::QuantityConversion>(&*outcome))
            Require(found->from.rubric == found->to.rubric);
    }
    const auto quantity = kvx::SplitQuantityRequest(words);
    if (!quantity)
        return 0;
    const auto read = kvx::ReadQuantityRequest(names, *quantity);
    if (const auto* problem = std::get_if<kvx::QuantityProblem>(&read))
        Require(!problem->message.empty());
    const auto* conversion = std::get_if<kvx::QuantityConversion>(&read);
    if (!conversion)
        return 0;
    Require(IsUnitOf(catalogue, conversion->from) && IsUnitOf(catalogue, conversion->to));
    Require(conversion->from.rubric == conversion->to.rubric);
    if (conversion->targetParts.empty() || !std::isfinite(conversion->value))
        return 0;
    const kvx::CompoundFormat format{kvx::ResultNotation::Fixed, static_cast<int>(size % 11),
                                     static_cast<int>(size % 33)};
    Require(kvx::SplitCompound(conversion->value, conversion->targetParts, format).has_value());
    return 0;
}
