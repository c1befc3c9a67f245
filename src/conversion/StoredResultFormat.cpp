#include "conversion/StoredResultFormat.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <string>

namespace kvx {

ResultFormat ReadStoredResultFormat(const SettingsStore& settings, std::u16string_view code) {
    ResultFormat format;
    const std::u16string rubric(code);
    const int32_t notation =
        settings.ReadInt(stored::kSettings, rubric + std::u16string(stored::kNotationSuffix),
                         stored::kDefaultNotation);
    format.notation = notation >= static_cast<int32_t>(ResultNotation::General) &&
                              notation <= static_cast<int32_t>(ResultNotation::Fixed)
                          ? static_cast<ResultNotation>(notation)
                          : ResultNotation::General;
    const int32_t precision =
        settings.ReadInt(stored::kSettings, rubric + std::u16string(stored::kPrecisionSuffix),
                         stored::kDefaultPrecision);
    format.precision =
        precision >= 0 && precision <= kMaxResultPrecision ? precision : stored::kDefaultPrecision;
    return format;
}

} // namespace kvx
