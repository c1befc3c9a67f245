#include "dialogs/AboutTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// About box. The texts are language text ids; the two link lines and the icons
// carry no wording.
constexpr uint32_t kLinkStyle = StyleCentre | StyleNotify | StyleNoWrap;

constexpr std::array kAboutPortrait{
    ControlTemplate{AboutIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 3, 22, 22},
    ControlTemplate{AboutIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 134, 3, 22, 22},
    ControlTemplate{AboutIds::kVersionLine, K::Static, StyleCentre, u"101", 28, 5, 104, 8},
    ControlTemplate{AboutIds::kDescription, K::Static, StyleNone, u"102", 4, 30, 152, 16},
    ControlTemplate{AboutIds::kYearLine, K::Static, StyleCentre, u"103", 28, 14, 104, 8},
    ControlTemplate{AboutIds::kWebLink, K::Static, kLinkStyle, u"", 4, 48, 152, 8},
    ControlTemplate{AboutIds::kAuthorLabel, K::Static, StyleNone, u"104", 4, 61, 152, 8},
    ControlTemplate{AboutIds::kAuthorLink, K::Static, kLinkStyle, u"", 4, 70, 152, 8},
    ControlTemplate{AboutIds::kCommentsLine, K::Static, StyleNone, u"105", 4, 83, 152, 8},
    ControlTemplate{AboutIds::kThanksLine, K::Static, StyleNone, u"106", 4, 92, 152, 8},
    ControlTemplate{AboutIds::kRatesNote, K::Static, StyleNone, u"107", 4, 105, 152, 24},
    ControlTemplate{AboutIds::kWarrantyNote, K::Static, StyleNone, u"108", 4, 132, 152, 24},
};

// Landscape: the version and year between the icons, the links and short lines on
// the left, the two paragraphs on the right.
constexpr std::array kAboutLandscape{
    ControlTemplate{AboutIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 2, 20, 20},
    ControlTemplate{AboutIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 190, 2, 20, 20},
    ControlTemplate{AboutIds::kVersionLine, K::Static, StyleCentre, u"101", 28, 3, 158, 8},
    ControlTemplate{AboutIds::kDescription, K::Static, StyleNone, u"102", 4, 28, 102, 16},
    ControlTemplate{AboutIds::kYearLine, K::Static, StyleCentre, u"103", 28, 12, 158, 8},
    ControlTemplate{AboutIds::kWebLink, K::Static, kLinkStyle, u"", 4, 47, 102, 8},
    ControlTemplate{AboutIds::kAuthorLabel, K::Static, StyleNone, u"104", 4, 59, 102, 8},
    ControlTemplate{AboutIds::kAuthorLink, K::Static, kLinkStyle, u"", 4, 68, 102, 8},
    ControlTemplate{AboutIds::kCommentsLine, K::Static, StyleNone, u"105", 4, 80, 102, 16},
    ControlTemplate{AboutIds::kThanksLine, K::Static, StyleNone, u"106", 4, 97, 102, 16},
    ControlTemplate{AboutIds::kRatesNote, K::Static, StyleNone, u"107", 112, 28, 98, 40},
    ControlTemplate{AboutIds::kWarrantyNote, K::Static, StyleNone, u"108", 112, 72, 98, 40},
};

// Square: the portrait order, packed. Every line of the box does not fit into the
// 114 units of the other square dialogs, and the screen scales any template to fit,
// so this one is taller.
constexpr std::array kAboutSquare{
    ControlTemplate{AboutIds::kProgramIcon, K::Icon, StyleNone, u"ICON128", 4, 1, 16, 16},
    ControlTemplate{AboutIds::kMakerIcon, K::Icon, StyleNone, u"ICON184", 140, 1, 16, 16},
    ControlTemplate{AboutIds::kVersionLine, K::Static, StyleCentre, u"101", 22, 1, 116, 8},
    ControlTemplate{AboutIds::kDescription, K::Static, StyleNone, u"102", 4, 19, 152, 16},
    ControlTemplate{AboutIds::kYearLine, K::Static, StyleCentre, u"103", 22, 9, 116, 8},
    ControlTemplate{AboutIds::kWebLink, K::Static, kLinkStyle, u"", 4, 36, 152, 8},
    ControlTemplate{AboutIds::kAuthorLabel, K::Static, StyleNone, u"104", 4, 46, 152, 8},
    ControlTemplate{AboutIds::kAuthorLink, K::Static, kLinkStyle, u"", 4, 54, 152, 8},
    ControlTemplate{AboutIds::kCommentsLine, K::Static, StyleNone, u"105", 4, 64, 152, 8},
    ControlTemplate{AboutIds::kThanksLine, K::Static, StyleNone, u"106", 4, 72, 152, 8},
    ControlTemplate{AboutIds::kRatesNote, K::Static, StyleNone, u"107", 4, 82, 152, 24},
    ControlTemplate{AboutIds::kWarrantyNote, K::Static, StyleNone, u"108", 4, 107, 152, 24},
};

constexpr std::array kTemplates{
    DialogTemplate{AboutIds::kPortraitTemplate, 160, 165, u"100", kDialogFont, kDialogFontPoints,
                   kAboutPortrait},
    DialogTemplate{AboutIds::kLandscapeTemplate, 214, 116, u"100", kDialogFont, kDialogFontPoints,
                   kAboutLandscape},
    DialogTemplate{AboutIds::kSquareTemplate, 160, 132, u"100", kDialogFont, kDialogFontPoints,
                   kAboutSquare},
};

} // namespace

std::span<const DialogTemplate> AboutTemplates() {
    return kTemplates;
}

} // namespace kvx
