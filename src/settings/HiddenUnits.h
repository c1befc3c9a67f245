#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kvx {

class SettingsStore;
class UnitCatalogue;
struct Rubric;

// The section of one rubric's hidden-unit list: "NonAffichage\" and the code.

// Sets the hidden flag of every unit whose name, without regard to letter case,
// is listed in its rubric's stored list. Runs on a freshly built catalogue, whose
// flags are all 0.
void ApplyHiddenUnits(UnitCatalogue& catalogue, const SettingsStore& settings);

// Replaces each rubric's stored list by the names of its hidden units, in unit
// order, all lists in one transaction. A rubric with units gets "Count" (0 when
// nothing is hidden); the list of a rubric without units is left as it is. False
// when a write failed, and then nothing was written.
bool WriteHiddenUnits(SettingsStore& settings, std::span<const Rubric> rubrics);

} // namespace kvx
