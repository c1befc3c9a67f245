#pragma once

// Where dialogs find their templates: each dialog registers its own table before
// it first needs it, and tests register small tables of their own the same way.

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// Later registrations are searched first. The table must outlive its use.
void RegisterDialogTemplates(std::span<const DialogTemplate> templates);
void UnregisterDialogTemplates(std::span<const DialogTemplate> templates);

// Registers the table unless it is registered already; returns `templateId`, so
// that a dialog can register its table in its constructor's initialiser.
uint16_t RegisterDialogTemplatesOnce(std::span<const DialogTemplate> templates,
                                     uint16_t templateId);

// Null for an id no table holds.
const DialogTemplate* FindDialogTemplate(uint16_t id);

} // namespace kvx
