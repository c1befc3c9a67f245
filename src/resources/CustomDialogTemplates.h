#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The custom units editor, one layout for every screen shape.
std::span<const DialogTemplate> CustomDialogTemplates();

} // namespace kvx
