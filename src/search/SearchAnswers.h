#pragma once

// What the desktop's search is answered: the requests of a typed text that the
// program converts. A whole request ("12 ft in m") is its own answer; a quantity
// without a target ("20 °C", "5 ft 3 in") stands for the common targets of its
// rubric, as a launcher's converter lists them. Each answer is a request that
// AnswerRequest reads on its own, so that a result's id is all that a later call
// needs to convert, copy or open it again.

#include "session/RequestAnswer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

struct SearchRequests {
    // Each converts with AnswerRequest.
    std::vector<std::u16string> requests;
    // The text was a whole request, not a quantity given targets.
    bool whole = false;
};

// At most `most` requests; none for a bare number or a text that is no request.
// `withCommonTargets` lists the common targets of a quantity without one.
SearchRequests FindSearchRequests(const UnitNames& names, const RubricFormat& format,
                                  std::u16string_view text, bool withCommonTargets, size_t most);

// The main symbols of the units that people convert a rubric's quantities to
// most often, by the rubric's code; empty for a rubric without such a list.
std::vector<std::u16string_view> CommonTargets(std::u16string_view rubricCode);

} // namespace kvx
