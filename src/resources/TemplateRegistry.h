#pragma once

// Where dialogs find their templates: the program's own, and any table another
// part registers (tests build small dialogs of their own this way).

#include "resources/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// Later registrations are searched first. The table must outlive its use.
void RegisterDialogTemplates(std::span<const DialogTemplate> templates);
void UnregisterDialogTemplates(std::span<const DialogTemplate> templates);

// Null for an id no table holds.
const DialogTemplate* FindDialogTemplate(uint16_t id);

} // namespace kvx
