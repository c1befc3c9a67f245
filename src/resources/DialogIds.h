#pragma once

// The ids of each dialog's templates and controls, one struct per dialog. The
// template tables name their controls by these ids, and the dialog class inherits
// its struct, so each id is written once and the template and the code that
// reaches its controls cannot drift apart. Rows of controls are given by their
// first id: the others follow it one by one.
//
// Menu bars, menu commands and language texts are not in here: their ids belong
// to the language modules.

#include <cstdint>

namespace kvx {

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

struct RubricGridIds {
    enum : uint16_t {
        kPortraitTemplate = 102,
        kLandscapeTemplate = 103,
        kSquareTemplate = 137,

        kFirstRubricButton = 1401, // one a rubric of the page, row by row
        kNextPageButton = 3020,
    };
};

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
    };
};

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

struct LanguagePickerIds {
    enum : uint16_t {
        kTemplate = 90,

        kHeader = 90,
        kScrollBar = 91,
        kFirstSlot = 92, // the slots from the top down
        kFooter = 98,
    };
};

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

struct CustomUnitsIds {
    enum : uint16_t {
        kTemplate = 3022,

        kTextBox = 3028,
        kHelpButton = 57670,
    };
};

} // namespace kvx
