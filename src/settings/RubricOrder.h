#pragma once

#include "catalogue/UnitCatalogue.h"
#include "settings/StoredNames.h"

#include <array>

namespace kvx {

class SettingsStore;

// The rubric index shown at each position of the grid and the rubric menu;
// always a permutation of 0 to 22.
using RubricOrder = std::array<int, kRubricCount>;

// The stored order; an absent position takes its own index. A value already
// taken by an earlier position is raised until it is free, so an incomplete
// store still gives every rubric a place. Run when the grid window starts.
RubricOrder LoadRubricOrder(const SettingsStore& settings);

// The stored order as the sort dialog wrote it, without raising taken values.
RubricOrder ReadRubricOrder(const SettingsStore& settings);

// Writes all 23 positions in one transaction. False when a write failed, and
// then none was written.
bool WriteRubricOrder(SettingsStore& settings, const RubricOrder& order);

} // namespace kvx
