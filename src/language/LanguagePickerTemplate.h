#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct LanguagePickerIds {
    enum : uint16_t {
        kTemplate = 90,

        kHeader = 90,
        kScrollBar = 91,
        kFirstSlot = 92, // the slots from the top down
        kFooter = 98,
    };
};

// The language picker, one layout for every screen shape. It is kept apart from
// the localised dialogs' templates: the picker runs before any language is chosen
// and carries no language text ids.
std::span<const DialogTemplate> LanguagePickerTemplates();

} // namespace kvx
