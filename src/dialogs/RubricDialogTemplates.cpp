#include "dialogs/RubricDialogTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// Hiding units: the rubric drop-down with its label on top, the checked unit list,
// the two buttons that check or clear every box, and the hint. The drop-down's
// height is that of its open list.
constexpr uint32_t kUnitListStyle = StyleSorted | StyleCheckBoxes | StyleVScroll | StyleBorder;

constexpr std::array kOptionsPortrait{
    ControlTemplate{OptionsIds::kRubricLabel, K::Static, StyleRight, u"301", 2, 3, 46, 8},
    ControlTemplate{OptionsIds::kRubricList, K::DropDownList, StyleNone, u"", 50, 1, 93, 139},
    ControlTemplate{OptionsIds::kUnitList, K::ListView, kUnitListStyle, u"", 10, 18, 140, 100},
    ControlTemplate{OptionsIds::kShowAll, K::PushButton, StyleNone, u"302", 2, 121, 75, 14},
    ControlTemplate{OptionsIds::kHideAll, K::PushButton, StyleNone, u"303", 83, 121, 75, 14},
    ControlTemplate{OptionsIds::kHint, K::Static, StyleCentre, u"304", 0, 138, 160, 26},
};

// Landscape: the buttons stacked on the left of the list.
constexpr std::array kOptionsLandscape{
    ControlTemplate{OptionsIds::kRubricLabel, K::Static, StyleRight, u"301", 70, 2, 46, 8},
    ControlTemplate{OptionsIds::kRubricList, K::DropDownList, StyleNone, u"", 118, 0, 93, 139},
    ControlTemplate{OptionsIds::kUnitList, K::ListView, kUnitListStyle, u"", 72, 18, 140, 70},
    ControlTemplate{OptionsIds::kShowAll, K::PushButton, StyleNone, u"302", 2, 18, 69, 14},
    ControlTemplate{OptionsIds::kHideAll, K::PushButton, StyleNone, u"303", 2, 38, 69, 14},
    ControlTemplate{OptionsIds::kHint, K::Static, StyleCentre, u"304", 54, 90, 159, 26},
};

constexpr std::array kOptionsSquare{
    ControlTemplate{OptionsIds::kRubricLabel, K::Static, StyleRight, u"301", 2, 2, 46, 8},
    ControlTemplate{OptionsIds::kRubricList, K::DropDownList, StyleNone, u"", 50, 0, 93, 139},
    ControlTemplate{OptionsIds::kUnitList, K::ListView, kUnitListStyle, u"", 10, 18, 140, 58},
    ControlTemplate{OptionsIds::kShowAll, K::PushButton, StyleNone, u"302", 2, 78, 75, 12},
    ControlTemplate{OptionsIds::kHideAll, K::PushButton, StyleNone, u"303", 83, 78, 75, 12},
    ControlTemplate{OptionsIds::kHint, K::Static, StyleCentre, u"304", 0, 90, 160, 24},
};

// Sorting rubrics: the list of rubrics, and beside it the picture buttons that
// move the selected rubric up and down and the one that restores the catalogue
// order. The buttons' captions name their pictures.
constexpr std::array kSortRubrics{
    ControlTemplate{SortRubricsIds::kRubricList, K::ListBox,
                    StyleNotify | StyleVScroll | StyleBorder, u"", 1, 1, 121, 114},
    ControlTemplate{SortRubricsIds::kUpButton, K::OwnerDrawButton, StyleNone, u"FLUP", 130, 10, 24,
                    24},
    ControlTemplate{SortRubricsIds::kDownButton, K::OwnerDrawButton, StyleNone, u"FLDWN", 130, 47,
                    24, 24},
    ControlTemplate{SortRubricsIds::kRestoreButton, K::OwnerDrawButton, StyleNone, u"REVERT", 131,
                    92, 21, 20},
};

constexpr std::array kOptionsTemplates{
    DialogTemplate{OptionsIds::kPortraitTemplate, 160, 165, u"300", kDialogFont, kDialogFontPoints,
                   kOptionsPortrait},
    DialogTemplate{OptionsIds::kLandscapeTemplate, 214, 116, u"300", kDialogFont, kDialogFontPoints,
                   kOptionsLandscape},
    DialogTemplate{OptionsIds::kSquareTemplate, 160, 114, u"300", kDialogFont, kDialogFontPoints,
                   kOptionsSquare},
};

constexpr std::array kSortTemplates{
    DialogTemplate{SortRubricsIds::kTemplate, 160, 116, u"500", kDialogFont, kDialogFontPoints,
                   kSortRubrics},
};

} // namespace

std::span<const DialogTemplate> OptionsDialogTemplates() {
    return kOptionsTemplates;
}

std::span<const DialogTemplate> SortDialogTemplates() {
    return kSortTemplates;
}

} // namespace kvx
