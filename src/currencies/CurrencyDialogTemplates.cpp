#include "currencies/CurrencyDialogTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

constexpr uint32_t kCodeListStyle = StyleNotify | StyleVScroll | StyleBorder;
constexpr uint32_t kRateEditStyle = StyleRight | StyleHScroll | StyleBorder;

// Manual rates: the codes on the left, the selected code's rate on the right,
// and the manual mark across the whole width, where its label has room.
constexpr std::array kManualRates{
    ControlTemplate{ManualRatesIds::kExplanation, K::Static, StyleNone, u"401", 4, 2, 152, 10},
    ControlTemplate{ManualRatesIds::kCodeList, K::ListBox, kCodeListStyle, u"", 4, 14, 56, 70},
    ControlTemplate{ManualRatesIds::kRateLabel, K::Static, StyleNone, u"403", 66, 14, 90, 8},
    ControlTemplate{ManualRatesIds::kRateEdit, K::Edit, kRateEditStyle, u"", 66, 24, 90, 12},
    ControlTemplate{ManualRatesIds::kNote, K::Static, StyleNone, u"404", 66, 42, 90, 44},
    ControlTemplate{ManualRatesIds::kManualBox, K::CheckBox, StyleNone, u"402", 4, 88, 152, 20},
};

// Rates update, portrait (and square): the update button with the last update
// under it (three lines: the rates' day and source and the download's), then the
// automatic update and its clean-up button.
constexpr std::array kUpdatePortrait{
    ControlTemplate{RatesUpdateIds::kRatesIcon, K::Icon, StyleNone, u"ICON148", 4, 4, 16, 16},
    ControlTemplate{RatesUpdateIds::kExplanation, K::Static, StyleNone, u"351", 24, 4, 132, 18},
    ControlTemplate{RatesUpdateIds::kUpdateNow, K::PushButton, StyleNone, u"352", 24, 24, 80, 14},
    ControlTemplate{RatesUpdateIds::kLastUpdate, K::Static, StyleNone, u"", 4, 42, 152, 26},
    ControlTemplate{RatesUpdateIds::kAutoUpdateBox, K::CheckBox, StyleNone, u"353", 4, 70, 152, 20},
    ControlTemplate{RatesUpdateIds::kAutoUpdateNote, K::Static, StyleNone, u"354", 4, 92, 152, 34},
    ControlTemplate{RatesUpdateIds::kPurgeNote, K::Static, StyleNone, u"355", 4, 130, 118, 18},
    ControlTemplate{RatesUpdateIds::kPurgeButton, K::OwnerDrawButton, StyleNone, u"REVERT", 128,
                    128, 22, 22},
};

// Landscape: the manual update on the left, the automatic update on the right.
constexpr std::array kUpdateLandscape{
    ControlTemplate{RatesUpdateIds::kRatesIcon, K::Icon, StyleNone, u"ICON148", 4, 4, 16, 16},
    ControlTemplate{RatesUpdateIds::kExplanation, K::Static, StyleNone, u"351", 24, 4, 80, 26},
    ControlTemplate{RatesUpdateIds::kUpdateNow, K::PushButton, StyleNone, u"352", 4, 34, 100, 14},
    ControlTemplate{RatesUpdateIds::kLastUpdate, K::Static, StyleNone, u"", 4, 52, 100, 44},
    ControlTemplate{RatesUpdateIds::kAutoUpdateBox, K::CheckBox, StyleNone, u"353", 110, 4, 100,
                    20},
    ControlTemplate{RatesUpdateIds::kAutoUpdateNote, K::Static, StyleNone, u"354", 110, 26, 100,
                    50},
    ControlTemplate{RatesUpdateIds::kPurgeNote, K::Static, StyleNone, u"355", 110, 86, 72, 24},
    ControlTemplate{RatesUpdateIds::kPurgeButton, K::OwnerDrawButton, StyleNone, u"REVERT", 186, 84,
                    22, 22},
};

constexpr std::array kTemplates{
    DialogTemplate{ManualRatesIds::kTemplate, 160, 114, u"400", kDialogFont, kDialogFontPoints,
                   kManualRates},
    DialogTemplate{RatesUpdateIds::kPortraitTemplate, 160, 150, u"350", kDialogFont,
                   kDialogFontPoints, kUpdatePortrait},
    DialogTemplate{RatesUpdateIds::kLandscapeTemplate, 214, 110, u"350", kDialogFont,
                   kDialogFontPoints, kUpdateLandscape},
    DialogTemplate{RatesUpdateIds::kSquareTemplate, 160, 150, u"350", kDialogFont,
                   kDialogFontPoints, kUpdatePortrait},
};

} // namespace

std::span<const DialogTemplate> CurrencyDialogTemplates() {
    return kTemplates;
}

} // namespace kvx
