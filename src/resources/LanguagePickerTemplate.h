#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The language picker, one layout for every screen shape. It is kept apart from
// the localised dialogs' templates: the picker runs before any language is chosen
// and carries no language text ids.
std::span<const DialogTemplate> LanguagePickerTemplates();

} // namespace kvx
