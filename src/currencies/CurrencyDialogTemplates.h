#pragma once

#include "toolkit/DialogTemplate.h"

#include <cstdint>
#include <span>

namespace kvx {

// The ids of the dialog's templates and controls: the template table names its
// controls by them and the dialog class inherits them, so each id is written once.
// A row of controls is given by its first id: the others follow it one by one.

struct ManualRatesIds {
    enum : uint16_t {
        kTemplate = 3013,

        kExplanation = 1501,
        kCodeList = 1055,
        kRateLabel = 1502,
        kRateEdit = 1056,
        kNote = 1503,
        kManualBox = 1057,
    };
};

struct RatesUpdateIds {
    enum : uint16_t {
        kPortraitTemplate = 132,
        kLandscapeTemplate = 133,
        kSquareTemplate = 3014,

        kRatesIcon = 148,
        kExplanation = 1501,
        kUpdateNow = 1050,
        kLastUpdate = 1051,
        kAutoUpdateBox = 1052,
        kAutoUpdateNote = 1502,
        kPurgeNote = 1503,
        kPurgeButton = 1054,
    };
};

// The currency dialogs' templates: the manual rates dialog (one layout for every
// screen shape) and the rates update dialog (portrait, landscape and square).
std::span<const DialogTemplate> CurrencyDialogTemplates();

} // namespace kvx
