#include "settings/HiddenUnits.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace kvx {

namespace {

// The position of a value named as "Item%d" writes it (the registry compares
// names without regard to ASCII case), or nothing for any other name.
std::optional<int32_t> ItemPosition(std::u16string_view valueName) {
    const std::u16string_view prefix = stored::kHiddenItemPrefix;
    if (valueName.size() <= prefix.size() ||
        !EqualsIgnoringAsciiCase(valueName.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::u16string_view digits = valueName.substr(prefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == u'0'))
        return std::nullopt;
    int64_t position = 0;
    for (const char16_t digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        position = position * 10 + (digit - u'0');
    }
    if (position > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(position);
}

// The names that positions 0 to count - 1 hold. Only the values that exist are
// read, so a damaged "Count" near 2^31 costs no more than the stored items; a
// position without its item reads as the empty name, as each read would give.
std::vector<std::u16string> ListedNames(const SettingsStore& settings, std::u16string_view section,
                                        int32_t count) {
    std::vector<std::u16string> names;
    if (count <= 0)
        return names;
    std::set<int32_t> present;
    for (const std::u16string& valueName : settings.ValueNames(section)) {
        const std::optional<int32_t> position = ItemPosition(valueName);
        if (position && *position < count && present.insert(*position).second)
            names.push_back(settings.ReadString(section, valueName));
    }
    if (static_cast<int64_t>(present.size()) < count)
        names.emplace_back();
    return names;
}

} // namespace

void ApplyHiddenUnits(UnitCatalogue& catalogue, const SettingsStore& settings) {
    for (Rubric& rubric : catalogue.Rubrics()) {
        // A rubric not built has nothing to hide, and its list costs reads.
        if (rubric.units.empty())
            continue;
        const int32_t count = settings.Read(stored::HiddenUnitCount(rubric.code));
        for (const std::u16string& name :
             ListedNames(settings, stored::HiddenUnitsSection(rubric.code), count)) {
            for (UnitDef& unit : rubric.units) {
                if (EqualsIgnoringCase(unit.Name(), name))
                    unit.SetHidden(1);
            }
        }
    }
}

bool WriteHiddenUnits(SettingsStore& settings, std::span<const Rubric> rubrics) {
    // One transaction for every list: a program killed in the middle leaves the
    // old lists or the new ones, never a section removed and half rewritten.
    const Registry::WriteResult written = settings.WriteInOneTransaction([&] {
        for (const Rubric& rubric : rubrics) {
            // A rubric without units in memory comes from a build that stopped
            // early or a missing file: its stored list still holds the user's
            // choice for the next time its units are there.
            if (rubric.units.empty())
                continue;
            if (!settings.RemoveSection(settings.Root() + u"\\" +
                                        stored::HiddenUnitsSection(rubric.code)))
                return false;
            int32_t count = 0;
            for (const UnitDef& unit : rubric.units) {
                if (unit.Hidden() == 0)
                    continue;
                if (!settings.Write(stored::HiddenUnit(rubric.code, count), unit.Name()))
                    return false;
                ++count;
            }
            if (!settings.Write(stored::HiddenUnitCount(rubric.code), count))
                return false;
        }
        return true;
    });
    return written.HasValue();
}

} // namespace kvx
