#pragma once

// One conversion of the command line, the same for an argument and for every
// line of a stream: the units found by name, the entry checked and converted by
// the program's evaluator, the result written as the rubric's conversion screen
// writes it.

#include "conversion/Arithmetic.h"
#include "conversion/CompoundQuantity.h"
#include "conversion/StoredResultFormat.h"
#include "currencies/CurrencyRates.h"
#include "session/ConversionSession.h"
#include "session/UnitNames.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvx {

// The notation and precision asked for on the command line; what is not asked
// for comes from the rubric's stored choice.
struct FormatChoice {
    std::optional<ResultNotation> notation;
    std::optional<int> precision;
    // --fraction: the last unit to the nearest 1/N ("6 15/16").
    std::optional<int> fraction;
};

inline constexpr int kLargestFraction = 1024;

struct Conversion {
    // In the unit `to`, which for a target of several parts is the smallest one.
    double value = 0;
    UnitRef from;
    UnitRef to;
    std::u16string text;
    // A target of several parts ("ft+in"), largest first, and the split value;
    // no parts for a target of one unit.
    std::vector<CompoundPart> parts;
    CompoundResult split;
};

// What became of a request read as a quantity of several parts.
enum class QuantityReading { NotAQuantity, Failed, Converted };

class Converter {
public:
    Converter(const ConversionSession& session, FormatChoice choice);

    const UnitNames& Names() const { return names_; }
    const UnitCatalogue& Catalogue() const { return session_.Catalogue(); }

    // False with the message in `error` when a unit or the entry is not usable.
    bool Convert(std::u16string_view entry, std::u16string_view from, std::u16string_view to,
                 Conversion& result, std::u16string& error);

    // The same for FROM and TO that are symbols settling the units alone, which a
    // catalogue built with only their rubrics answers as the whole one would.
    // False with `error` empty when they do not settle them: the whole catalogue
    // must answer.
    bool ConvertBySymbols(std::u16string_view entry, std::u16string_view from,
                          std::u16string_view to, Conversion& result, std::u16string& error);

    // The same with the names as UTF-8 bytes, as a stream carries them; the units
    // of a pair of names are looked up once and remembered.
    bool Convert(std::u16string_view entry, std::string_view from, std::string_view to,
                 Conversion& result, std::u16string& error);

    // The words of a request that the plain form (ENTRY FROM TO) does not serve:
    // "5 ft 3 in" cm, 5ft3in cm, "1:30:00" min, "2 1/2 cups" mL. `plainSplit` says
    // that the words did split into ENTRY FROM TO, whose own message then stands
    // (NotAQuantity) unless the entry has several parts of known units. `entry` is the quantity as
    // typed, for JSON.
    QuantityReading ConvertQuantity(std::span<const std::string_view> words, bool plainSplit,
                                    Conversion& result, std::u16string& entry,
                                    std::u16string& error);

    // " m" for -u: a blank and the unit's main symbol, or its name when it has
    // none, as UTF-8; made once per unit, since a stream writes it on every line.
    std::string_view UnitSuffix(const UnitRef& unit);

    // Value, units with their symbols, rubric and result text as one JSON object,
    // without a line end; between currencies also "rates": the day and source of
    // each unit's rate ("from", "to"; the base currency as
    // {"code":"EUR","base":true}) and, at the top, those of the older of the two.
    void AppendJson(std::string& out, std::u16string_view entry, const Conversion& result) const;

    // {"error":"..."}: a failed conversion in JSON, so that a reader of the
    // output sees every request answered, without a line end.
    static void AppendJsonError(std::string& out, std::u16string_view message);

    // The older of the two rates behind a conversion between currencies, by its
    // code (a rate of an unknown day counts as the oldest); nothing outside the
    // currency rubric or between two units of the base currency.
    std::optional<RateBehind> OlderRate(const Conversion& result) const;

private:
    // TO of several parts: "ft+in".
    bool ConvertToParts(std::u16string_view entry, std::u16string_view from, std::u16string_view to,
                        Conversion& result, std::u16string& error);
    // The result in the target's parts, or with --fraction.
    void FormatInParts(Conversion& result, ResultNotation notation, int precision);
    bool Finish(std::u16string_view entry, const UnitPair& pair, Conversion& result,
                std::u16string& error);
    // The rubric's stored notation and precision, read once per rubric: a stream
    // converts many lines of the same rubrics.
    const ResultFormat& StoredFormat(int rubric);
    void AppendJsonRates(std::string& out, const Conversion& result) const;

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // A stream of many different names must not make the memory grow without end.
    static constexpr size_t kMostRememberedPairs = 4096;

    const ConversionSession& session_;
    FormatChoice choice_;
    UnitNames names_;
    std::unordered_map<std::string, UnitPair, Hash, std::equal_to<>> pairs_;
    std::string key_;
    std::array<std::optional<ResultFormat>, kRubricCount> formats_;
    std::array<std::vector<std::optional<std::string>>, kRubricCount> suffixes_;
};

} // namespace kvx
