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

        kFirstRubricButton = 1401, // one a rubric of the page, row by row
        kNextPageButton = 3020,
    };
};

// The portrait, landscape and square templates of the rubric grid.
std::span<const DialogTemplate> RubricGridTemplates();

} // namespace kvx
