#include "dialogs/VersionCheckTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// The icons flank the installed version; the status below it has room for three
// lines; the two link buttons and their note appear only for a newer version.
constexpr std::array kPortrait{
    ControlTemplate{VersionCheckIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 4, 22, 22},
    ControlTemplate{VersionCheckIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 134, 4, 22, 22},
    ControlTemplate{VersionCheckIds::kVersionLine, K::Static, StyleCentre, u"151", 28, 10, 104, 10},
    ControlTemplate{VersionCheckIds::kStatus, K::Static, StyleCentre, u"", 4, 34, 152, 36},
    ControlTemplate{VersionCheckIds::kFirstLinkButton, K::PushButton, StyleHidden, u"152", 30, 78,
                    100, 14},
    ControlTemplate{VersionCheckIds::kSecondLinkButton, K::PushButton, StyleHidden, u"153", 30, 98,
                    100, 14},
    ControlTemplate{VersionCheckIds::kLinkNote, K::Static, StyleCentre | StyleHidden, u"154", 4,
                    120, 152, 24},
};

// Landscape: the status on the left, the buttons and their note on the right.
constexpr std::array kLandscape{
    ControlTemplate{VersionCheckIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 3, 20, 20},
    ControlTemplate{VersionCheckIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 190, 3, 20, 20},
    ControlTemplate{VersionCheckIds::kVersionLine, K::Static, StyleCentre, u"151", 28, 8, 158, 10},
    ControlTemplate{VersionCheckIds::kStatus, K::Static, StyleCentre, u"", 4, 32, 100, 48},
    ControlTemplate{VersionCheckIds::kFirstLinkButton, K::PushButton, StyleHidden, u"152", 112, 32,
                    98, 14},
    ControlTemplate{VersionCheckIds::kSecondLinkButton, K::PushButton, StyleHidden, u"153", 112, 50,
                    98, 14},
    ControlTemplate{VersionCheckIds::kLinkNote, K::Static, StyleCentre | StyleHidden, u"154", 112,
                    68, 98, 32},
};

// Square: the portrait order, packed.
constexpr std::array kSquare{
    ControlTemplate{VersionCheckIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 2, 18, 18},
    ControlTemplate{VersionCheckIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 138, 2, 18, 18},
    ControlTemplate{VersionCheckIds::kVersionLine, K::Static, StyleCentre, u"151", 24, 7, 112, 10},
    ControlTemplate{VersionCheckIds::kStatus, K::Static, StyleCentre, u"", 4, 24, 152, 30},
    ControlTemplate{VersionCheckIds::kFirstLinkButton, K::PushButton, StyleHidden, u"152", 4, 58,
                    74, 14},
    ControlTemplate{VersionCheckIds::kSecondLinkButton, K::PushButton, StyleHidden, u"153", 82, 58,
                    74, 14},
    ControlTemplate{VersionCheckIds::kLinkNote, K::Static, StyleCentre | StyleHidden, u"154", 4, 76,
                    152, 24},
};

constexpr std::array kTemplates{
    DialogTemplate{VersionCheckIds::kPortraitTemplate, 160, 150, u"150", kDialogFont,
                   kDialogFontPoints, kPortrait},
    DialogTemplate{VersionCheckIds::kLandscapeTemplate, 214, 110, u"150", kDialogFont,
                   kDialogFontPoints, kLandscape},
    DialogTemplate{VersionCheckIds::kSquareTemplate, 160, 104, u"150", kDialogFont,
                   kDialogFontPoints, kSquare},
};

} // namespace

std::span<const DialogTemplate> VersionCheckTemplates() {
    return kTemplates;
}

} // namespace kvx
