#include "conversion/StoredResultFormat.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <string>

namespace kvx {

ResultFormat ReadStoredResultFormat(const SettingsStore& settings, std::u16string_view code) {
    ResultFormat format;
    const int32_t notation = settings.Read(stored::Notation(code));
    format.notation = notation >= static_cast<int32_t>(ResultNotation::General) &&
                              notation <= static_cast<int32_t>(ResultNotation::Fixed)
                          ? static_cast<ResultNotation>(notation)
                          : ResultNotation::General;
    const stored::Value<int32_t> stored = stored::Precision(code);
    const int32_t precision = settings.Read(stored);
    format.precision =
        precision >= 0 && precision <= kMaxResultPrecision ? precision : stored.fallback;
    return format;
}

} // namespace kvx
