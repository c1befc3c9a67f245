#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct AboutIds {
    enum : uint16_t {
        kPortraitTemplate = 100,
        kLandscapeTemplate = 101,
        kSquareTemplate = 134,

        kProgramIcon = 128,
        kMakerIcon = 184,
        kVersionLine = 1000,
        kYearLine = 1028,
        kAuthorLink = 1189,
        kWebLink = 1190,
        // The lines of language text, top down.
        kDescription = 1501,
        kAuthorLabel = 1502,
        kCommentsLine = 1503,
        kThanksLine = 1504,
        kRatesNote = 1505,
        kWarrantyNote = 1506,
    };
};

// The portrait, landscape and square templates of the about box.
std::span<const DialogTemplate> AboutTemplates();

} // namespace kvx
