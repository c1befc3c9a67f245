#include "settings/RubricOrder.h"

#include "platform/Registry.h"
#include "settings/SettingsStore.h"

#include <string>

namespace kvx {

namespace {

bool IsRubricIndex(int value) {
    return value >= 0 && value < kRubricCount;
}

int ReadPosition(const SettingsStore& settings, int position) {
    return settings.Read(stored::RubricAtPosition(position));
}

// Only a damaged store holds values outside 0 to 22 or the same index twice.
// The first position holding an index keeps it; every other position gets one of
// the indices left over, in ascending order, so that the grid and the menu always
// show each rubric once.
RubricOrder CompletePermutation(const std::array<int, kRubricCount>& values) {
    std::array<bool, kRubricCount> taken{};
    std::array<bool, kRubricCount> keep{};
    for (int position = 0; position < kRubricCount; ++position) {
        const int value = values[position];
        if (IsRubricIndex(value) && !taken[value]) {
            taken[value] = true;
            keep[position] = true;
        }
    }
    RubricOrder order{};
    int next = 0;
    for (int position = 0; position < kRubricCount; ++position) {
        if (keep[position]) {
            order[position] = values[position];
            continue;
        }
        while (taken[next])
            ++next;
        taken[next] = true;
        order[position] = next;
    }
    return order;
}

} // namespace

RubricOrder LoadRubricOrder(const SettingsStore& settings) {
    std::array<int, kRubricCount> values{};
    std::array<bool, kRubricCount> taken{};
    for (int position = 0; position < kRubricCount; ++position) {
        int value = ReadPosition(settings, position);
        // Raising stops once the value leaves the index range: such a value is
        // replaced when the permutation is completed.
        while (IsRubricIndex(value) && taken[value])
            ++value;
        if (IsRubricIndex(value))
            taken[value] = true;
        values[position] = value;
    }
    return CompletePermutation(values);
}

RubricOrder ReadRubricOrder(const SettingsStore& settings) {
    std::array<int, kRubricCount> values{};
    for (int position = 0; position < kRubricCount; ++position)
        values[position] = ReadPosition(settings, position);
    return CompletePermutation(values);
}

bool WriteRubricOrder(SettingsStore& settings, const RubricOrder& order) {
    // All positions in one transaction: a part of a new order over the old one
    // would show some rubrics twice until the repair moves them.
    const Registry::WriteResult written = settings.WriteInOneTransaction([&] {
        for (int position = 0; position < kRubricCount; ++position) {
            if (!settings.Write(stored::RubricAtPosition(position), order[position]))
                return false;
        }
        return true;
    });
    return written.HasValue();
}

} // namespace kvx
