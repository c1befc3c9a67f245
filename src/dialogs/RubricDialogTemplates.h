#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct OptionsIds {
    enum : uint16_t {
        kPortraitTemplate = 106,
        kLandscapeTemplate = 107,
        kSquareTemplate = 138,

        kRubricLabel = 1501,
        kRubricList = 1038,
        kUnitList = 1037,
        kShowAll = 1039,
        kHideAll = 1040,
        kHint = 1502,
    };
};

struct SortRubricsIds {
    enum : uint16_t {
        kTemplate = 3016,

        kRubricList = 1038,
        kUpButton = 3024,
        kDownButton = 3025,
        kRestoreButton = 3027,
    };
};

// The portrait, landscape and square templates of the dialog that hides units.
// Kept apart from the other dialogs' templates and registered by the dialog on
// first use.
std::span<const DialogTemplate> OptionsDialogTemplates();

// The rubric sort dialog, one layout for every screen shape.
std::span<const DialogTemplate> SortDialogTemplates();

} // namespace kvx
