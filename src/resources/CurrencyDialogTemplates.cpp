#include "resources/CurrencyDialogTemplates.h"

#include "resources/TemplateRegistry.h"

#include <array>

namespace kvx {

namespace {

constexpr const char16_t* kDialogFont = u"MS Shell Dlg";
constexpr uint16_t kDialogFontPoints = 8;

using K = ControlKind;

constexpr uint32_t kCodeList = StyleNotify | StyleVScroll | StyleBorder;
constexpr uint32_t kRateEdit = StyleRight | StyleHScroll | StyleBorder;

// Manual rates: the codes on the left, the selected code's rate on the right,
// and the manual mark across the whole width, where its label has room.
constexpr std::array kManualRates{
    ControlTemplate{1501, K::Static, StyleNone, u"401", 4, 2, 152, 10},
    ControlTemplate{1055, K::ListBox, kCodeList, u"", 4, 14, 56, 70},
    ControlTemplate{1502, K::Static, StyleNone, u"403", 66, 14, 90, 8},
    ControlTemplate{1056, K::Edit, kRateEdit, u"", 66, 24, 90, 12},
    ControlTemplate{1503, K::Static, StyleNone, u"404", 66, 42, 90, 44},
    ControlTemplate{1057, K::CheckBox, StyleNone, u"402", 4, 88, 152, 20},
};

// Rates update, portrait (and square): the update button with the last update
// under it, then the automatic update and its clean-up button.
constexpr std::array kUpdatePortrait{
    ControlTemplate{148, K::Icon, StyleNone, u"ICON148", 4, 4, 16, 16},
    ControlTemplate{1501, K::Static, StyleNone, u"351", 24, 4, 132, 18},
    ControlTemplate{1050, K::PushButton, StyleNone, u"352", 24, 24, 80, 14},
    ControlTemplate{1051, K::Static, StyleNone, u"", 4, 42, 152, 18},
    ControlTemplate{1052, K::CheckBox, StyleNone, u"353", 4, 64, 152, 20},
    ControlTemplate{1502, K::Static, StyleNone, u"354", 4, 86, 152, 34},
    ControlTemplate{1503, K::Static, StyleNone, u"355", 4, 126, 118, 18},
    ControlTemplate{1054, K::OwnerDrawButton, StyleNone, u"REVERT", 128, 124, 22, 22},
};

// Landscape: the manual update on the left, the automatic update on the right.
constexpr std::array kUpdateLandscape{
    ControlTemplate{148, K::Icon, StyleNone, u"ICON148", 4, 4, 16, 16},
    ControlTemplate{1501, K::Static, StyleNone, u"351", 24, 4, 80, 26},
    ControlTemplate{1050, K::PushButton, StyleNone, u"352", 4, 34, 100, 14},
    ControlTemplate{1051, K::Static, StyleNone, u"", 4, 52, 100, 26},
    ControlTemplate{1052, K::CheckBox, StyleNone, u"353", 110, 4, 100, 20},
    ControlTemplate{1502, K::Static, StyleNone, u"354", 110, 26, 100, 50},
    ControlTemplate{1503, K::Static, StyleNone, u"355", 110, 86, 72, 18},
    ControlTemplate{1054, K::OwnerDrawButton, StyleNone, u"REVERT", 186, 84, 22, 22},
};

constexpr std::array kTemplates{
    DialogTemplate{3013, 160, 114, u"400", kDialogFont, kDialogFontPoints, kManualRates},
    DialogTemplate{132, 160, 150, u"350", kDialogFont, kDialogFontPoints, kUpdatePortrait},
    DialogTemplate{133, 214, 110, u"350", kDialogFont, kDialogFontPoints, kUpdateLandscape},
    DialogTemplate{3014, 160, 150, u"350", kDialogFont, kDialogFontPoints, kUpdatePortrait},
};

} // namespace

std::span<const DialogTemplate> CurrencyDialogTemplates() {
    return kTemplates;
}

void RegisterCurrencyDialogTemplates() {
    static const bool registered = [] {
        RegisterDialogTemplates(CurrencyDialogTemplates());
        return true;
    }();
    (void)registered;
}

} // namespace kvx
