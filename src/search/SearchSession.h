#pragma once

// The catalogue that the search service answers with: the user's settings, read
// and never written, the chosen language (English before the first start has
// chosen one) and the conversion session built from them. When the settings
// store's file or the custom units file changes (other hidden units, a rubric's
// precision, new rates, new units), the next request builds it all again.

#include "platform/Registry.h"
#include "session/ConversionSession.h"
#include "session/UnitNames.h"
#include "settings/SettingsStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace kvx {

class SearchSession {
public:
    // `hiveFile` is the user's settings store; a store that does not exist yet
    // reads as empty and is not created.
    SearchSession(std::filesystem::path programFolder, std::filesystem::path hiveFile);
    ~SearchSession();

    // The session, built at the first call and again after the store changed;
    // null when the program's language or definitions cannot be read.
    const ConversionSession* Current();
    // The lookup of the session's units; only while Current() has a session.
    const UnitNames& Names() const;

private:
    struct Built;
    // The times of the settings store and of the custom units file, where they exist.
    using Times = std::pair<std::optional<std::filesystem::file_time_type>,
                            std::optional<std::filesystem::file_time_type>>;
    Times SourceTimes() const;
    std::unique_ptr<Built> Build() const;

    std::filesystem::path programFolder_;
    std::filesystem::path hiveFile_;
    std::unique_ptr<Built> built_;
    Times builtAt_;
    bool tried_ = false;
};

} // namespace kvx
