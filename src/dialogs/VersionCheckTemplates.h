#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct VersionCheckIds {
    enum : uint16_t {
        kPortraitTemplate = 130,
        kLandscapeTemplate = 131,
        kSquareTemplate = 135,

        kProgramIcon = 128,
        kMakerIcon = 184,
        kStatus = 5000,
        kFirstLinkButton = 5001,
        kSecondLinkButton = 5002,
        kLinkNote = 5003,
        kVersionLine = 5004,
    };
};

// The portrait, landscape and square templates of the version check.
std::span<const DialogTemplate> VersionCheckTemplates();

} // namespace kvx
