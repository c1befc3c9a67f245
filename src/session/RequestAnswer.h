#pragma once

// A typed request with its answer, for the places that show the result without
// the conversion screen: the desktop's search and the window's find field. The
// request is read by the one reader of the find field, so that a request the
// search answers opens the same conversion in the window.

#include "conversion/StoredResultFormat.h"
#include "session/ConversionSession.h"
#include "session/UnitNames.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// Longer requests are not read at all, and longer answers are not shown: what
// the desktop's search sends is whatever anyone typed.
inline constexpr size_t kLongestSearchRequest = 256;
inline constexpr size_t kLongestAnswer = 256;

struct RequestAnswer {
    // The entry as the conversion screen opens with it ("5.25" for "5 ft 3 in").
    std::u16string entry;
    UnitRef from;
    UnitRef to;
    // The result in the rubric's stored notation and precision ("160.02"), or in
    // the parts of a target of several, with their symbols ("5 ft 6.93 in").
    std::u16string value;
    bool inParts = false;
};

// The entry and the two units of a whole request, or nothing when the text is no
// request (a bare number, a unit's name, units of two rubrics). The one place
// where the answers meet the request reader.
struct ReadRequest {
    std::u16string entry;
    UnitRef from;
    UnitRef to;
};
std::optional<ReadRequest> ReadWholeRequest(const UnitNames& names, std::u16string_view text);

// How the results of a rubric are written.
using RubricFormat = std::function<ResultFormat(const Rubric& rubric)>;

// The request converted. Nothing when it is no request, longer than
// kLongestSearchRequest, has no finite result, or when an answer's line would be
// longer than kLongestAnswer.
std::optional<RequestAnswer> AnswerRequest(const UnitNames& names, const RubricFormat& format,
                                           std::u16string_view text);

// The notation and precision that the user chose for each rubric.
inline RubricFormat StoredFormats(const ConversionSession& session) {
    return [&settings = session.Settings()](const Rubric& rubric) {
        return ReadStoredResultFormat(settings, rubric.code);
    };
}

// The request converted with the session's catalogue, looked up by `names` of
// that catalogue, and the stored formats.
inline std::optional<RequestAnswer>
AnswerRequest(const ConversionSession& session, const UnitNames& names, std::u16string_view text) {
    return AnswerRequest(names, StoredFormats(session), text);
}

// A unit's main symbol, or its name when it has none: "m", "Furlong".
std::u16string SymbolOrName(const UnitCatalogue& catalogue, UnitRef unit);
// "3.6576 m", or the value alone when it is in parts.
std::u16string ValueWithSymbol(const UnitCatalogue& catalogue, const RequestAnswer& answer);
// "12 Foot (ft) → Metre (m) — Length": the request as the program reads it.
std::u16string DescribeRequest(const UnitCatalogue& catalogue, const RequestAnswer& answer);
// "5.25 ft → 160.02 cm — Length": the request and its result on one line.
std::u16string AnswerLine(const UnitCatalogue& catalogue, const RequestAnswer& answer);

} // namespace kvx
