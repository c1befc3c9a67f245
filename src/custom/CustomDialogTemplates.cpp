#include "custom/CustomDialogTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// The text box fills the dialog above the help button. Long formula lines scroll
// sideways instead of wrapping, so that each line of the file stays one line.
constexpr std::array kEditCustomUnits{
    ControlTemplate{CustomUnitsIds::kTextBox, K::Edit,
                    StyleMultiLine | StyleVScroll | StyleHScroll | StyleBorder, u"", 0, 0, 160, 99},
    ControlTemplate{CustomUnitsIds::kHelpButton, K::PushButton, StyleNone, u"551", 23, 101, 113,
                    14},
};

constexpr std::array kTemplates{
    DialogTemplate{CustomUnitsIds::kTemplate, 160, 116, u"550", kDialogFont, kDialogFontPoints,
                   kEditCustomUnits},
};

} // namespace

std::span<const DialogTemplate> CustomDialogTemplates() {
    return kTemplates;
}

} // namespace kvx
