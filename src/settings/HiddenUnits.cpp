#include "settings/HiddenUnits.h"

#include "catalogue/UnitCatalogue.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

namespace kvx {

namespace {

using stored::kHiddenCount;

std::u16string ItemValueName(int position) {
    return stored::Numbered(stored::kHiddenItemPrefix, position);
}

} // namespace

std::u16string HiddenUnitsSection(std::u16string_view code) {
    return std::u16string(stored::kHiddenUnitsPrefix) + std::u16string(code);
}

void ApplyHiddenUnits(UnitCatalogue& catalogue, const SettingsStore& settings) {
    for (Rubric& rubric : catalogue.rubrics()) {
        const std::u16string section = HiddenUnitsSection(rubric.code);
        const int32_t count = settings.ReadInt(section, kHiddenCount, 0);
        for (int32_t position = 0; position < count; ++position) {
            const std::u16string name = settings.ReadString(section, ItemValueName(position));
            for (UnitDef& unit : rubric.units) {
                if (EqualsIgnoringAsciiCase(unit.name(), name))
                    unit.setHidden(1);
            }
        }
    }
}

bool WriteHiddenUnits(SettingsStore& settings, std::span<const Rubric> rubrics) {
    bool written = true;
    for (const Rubric& rubric : rubrics) {
        const std::u16string section = HiddenUnitsSection(rubric.code);
        written = settings.RemoveSection(settings.root() + u"\\" + section) && written;
        if (rubric.units.empty())
            continue;
        int32_t count = 0;
        for (const UnitDef& unit : rubric.units) {
            if (unit.hidden() == 0)
                continue;
            written = settings.WriteString(section, ItemValueName(count), unit.name()) && written;
            ++count;
        }
        written = settings.WriteInt(section, kHiddenCount, count) && written;
    }
    return written;
}

} // namespace kvx
