#pragma once

// The words of one source's part in an update, for the update dialog and kvx
// alike: "ECB: 30 rates of 11 Dec 2026", "UN: the server's answer could not be
// read".

#include "currencies/RatesUpdate.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

inline constexpr uint16_t kSourceRatesText = 5063;
inline constexpr uint16_t kSourceNoConnectionText = 5064;
inline constexpr uint16_t kSourceUnusableAnswerText = 5065;
inline constexpr uint16_t kSourceNotUpdatedText = 5066;

// `text` gives a language text by its id; `day` writes a "YYYY-MM-DD" day as the
// reader expects it.
std::u16string DescribeSourceOutcome(const SourceOutcome& outcome,
                                     const std::function<std::u16string(uint16_t)>& text,
                                     const std::function<std::u16string(const std::string&)>& day);

// Whether the outcomes say that only some of the sources failed, so that the
// update stored what the others gave.
bool IsPartialUpdate(const std::vector<SourceOutcome>& outcomes);

} // namespace kvx
