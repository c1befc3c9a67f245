#pragma once

#include "resources/DialogTemplate.h"

#include <span>

namespace kvx {

// The currency dialogs: template 3013 of the manual rates dialog (one layout
// for every screen shape) and templates 132 (portrait), 133 (landscape) and 3014
// (square) of the rates update dialog.
std::span<const DialogTemplate> CurrencyDialogTemplates();

// Registers them beside the program's templates, once.
void RegisterCurrencyDialogTemplates();

} // namespace kvx
