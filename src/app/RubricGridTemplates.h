#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct RubricGridIds {
    enum : uint16_t {
        kPortraitTemplate = 102,
        kLandscapeTemplate = 103,
        kSquareTemplate = 137,
        // Every rubric on one page, for a window that holds them all at the
        // pictures' full size; the dialog is created from the portrait one, the
        // only table that lists every control.
        kWholePortraitTemplate = 139,
        kWholeLandscapeTemplate = 140,
        kWholeSquareTemplate = 141,

        kFirstRubricButton = 1401, // one a rubric of the page, row by row
        kNextPageButton = 3020,
    };
};

// The portrait, landscape and square templates of the rubric grid, paged and whole.
std::span<const DialogTemplate> RubricGridTemplates();

} // namespace kvx
