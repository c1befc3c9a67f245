#pragma once

#include "conversion/Arithmetic.h"
#include "settings/StoredNames.h"

#include <string_view>

namespace kvx {

class SettingsStore;

inline constexpr int kMaxResultPrecision = 10;

// How a rubric's results are written: its notation and precision.
struct ResultFormat {
    ResultNotation notation = ResultNotation::General;
    int precision = stored::kDefaultPrecision;
};

// The notation and precision the conversion screen stored for a rubric (by its
// code), or the defaults for a rubric never opened. A stored value out of range
// (the settings were edited by hand) counts as no value and reads as the default.
ResultFormat ReadStoredResultFormat(const SettingsStore& settings, std::u16string_view code);

} // namespace kvx
