/*
 * Holds the program's own dialog templates in constexpr tables: the about box, the rubric grid and
 * the conversion screen, each in portrait, landscape and square layouts. ProgramDialogTemplates
 * hands the table out. Each ControlTemplate gives an id, kind, style, text, then x, y, cx and cy
 * in dialog units. Each DialogTemplate gives a template id, width, height, caption text id, font
 * and controls. Control and template ids come from the per-dialog structs of DialogIds.h, so the
 * code that reaches a control uses the same number as its table.
 */
#include "resources/DialogIds.h"
#include "resources/DialogTemplate.h"

#include <array>

namespace kvx {

namespace {

// Every template here names this face at 8 points. DialogFont treats this face as the
// application's own font, so only the point size and the template units matter.
constexpr const char16_t* kDialogFont = u"MS Shell Dlg";
constexpr uint16_t kDialogFontPoints = 8;

using K = ControlKind;

// About box. The texts are language text ids; the two link lines and the icons
// carry no wording.
constexpr uint32_t kLinkStyle = StyleCentre | StyleNotify | StyleNoWrap;

// The array order is not top-down screen order: the year line at y 14 follows the description at y
// 30. Anything walking the array sees the controls in this order. The three layouts list the same
// twelve ids in the same order.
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

// Conversion screen. The same 26 controls in the three layouts: the fixed
// controls have a rectangle per layout, the 16 keys form a grid of adjacent
// square keys from the keypad's origin.
struct ConvertPlaces {
    // The ten fixed controls, each given its own rectangle per layout.
    ControlTemplate title, entry, result, fromLabel, fromList, toLabel, toList, clear, backspace,
        swap;
    // The keypad's top-left corner and the side of every square key, in dialog units.
    int16_t keypadX, keypadY, keySize;
};

// x is keypadX + column×keySize and y is keypadY + row×keySize. With the portrait origin (96, 39)
// and size 16, row 2 column 3 lands at (144, 71), 16×16. The next key starts exactly where this
// one ends.
constexpr ControlTemplate Key(const ConvertPlaces& places, uint16_t id, const char16_t* text,
                              int row, int column) {
    return ControlTemplate{id,
                           K::PushButton,
                           StyleNone,
                           text,
                           static_cast<int16_t>(places.keypadX + column * places.keySize),
                           static_cast<int16_t>(places.keypadY + row * places.keySize),
                           places.keySize,
                           places.keySize};
}

// The order is the eight fixed controls, the sixteen keys in id order from kFirstKey to kLastKey,
// then backspace and swap, which makes the 26 of the array's size. The keypad rows read 1 2 3 -, 4
// 5 6 decimal, 7 8 9 0 and + * / e. The id order differs from the placement, so "0" is id 1010 but
// sits at row 2, column 3.
constexpr std::array<ControlTemplate, 26> ConvertControls(const ConvertPlaces& p) {
    return {
        p.title,
        p.entry,
        p.result,
        p.fromLabel,
        p.fromList,
        p.toLabel,
        p.toList,
        p.clear,
        Key(p, ConvertIds::kFirstKey, u"0", 2, 3),
        Key(p, ConvertIds::kFirstKey + 1, u"1", 0, 0),
        Key(p, ConvertIds::kFirstKey + 2, u"2", 0, 1),
        Key(p, ConvertIds::kFirstKey + 3, u"3", 0, 2),
        Key(p, ConvertIds::kFirstKey + 4, u"4", 1, 0),
        Key(p, ConvertIds::kFirstKey + 5, u"5", 1, 1),
        Key(p, ConvertIds::kFirstKey + 6, u"6", 1, 2),
        Key(p, ConvertIds::kFirstKey + 7, u"7", 2, 0),
        Key(p, ConvertIds::kFirstKey + 8, u"8", 2, 1),
        Key(p, ConvertIds::kFirstKey + 9, u"9", 2, 2),
        Key(p, ConvertIds::kDecimalKey, u"204", 1, 3),
        Key(p, ConvertIds::kFirstKey + 11, u"-", 0, 3),
        Key(p, ConvertIds::kFirstKey + 12, u"+", 3, 0),
        Key(p, ConvertIds::kFirstKey + 13, u"*", 3, 1),
        Key(p, ConvertIds::kFirstKey + 14, u"/", 3, 2),
        Key(p, ConvertIds::kLastKey, u"e", 3, 3),
        p.backspace,
        p.swap,
    };
}

// Both unit lists use the sorted and vertical-scroll bits. The entry field has a border and
// scrolls sideways rather than wrapping.
constexpr uint32_t kListStyle = StyleSorted | StyleVScroll;
constexpr uint32_t kEntryStyle = StyleBorder | StyleHScroll;

// The portrait keypad is 4×16 = 64 units each way from (96, 39). It reaches x 160, the template
// width, and y 103, just above the from label at y 104.
constexpr auto kConvertPortrait = ConvertControls(ConvertPlaces{
    ControlTemplate{ConvertIds::kTitle, K::Static, StyleCentre, u"", 0, 2, 159, 16},
    ControlTemplate{ConvertIds::kEntry, K::Edit, kEntryStyle, u"", 24, 20, 110, 16},
    ControlTemplate{ConvertIds::kResult, K::Static, StyleNone, u"", 2, 43, 90, 8},
    ControlTemplate{ConvertIds::kFromLabel, K::Static, StyleNone, u"201", 2, 104, 70, 8},
    ControlTemplate{ConvertIds::kFromList, K::DropDownList, kListStyle, u"", 2, 114, 157, 127},
    ControlTemplate{ConvertIds::kToLabel, K::Static, StyleNone, u"202", 2, 138, 70, 8},
    ControlTemplate{ConvertIds::kToList, K::DropDownList, kListStyle, u"", 2, 148, 157, 125},
    ControlTemplate{ConvertIds::kClearKey, K::OwnerDrawButton, StyleNone, u"GOMME", 4, 19, 18, 18},
    ControlTemplate{ConvertIds::kBackspaceKey, K::PushButton, StyleNone, u"<<", 139, 20, 16, 16},
    ControlTemplate{ConvertIds::kSwapKey, K::OwnerDrawButton, StyleNone, u"REVERT", 35, 67, 21, 20},
    96, 39, 16});

// The landscape keypad from (150, 2) reaches x 214, the template width, and y 66. The from list at
// y 70 starts below it and spans nearly the whole width.
constexpr auto kConvertLandscape = ConvertControls(ConvertPlaces{
    ControlTemplate{ConvertIds::kTitle, K::Static, StyleCentre, u"", 0, 0, 131, 16},
    ControlTemplate{ConvertIds::kEntry, K::Edit, kEntryStyle, u"", 2, 19, 99, 16},
    ControlTemplate{ConvertIds::kResult, K::Static, StyleNone, u"", 2, 40, 99, 8},
    ControlTemplate{ConvertIds::kFromLabel, K::Static, StyleNone, u"201", 2, 60, 70, 8},
    ControlTemplate{ConvertIds::kFromList, K::DropDownList, kListStyle, u"", 2, 70, 211, 90},
    ControlTemplate{ConvertIds::kToLabel, K::Static, StyleNone, u"202", 2, 88, 70, 8},
    ControlTemplate{ConvertIds::kToList, K::DropDownList, kListStyle, u"", 2, 97, 211, 100},
    ControlTemplate{ConvertIds::kClearKey, K::OwnerDrawButton, StyleNone, u"GOMME", 102, 35, 18,
                    18},
    ControlTemplate{ConvertIds::kBackspaceKey, K::PushButton, StyleNone, u"<<", 104, 19, 16, 16},
    ControlTemplate{ConvertIds::kSwapKey, K::OwnerDrawButton, StyleNone, u"REVERT", 124, 25, 21,
                    20},
    150, 2, 16});

// The square keypad uses 14-unit keys from (104, 2), reaching x 160 and y 58. The entry and
// result, 98 wide from x 2, end at x 100, left of the keypad.
constexpr auto kConvertSquare = ConvertControls(ConvertPlaces{
    ControlTemplate{ConvertIds::kTitle, K::Static, StyleCentre, u"", 1, 1, 97, 8},
    ControlTemplate{ConvertIds::kEntry, K::Edit, kEntryStyle, u"", 2, 11, 98, 14},
    ControlTemplate{ConvertIds::kResult, K::Static, StyleNone, u"", 2, 52, 98, 8},
    ControlTemplate{ConvertIds::kFromLabel, K::Static, StyleNone, u"201", 2, 65, 70, 8},
    ControlTemplate{ConvertIds::kFromList, K::DropDownList, kListStyle, u"", 2, 75, 157, 70},
    ControlTemplate{ConvertIds::kToLabel, K::Static, StyleNone, u"202", 2, 90, 70, 8},
    ControlTemplate{ConvertIds::kToList, K::DropDownList, kListStyle, u"", 2, 100, 157, 90},
    ControlTemplate{ConvertIds::kClearKey, K::OwnerDrawButton, StyleNone, u"GOMME", 44, 27, 14, 14},
    ControlTemplate{ConvertIds::kBackspaceKey, K::PushButton, StyleNone, u"<<", 86, 27, 14, 14},
    ControlTemplate{ConvertIds::kSwapKey, K::OwnerDrawButton, StyleNone, u"REVERT", 2, 27, 21, 20},
    104, 2, 14});

// Rubric grid. Nineteen picture buttons row by row in id order, the next-page
// button in the last cell; the buttons carry no text, their pictures come from
// the rubric codes.
constexpr ControlTemplate RubricButton(int index, int16_t x, int16_t y, int16_t size) {
    // Ids run 1401 + index, so indexes 0 to 18 give 1401 to 1419.
    const auto id = static_cast<uint16_t>(RubricGridIds::kFirstRubricButton + index);
    return ControlTemplate{id, K::OwnerDrawButton, StyleNone, u"", x, y, size, size};
}
constexpr ControlTemplate NextPageButton(int16_t x, int16_t y, int16_t size) {
    // The next-page button has its own id, 3020, outside the 1401–1419 run of rubric buttons.
    const uint16_t id = RubricGridIds::kNextPageButton;
    return ControlTemplate{id, K::OwnerDrawButton, StyleNone, u"NEXTPAGE", x, y, size, size};
}

// Portrait: four buttons a row, five rows. The eighteenth button stands one unit
// left of its column.
constexpr std::array kGridPortrait{
    RubricButton(0, 2, 1, 30),      RubricButton(1, 44, 1, 30),    RubricButton(2, 86, 1, 30),
    RubricButton(3, 128, 1, 30),    RubricButton(4, 2, 34, 30),    RubricButton(5, 44, 34, 30),
    RubricButton(6, 86, 34, 30),    RubricButton(7, 128, 34, 30),  RubricButton(8, 2, 67, 30),
    RubricButton(9, 44, 67, 30),    RubricButton(10, 86, 67, 30),  RubricButton(11, 128, 67, 30),
    RubricButton(12, 2, 100, 30),   RubricButton(13, 44, 100, 30), RubricButton(14, 86, 100, 30),
    RubricButton(15, 128, 100, 30), RubricButton(16, 2, 133, 30),  RubricButton(17, 43, 133, 30),
    RubricButton(18, 86, 133, 30),  NextPageButton(128, 133, 30),
};

// Landscape: five buttons a row, four rows.
constexpr std::array kGridLandscape{
    RubricButton(0, 3, 0, 28),     RubricButton(1, 48, 0, 28),    RubricButton(2, 93, 0, 28),
    RubricButton(3, 138, 0, 28),   RubricButton(4, 183, 0, 28),   RubricButton(5, 3, 29, 28),
    RubricButton(6, 48, 29, 28),   RubricButton(7, 93, 29, 28),   RubricButton(8, 138, 29, 28),
    RubricButton(9, 183, 29, 28),  RubricButton(10, 3, 58, 28),   RubricButton(11, 48, 58, 28),
    RubricButton(12, 93, 58, 28),  RubricButton(13, 138, 58, 28), RubricButton(14, 183, 58, 28),
    RubricButton(15, 3, 87, 28),   RubricButton(16, 48, 87, 28),  RubricButton(17, 93, 87, 28),
    RubricButton(18, 138, 87, 28), NextPageButton(183, 87, 28),
};

// Square: five buttons a row, four rows, packed closer.
constexpr std::array kGridSquare{
    RubricButton(0, 0, 0, 28),    RubricButton(1, 33, 0, 28),   RubricButton(2, 66, 0, 28),
    RubricButton(3, 99, 0, 28),   RubricButton(4, 131, 0, 28),  RubricButton(5, 0, 29, 28),
    RubricButton(6, 33, 29, 28),  RubricButton(7, 66, 29, 28),  RubricButton(8, 99, 29, 28),
    RubricButton(9, 131, 29, 28), RubricButton(10, 0, 58, 28),  RubricButton(11, 33, 58, 28),
    RubricButton(12, 66, 58, 28), RubricButton(13, 99, 58, 28), RubricButton(14, 131, 58, 28),
    RubricButton(15, 0, 87, 28),  RubricButton(16, 33, 87, 28), RubricButton(17, 66, 87, 28),
    RubricButton(18, 99, 87, 28), NextPageButton(131, 87, 28),
};

// Portrait templates are 160×165 and landscape ones 214×116. Square ones are 160×114, except the
// about box at 160×132. FitDialogScale scales every template to the dialog area, so these sizes
// fix proportions, not pixels. The captions are the language text ids "100", "250" and "200".
constexpr std::array kTemplates{
    DialogTemplate{AboutIds::kPortraitTemplate, 160, 165, u"100", kDialogFont, kDialogFontPoints,
                   kAboutPortrait},
    DialogTemplate{AboutIds::kLandscapeTemplate, 214, 116, u"100", kDialogFont, kDialogFontPoints,
                   kAboutLandscape},
    DialogTemplate{AboutIds::kSquareTemplate, 160, 132, u"100", kDialogFont, kDialogFontPoints,
                   kAboutSquare},
    DialogTemplate{RubricGridIds::kPortraitTemplate, 160, 165, u"250", kDialogFont,
                   kDialogFontPoints, kGridPortrait},
    DialogTemplate{RubricGridIds::kLandscapeTemplate, 214, 116, u"250", kDialogFont,
                   kDialogFontPoints, kGridLandscape},
    DialogTemplate{RubricGridIds::kSquareTemplate, 160, 114, u"250", kDialogFont, kDialogFontPoints,
                   kGridSquare},
    DialogTemplate{ConvertIds::kPortraitTemplate, 160, 165, u"200", kDialogFont, kDialogFontPoints,
                   kConvertPortrait},
    DialogTemplate{ConvertIds::kLandscapeTemplate, 214, 116, u"200", kDialogFont, kDialogFontPoints,
                   kConvertLandscape},
    DialogTemplate{ConvertIds::kSquareTemplate, 160, 114, u"200", kDialogFont, kDialogFontPoints,
                   kConvertSquare},
};

} // namespace

// The span views a static constexpr table, so it stays valid for the whole program. Unlike the
// currency templates, nothing is registered here.
std::span<const DialogTemplate> ProgramDialogTemplates() {
    return kTemplates;
}

} // namespace kvx
