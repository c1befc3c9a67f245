#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The currency dialogs' templates: the manual rates dialog (one layout for every
// screen shape) and the rates update dialog (portrait, landscape and square).
std::span<const DialogTemplate> CurrencyDialogTemplates();

// Registers them beside the program's templates, once.
void RegisterCurrencyDialogTemplates();

} // namespace kvx
