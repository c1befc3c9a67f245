#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct CustomUnitsIds {
    enum : uint16_t {
        kTemplate = 3022,

        kTextBox = 3028,
        kHelpButton = 57670,
    };
};

// The custom units editor, one layout for every screen shape.
std::span<const DialogTemplate> CustomDialogTemplates();

} // namespace kvx
