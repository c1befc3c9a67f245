#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct ConvertIds {
    enum : uint16_t {
        kPortraitTemplate = 104,
        kLandscapeTemplate = 105,
        kSquareTemplate = 136,

        kTitle = 1026,
        kEntry = 1003,
        kResult = 1031,
        kFromLabel = 1502,
        kFromList = 1027,
        kToLabel = 1503,
        kToList = 1033,
        kClearKey = 1034,
        kFirstKey = 1010, // '0' to '9', then . - + * / e
        kDecimalKey = kFirstKey + 10,
        kLastKey = kFirstKey + 15,
        kBackspaceKey = 1032,
        kSwapKey = 1054,
        // Beneath the result: its compound form ("5 ft 6 15/16 in") for the
        // units people write that way, and the rates behind a currency result.
        kCompoundLine = 1055,
        kRatesLine = 1056,
        // Marks the pair of units shown as a favourite, or unmarks it.
        kFavouriteStar = 1057,
    };
};

// The portrait, landscape and square templates of the conversion screen.
std::span<const DialogTemplate> ConvertTemplates();

} // namespace kvx
