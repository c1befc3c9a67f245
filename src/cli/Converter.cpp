/*
 * Turns a command-line request into a Conversion and writes it out as plain text or as JSON.
 * Several routes each settle a UnitPair: names as UTF-16, names as UTF-8 bytes with a cache of
 * resolved pairs, symbols alone, a target of several parts, or a quantity typed as several words.
 * They then all meet in Finish, which checks the entry, evaluates it and formats the result with
 * the command line's notation and precision or else the rubric's stored ones. A Converter keeps
 * caches per rubric (stored formats, unit suffixes) and a bounded map of resolved name pairs, so
 * reusing one instance across a stream's lines pays each lookup only once.
 */
#include "cli/Converter.h"

#include "platform/Text.h"
#include "session/NumberReader.h"
#include "session/Request.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace kvx {

namespace {

void AppendJsonString(std::string& out, std::u16string_view text) {
    out.push_back('"');
    for (const char ch : ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

// A JSON array of strings with a comma before every element but the first; an empty span gives [].
void AppendJsonStrings(std::string& out, std::span<const std::u16string> texts) {
    out.push_back('[');
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        AppendJsonString(out, texts[i]);
    }
    out.push_back(']');
}

// The message for a compound target whose parts CompoundPartsFor rejects; `place` says where the
// largest part was found.
std::u16string NoCompoundTargetMessage(std::u16string_view to, std::u16string_view place) {
    return u"no target of several parts " + QuotedForMessage(to) + u" in " + std::u16string(place) +
           u": its parts are symbols of the rubric, from the largest to the smallest, each a "
           u"whole number of the next and all of one quantity (ft+in, h+min+s, °+′+″, st+lb)";
}

} // namespace

// The session is held by reference and must outlive the Converter; `names_` is built from its
// catalogue.
Converter::Converter(const ConversionSession& session, FormatChoice choice)
    : session_(session), choice_(choice), names_(session.Catalogue()) {}

bool Converter::Convert(std::u16string_view entry, std::u16string_view from, std::u16string_view to,
                        Conversion& result, std::u16string& error) {
    // Parts are cleared first because Finish formats in parts whenever `result.parts` is not
    // empty, so a result reused after a compound conversion would otherwise keep its old parts.
    result.parts.clear();
    if (IsCompoundTarget(to))
        return ConvertToParts(entry, from, to, result, error);
    return Finish(entry, names_.Resolve(from, to), result, error);
}

bool Converter::ConvertBySymbols(std::u16string_view entry, std::u16string_view from,
                                 std::u16string_view to, Conversion& result,
                                 std::u16string& error) {
    result.parts.clear();
    // A false return with `error` empty tells the caller to fall back on the whole catalogue; a
    // compound target, or symbols that do not settle both units, always go that way.
    error.clear();
    if (IsCompoundTarget(to))
        return false;
    const std::array<std::u16string_view, 2> words = {from, to};
    const auto units = names_.ResolveBySymbols(words);
    if (!units)
        return false;
    UnitPair pair;
    pair.from = (*units)[0];
    pair.to = (*units)[1];
    return Finish(entry, pair, result, error);
}

bool Converter::Convert(std::u16string_view entry, std::string_view from, std::string_view to,
                        Conversion& result, std::u16string& error) {
    result.parts.clear();
    // The key is FROM, a NUL, then TO, so "ab"+"c" and "a"+"bc" give different keys. key_ is a
    // member so its buffer is reused line after line, and the transparent Hash with
    // std::equal_to<> lets find take a string_view without building a std::string.
    key_.assign(from);
    key_.push_back('\0');
    key_.append(to);
    auto known = pairs_.find(std::string_view(key_));
    if (known == pairs_.end()) {
        // Never remembered, so that a plain pair that is remembered pays nothing for it.
        if (IsCompoundTarget(FromUtf8(to)))
            return ConvertToParts(entry, FromUtf8(from), FromUtf8(to), result, error);
        // When the map holds kMostRememberedPairs it is emptied whole rather than trimmed, so it
        // never exceeds 4096 entries. A pair that fails to resolve is remembered too, and Finish
        // repeats its stored error.
        if (pairs_.size() >= kMostRememberedPairs)
            pairs_.clear();
        known = pairs_.emplace(key_, names_.Resolve(FromUtf8(from), FromUtf8(to))).first;
    }
    return Finish(entry, known->second, result, error);
}

bool Converter::Finish(std::u16string_view entry, const UnitPair& pair, Conversion& result,
                       std::u16string& error) {
    // An unresolved pair's own message wins over any problem of the entry.
    if (!pair.Found()) {
        error = pair.error;
        return false;
    }
    if (std::u16string problem = EntryProblemMessage(entry); !problem.empty()) {
        error = std::move(problem);
        return false;
    }
    result.from = *pair.from;
    result.to = *pair.to;
    // Both units are looked up in the from-unit's rubric, so the pair's units must share one
    // rubric.
    const Rubric& rubric = session_.Catalogue()[result.from.rubric];
    const std::optional<double> value =
        ConvertEntry(entry, rubric.UnitAt(result.from.unit), rubric.UnitAt(result.to.unit));
    // A negative value where a formula divides by it has no result, as on the
    // conversion screen, whose result then stays empty.
    if (!value) {
        error = u"no result: " + QuotedForMessage(entry) + u" is outside what the units' " +
                u"formulas convert";
        return false;
    }
    // An infinity or a not-a-number is no conversion, whatever the notation
    // would make of it.
    if (!std::isfinite(*value)) {
        error = u"the result is not a finite number";
        return false;
    }
    result.value = *value;
    const ResultFormat& stored = StoredFormat(result.from.rubric);
    // Notation and precision are taken separately: --precision alone keeps the rubric's stored
    // notation.
    const ResultNotation notation = choice_.notation.value_or(stored.notation);
    const int precision = choice_.precision.value_or(stored.precision);
    // Only a one-unit target without --fraction gets the plain text; any parts, or a fraction, go
    // through SplitCompound.
    if (result.parts.empty() && !choice_.fraction)
        result.text = FormatResult(result.value, notation, precision);
    else
        FormatInParts(result, notation, precision);
    return true;
}

void Converter::FormatInParts(Conversion& result, ResultNotation notation, int precision) {
    // Parts are whole numbers and a last part: in exponent notation "11.6 in" would
    // be "1e+01 in". The precision applies to the last part only.
    if (!result.parts.empty())
        notation = ResultNotation::Fixed;
    // Without --fraction the denominator handed to SplitCompound is 0.
    const CompoundFormat format{notation, precision, choice_.fraction.value_or(0)};
    const Rubric& rubric = session_.Catalogue()[result.to.rubric];
    // A fraction of a target of one unit: its number alone, as without one.
    const std::array<CompoundPart, 1> alone = {CompoundPart{&rubric.UnitAt(result.to.unit), {}}};
    const std::span<const CompoundPart> parts =
        result.parts.empty() ? std::span<const CompoundPart>(alone) : result.parts;
    if (auto split = SplitCompound(result.value, parts, format)) {
        result.split = std::move(*split);
        result.text = result.split.text;
        // Trailing blanks are trimmed from `text` only; `split.text` keeps them.
        while (!result.text.empty() && result.text.back() == u' ')
            result.text.pop_back();
        return;
    }
    // Not finite: the one-unit text says which.
    result.parts.clear();
    result.text = FormatResult(result.value, notation, precision);
}

bool Converter::ConvertToParts(std::u16string_view entry, std::u16string_view from,
                               std::u16string_view to, Conversion& result, std::u16string& error) {
    // The largest part is everything before the first '+', with blanks trimmed at both ends: "ft +
    // in" gives "ft". Resolving FROM against it alone finds the rubric and checks that the two
    // units convert at all.
    std::u16string_view largest = to.substr(0, to.find(u'+'));
    while (!largest.empty() && IsBlank(largest.back()))
        largest.remove_suffix(1);
    while (!largest.empty() && IsBlank(largest.front()))
        largest.remove_prefix(1);
    UnitPair pair = names_.Resolve(from, largest);
    if (!pair.Found()) {
        error = pair.error;
        return false;
    }
    const Rubric& rubric = session_.Catalogue()[pair.to->rubric];
    auto parts = CompoundPartsFor(rubric, to);
    if (!parts) {
        error = NoCompoundTargetMessage(to, names_.PlaceOf(*pair.to));
        return false;
    }
    // The value is computed in the smallest part, the last one. Its index is its pointer's offset
    // into rubric.units, so the pointers from CompoundPartsFor must point into that same vector.
    pair.to->unit = static_cast<int>(parts->back().unit - rubric.units.data());
    result.parts = std::move(*parts);
    return Finish(entry, pair, result, error);
}

QuantityReading Converter::ConvertQuantity(std::span<const std::string_view> words, bool plainSplit,
                                           Conversion& result, std::u16string& entry,
                                           std::u16string& error) {
    std::vector<std::u16string> texts;
    texts.reserve(words.size());
    for (const std::string_view word : words)
        texts.push_back(FromUtf8(word));
    // `views` is built only after every word is in `texts`, so no push_back can move the strings
    // it points into.
    const std::vector<std::u16string_view> views(texts.begin(), texts.end());
    std::u16string problem;
    const auto request = SplitQuantityRequest(views, problem);
    if (!request) {
        // With no message, or when the words did split as the plain form, the plain form's own
        // answer stands.
        if (problem.empty() || plainSplit)
            return QuantityReading::NotAQuantity;
        std::u16string typed;
        // The last word is the target, so the message quotes only the words before it: "5" "ft"
        // "3" "in" "cm" gives "5 ft 3 in".
        for (size_t i = 0; i + 1 < views.size(); ++i)
            typed += (i > 0 ? u" " : u"") + std::u16string(views[i]);
        error = u"bad quantity " + QuotedForMessage(typed) + u": " + problem;
        return QuantityReading::Failed;
    }
    // A quantity of one part is what the plain split already reads, so it is left to the plain
    // form.
    if (plainSplit && request->quantity.parts.size() < 2)
        return QuantityReading::NotAQuantity;
    QuantityRequest chosen;
    const auto read = ReadQuantityWords(names_, views, chosen, problem);
    if (!read)
        return QuantityReading::NotAQuantity;
    const QuantityOutcome& outcome = *read;
    // `entry` is set before the outcome is checked, so a failed reading still reports what was
    // typed.
    entry = chosen.text;
    if (const auto* failed = std::get_if<QuantityProblem>(&outcome)) {
        // Words that each split as ENTRY FROM TO ("1" "fo\x1b[2J" "m") are more
        // likely a unit mistyped than a quantity: the plain form's message says so.
        const bool wordsWithoutBlanks = std::none_of(views.begin(), views.end(), [](auto word) {
            return std::any_of(word.begin(), word.end(), IsBlank);
        });
        if (plainSplit && wordsWithoutBlanks &&
            failed->units.failure == UnitsFound::Failure::UnknownUnit)
            return QuantityReading::NotAQuantity;
        error = failed->message;
        return QuantityReading::Failed;
    }
    const auto& found = std::get<QuantityConversion>(outcome);
    result.parts = found.targetParts;
    UnitPair pair;
    pair.from = found.from;
    pair.to = found.to;
    if (!result.parts.empty()) {
        const Rubric& rubric = session_.Catalogue()[found.to.rubric];
        // As in ConvertToParts, the target unit becomes the smallest part, so the value comes out
        // in that unit.
        pair.to->unit = static_cast<int>(result.parts.back().unit - rubric.units.data());
    }
    // The value read is turned back into entry text, so it passes through the same entry checks
    // and evaluation as a plain entry.
    return Finish(EntryText(found.value), pair, result, error) ? QuantityReading::Converted
                                                               : QuantityReading::Failed;
}

const ResultFormat& Converter::StoredFormat(int rubric) {
    // .at throws std::out_of_range for a rubric index outside kRubricCount. The optional stays
    // empty until the rubric is first used, so the settings are read once per rubric.
    auto& format = formats_.at(static_cast<size_t>(rubric));
    if (!format)
        format = ReadStoredResultFormat(session_.Settings(), session_.Catalogue()[rubric].code);
    return *format;
}

std::string_view Converter::UnitSuffix(const UnitRef& unit) {
    const Rubric& rubric = session_.Catalogue()[unit.rubric];
    auto& known = suffixes_.at(static_cast<size_t>(unit.rubric));
    // The rubric's slot is sized to its unit count on first use; the .at below then throws for a
    // unit index outside the rubric.
    if (known.size() < rubric.units.size())
        known.resize(rubric.units.size());
    auto& suffix = known.at(static_cast<size_t>(unit.unit));
    if (!suffix) {
        const auto symbols = rubric.SymbolsAt(unit.unit);
        // The first symbol, or the distinct name when the unit has none, goes through
        // WithoutControlCharacters and is stored as UTF-8 behind one blank.
        suffix = " " + ToUtf8(WithoutControlCharacters(
                           symbols.empty() ? rubric.DistinctName(unit.unit) : symbols.front()));
    }
    return *suffix;
}

void Converter::AppendJson(std::string& out, std::u16string_view entry,
                           const Conversion& result) const {
    const Rubric& rubric = session_.Catalogue()[result.from.rubric];
    out += "{\"entry\":";
    AppendJsonString(out, entry);
    out += ",\"value\":";
    // std::to_chars with no format gives the shortest text that reads back as the same double,
    // which fits in the 32-byte buffer.
    if (std::isfinite(result.value)) {
        char digits[32];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, result.value).ptr);
    } else {
        // JSON has no infinity; the text still says which.
        out += "null";
    }
    out += ",\"from\":";
    AppendJsonString(out, rubric.DistinctName(result.from.unit));
    out += ",\"to\":";
    AppendJsonString(out, rubric.DistinctName(result.to.unit));
    out += ",\"fromSymbols\":";
    AppendJsonStrings(out, rubric.SymbolsAt(result.from.unit));
    out += ",\"toSymbols\":";
    AppendJsonStrings(out, rubric.SymbolsAt(result.to.unit));
    out += ",\"rubric\":{\"code\":";
    AppendJsonString(out, rubric.code);
    out += ",\"name\":";
    AppendJsonString(out, rubric.name);
    if (!rubric.subRubrics.empty()) {
        // The sub-rubric is the from-unit's, written only when its index is present and within the
        // rubric's count.
        const auto index = rubric.UnitAt(result.from.unit).SubRubricIndex();
        if (index && *index >= 0 && *index < rubric.SubRubricCount()) {
            out += ",\"subRubric\":";
            AppendJsonString(out, rubric.SubRubricAt(*index));
        }
    }
    out += "},\"text\":";
    AppendJsonString(out, result.text);
    if (!result.parts.empty()) {
        // The amounts as written: every part but the last a whole number.
        out += ",\"negative\":";
        out += result.split.negative ? "true" : "false";
        out += ",\"parts\":[";
        // The loop is bounded by both sizes, so a split with fewer amounts than parts writes only
        // the pairs it has.
        for (size_t i = 0; i < result.parts.size() && i < result.split.amounts.size(); ++i) {
            out += i > 0 ? ",{\"symbol\":" : "{\"symbol\":";
            AppendJsonString(out, result.parts[i].symbol);
            out += ",\"amount\":";
            char digits[32];
            out.append(digits,
                       std::to_chars(digits, digits + sizeof digits, result.split.amounts[i]).ptr);
            out.push_back('}');
        }
        out.push_back(']');
    }
    // Rates are written only when the from-unit is in the currency rubric.
    if (result.from.rubric == kCurrencyRubric)
        AppendJsonRates(out, result);
    out.push_back('}');
}

// Static, so an error can be written as JSON without a Converter.
void Converter::AppendJsonError(std::string& out, std::u16string_view message) {
    out += "{\"error\":";
    AppendJsonString(out, message);
    out.push_back('}');
}

namespace {

// An older store knows neither a rate's day nor its source: null rather than a
// made-up one.
void AppendJsonTextOrNull(std::string& out, const std::string& text) {
    if (text.empty())
        out += "null";
    else
        AppendJsonString(out, FromUtf8(text));
}

void AppendJsonOrigin(std::string& out, std::u16string_view code, const RateOrigin& origin) {
    out += "\"code\":";
    AppendJsonString(out, code);
    // A base-currency origin gets "base":true and no date or source keys.
    if (origin.kind == RateOrigin::Kind::Base) {
        out += ",\"base\":true";
        return;
    }
    out += ",\"date\":";
    AppendJsonTextOrNull(out, origin.date);
    out += ",\"source\":";
    AppendJsonTextOrNull(out, origin.source);
}

} // namespace

void Converter::AppendJsonRates(std::string& out, const Conversion& result) const {
    const Rubric& rubric = session_.Catalogue()[result.from.rubric];
    // Extra() of a currency unit serves as its code, the key for its rate in the settings.
    const std::u16string_view fromCode = rubric.UnitAt(result.from.unit).Extra();
    const std::u16string_view toCode = rubric.UnitAt(result.to.unit).Extra();
    out += ",\"rates\":{";
    // The older rate's date and source come first, at the top of "rates", and only when OlderRate
    // finds one. The comma is written here because "from" always follows, so the object reads
    // {"date":…,"source":…,"from":{…},"to":{…}}.
    if (const auto older = OlderRate(result)) {
        out += "\"date\":";
        AppendJsonTextOrNull(out, older->origin.date);
        out += ",\"source\":";
        AppendJsonTextOrNull(out, older->origin.source);
        out += ",";
    }
    out += "\"from\":{";
    AppendJsonOrigin(out, fromCode, RateOriginOf(session_.Settings(), fromCode));
    out += "},\"to\":{";
    AppendJsonOrigin(out, toCode, RateOriginOf(session_.Settings(), toCode));
    out += "}}";
}

std::optional<RateBehind> Converter::OlderRate(const Conversion& result) const {
    // Outside the currency rubric there are no rates to compare.
    if (result.from.rubric != kCurrencyRubric)
        return std::nullopt;
    const Rubric& rubric = session_.Catalogue()[result.from.rubric];
    return OlderRateOf(session_.Settings(), rubric.UnitAt(result.from.unit).Extra(),
                       rubric.UnitAt(result.to.unit).Extra());
}

} // namespace kvx
