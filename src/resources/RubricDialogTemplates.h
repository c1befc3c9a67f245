#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The portrait, landscape and square templates of the dialog that hides units.
// Kept apart from the other dialogs' templates and registered by the dialog on
// first use.
std::span<const DialogTemplate> OptionsDialogTemplates();

// The rubric sort dialog, one layout for every screen shape.
std::span<const DialogTemplate> SortDialogTemplates();

} // namespace kvx
