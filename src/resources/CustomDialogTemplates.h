#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// Template 3022 of the custom units editor, one layout for every screen shape.
std::span<const DialogTemplate> CustomDialogTemplates();

} // namespace kvx
