#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// Templates 106 (portrait), 107 (landscape) and 138 (square) of the dialog that
// hides units. Kept apart from the other dialogs' templates and registered by the
// dialog on first use.
std::span<const DialogTemplate> OptionsDialogTemplates();

// Template 3016 of the rubric sort dialog, one layout for every screen shape.
std::span<const DialogTemplate> SortDialogTemplates();

} // namespace kvx
