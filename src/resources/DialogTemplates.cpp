#include "resources/DialogTemplate.h"

#include <array>

namespace kvx {

namespace {

constexpr const char16_t* kDialogFont = u"MS Shell Dlg";
constexpr uint16_t kDialogFontPoints = 8;

using K = ControlKind;

// About box. The texts are language text ids; the two link lines and the icons
// carry no wording.
constexpr uint32_t kLink = StyleCentre | StyleNotify | StyleNoWrap;

constexpr std::array kAboutPortrait{
    ControlTemplate{128, K::Icon, StyleNone, u"ICON128", 4, 3, 22, 22},
    ControlTemplate{184, K::Icon, StyleNone, u"ICON184", 134, 3, 22, 22},
    ControlTemplate{1000, K::Static, StyleCentre, u"101", 28, 5, 104, 8},
    ControlTemplate{1501, K::Static, StyleNone, u"102", 4, 30, 152, 16},
    ControlTemplate{1028, K::Static, StyleCentre, u"103", 28, 14, 104, 8},
    ControlTemplate{1190, K::Static, kLink, u"", 4, 48, 152, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"104", 4, 61, 152, 8},
    ControlTemplate{1189, K::Static, kLink, u"", 4, 70, 152, 8},
    ControlTemplate{1503, K::Static, StyleNone, u"105", 4, 83, 152, 8},
    ControlTemplate{1504, K::Static, StyleNone, u"106", 4, 92, 152, 8},
    ControlTemplate{1505, K::Static, StyleNone, u"107", 4, 105, 152, 24},
    ControlTemplate{1506, K::Static, StyleNone, u"108", 4, 132, 152, 24},
};

// Landscape: the version and year between the icons, the links and short lines on
// the left, the two paragraphs on the right.
constexpr std::array kAboutLandscape{
    ControlTemplate{128, K::Icon, StyleNone, u"ICON128", 4, 2, 20, 20},
    ControlTemplate{184, K::Icon, StyleNone, u"ICON184", 190, 2, 20, 20},
    ControlTemplate{1000, K::Static, StyleCentre, u"101", 28, 3, 158, 8},
    ControlTemplate{1501, K::Static, StyleNone, u"102", 4, 28, 102, 16},
    ControlTemplate{1028, K::Static, StyleCentre, u"103", 28, 12, 158, 8},
    ControlTemplate{1190, K::Static, kLink, u"", 4, 47, 102, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"104", 4, 59, 102, 8},
    ControlTemplate{1189, K::Static, kLink, u"", 4, 68, 102, 8},
    ControlTemplate{1503, K::Static, StyleNone, u"105", 4, 80, 102, 16},
    ControlTemplate{1504, K::Static, StyleNone, u"106", 4, 97, 102, 16},
    ControlTemplate{1505, K::Static, StyleNone, u"107", 112, 28, 98, 40},
    ControlTemplate{1506, K::Static, StyleNone, u"108", 112, 72, 98, 40},
};

// Square: the portrait order, packed. Every line of the box does not fit into the
// 114 units of the other square dialogs, and the screen scales any template to fit,
// so this one is taller.
constexpr std::array kAboutSquare{
    ControlTemplate{128, K::Icon, StyleNone, u"ICON128", 4, 1, 16, 16},
    ControlTemplate{184, K::Icon, StyleNone, u"ICON184", 140, 1, 16, 16},
    ControlTemplate{1000, K::Static, StyleCentre, u"101", 22, 1, 116, 8},
    ControlTemplate{1501, K::Static, StyleNone, u"102", 4, 19, 152, 16},
    ControlTemplate{1028, K::Static, StyleCentre, u"103", 22, 9, 116, 8},
    ControlTemplate{1190, K::Static, kLink, u"", 4, 36, 152, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"104", 4, 46, 152, 8},
    ControlTemplate{1189, K::Static, kLink, u"", 4, 54, 152, 8},
    ControlTemplate{1503, K::Static, StyleNone, u"105", 4, 64, 152, 8},
    ControlTemplate{1504, K::Static, StyleNone, u"106", 4, 72, 152, 8},
    ControlTemplate{1505, K::Static, StyleNone, u"107", 4, 82, 152, 24},
    ControlTemplate{1506, K::Static, StyleNone, u"108", 4, 107, 152, 24},
};

// Conversion screen. The same 26 controls in the three layouts: the fixed
// controls have a rectangle per layout, the 16 keys form a grid of adjacent
// square keys from the keypad's origin.
struct ConvertPlaces {
    ControlTemplate title, entry, result, fromLabel, fromList, toLabel, toList, clear, backspace,
        swap;
    int16_t keypadX, keypadY, keySize;
};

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
        Key(p, 1010, u"0", 2, 3),
        Key(p, 1011, u"1", 0, 0),
        Key(p, 1012, u"2", 0, 1),
        Key(p, 1013, u"3", 0, 2),
        Key(p, 1014, u"4", 1, 0),
        Key(p, 1015, u"5", 1, 1),
        Key(p, 1016, u"6", 1, 2),
        Key(p, 1017, u"7", 2, 0),
        Key(p, 1018, u"8", 2, 1),
        Key(p, 1019, u"9", 2, 2),
        Key(p, 1020, u"204", 1, 3),
        Key(p, 1021, u"-", 0, 3),
        Key(p, 1022, u"+", 3, 0),
        Key(p, 1023, u"*", 3, 1),
        Key(p, 1024, u"/", 3, 2),
        Key(p, 1025, u"e", 3, 3),
        p.backspace,
        p.swap,
    };
}

constexpr uint32_t kListStyle = StyleSorted | StyleVScroll;
constexpr uint32_t kEntryStyle = StyleBorder | StyleHScroll;

constexpr auto kConvertPortrait = ConvertControls(ConvertPlaces{
    ControlTemplate{1026, K::Static, StyleCentre, u"", 0, 2, 159, 16},
    ControlTemplate{1003, K::Edit, kEntryStyle, u"", 24, 20, 110, 16},
    ControlTemplate{1031, K::Static, StyleNone, u"", 2, 43, 90, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"201", 2, 104, 70, 8},
    ControlTemplate{1027, K::DropDownList, kListStyle, u"", 2, 114, 157, 127},
    ControlTemplate{1503, K::Static, StyleNone, u"202", 2, 138, 70, 8},
    ControlTemplate{1033, K::DropDownList, kListStyle, u"", 2, 148, 157, 125},
    ControlTemplate{1034, K::OwnerDrawButton, StyleNone, u"GOMME", 4, 19, 18, 18},
    ControlTemplate{1032, K::PushButton, StyleNone, u"<<", 139, 20, 16, 16},
    ControlTemplate{1054, K::OwnerDrawButton, StyleNone, u"REVERT", 35, 67, 21, 20}, 96, 39, 16});

constexpr auto kConvertLandscape = ConvertControls(ConvertPlaces{
    ControlTemplate{1026, K::Static, StyleCentre, u"", 0, 0, 131, 16},
    ControlTemplate{1003, K::Edit, kEntryStyle, u"", 2, 19, 99, 16},
    ControlTemplate{1031, K::Static, StyleNone, u"", 2, 40, 99, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"201", 2, 60, 70, 8},
    ControlTemplate{1027, K::DropDownList, kListStyle, u"", 2, 70, 211, 90},
    ControlTemplate{1503, K::Static, StyleNone, u"202", 2, 88, 70, 8},
    ControlTemplate{1033, K::DropDownList, kListStyle, u"", 2, 97, 211, 100},
    ControlTemplate{1034, K::OwnerDrawButton, StyleNone, u"GOMME", 102, 35, 18, 18},
    ControlTemplate{1032, K::PushButton, StyleNone, u"<<", 104, 19, 16, 16},
    ControlTemplate{1054, K::OwnerDrawButton, StyleNone, u"REVERT", 124, 25, 21, 20}, 150, 2, 16});

constexpr auto kConvertSquare = ConvertControls(ConvertPlaces{
    ControlTemplate{1026, K::Static, StyleCentre, u"", 1, 1, 97, 8},
    ControlTemplate{1003, K::Edit, kEntryStyle, u"", 2, 11, 98, 14},
    ControlTemplate{1031, K::Static, StyleNone, u"", 2, 52, 98, 8},
    ControlTemplate{1502, K::Static, StyleNone, u"201", 2, 65, 70, 8},
    ControlTemplate{1027, K::DropDownList, kListStyle, u"", 2, 75, 157, 70},
    ControlTemplate{1503, K::Static, StyleNone, u"202", 2, 90, 70, 8},
    ControlTemplate{1033, K::DropDownList, kListStyle, u"", 2, 100, 157, 90},
    ControlTemplate{1034, K::OwnerDrawButton, StyleNone, u"GOMME", 44, 27, 14, 14},
    ControlTemplate{1032, K::PushButton, StyleNone, u"<<", 86, 27, 14, 14},
    ControlTemplate{1054, K::OwnerDrawButton, StyleNone, u"REVERT", 2, 27, 21, 20}, 104, 2, 14});

// Rubric grid. Nineteen picture buttons row by row in id order, the next-page
// button in the last cell; the buttons carry no text, their pictures come from
// the rubric codes.
constexpr ControlTemplate RubricButton(uint16_t id, int16_t x, int16_t y, int16_t size) {
    return ControlTemplate{id, K::OwnerDrawButton, StyleNone, u"", x, y, size, size};
}
constexpr ControlTemplate NextPageButton(int16_t x, int16_t y, int16_t size) {
    return ControlTemplate{3020, K::OwnerDrawButton, StyleNone, u"NEXTPAGE", x, y, size, size};
}

// Portrait: four buttons a row, five rows. Button 1418 stands one unit left of
// its column.
constexpr std::array kGridPortrait{
    RubricButton(1401, 2, 1, 30),    RubricButton(1402, 44, 1, 30),
    RubricButton(1403, 86, 1, 30),   RubricButton(1404, 128, 1, 30),
    RubricButton(1405, 2, 34, 30),   RubricButton(1406, 44, 34, 30),
    RubricButton(1407, 86, 34, 30),  RubricButton(1408, 128, 34, 30),
    RubricButton(1409, 2, 67, 30),   RubricButton(1410, 44, 67, 30),
    RubricButton(1411, 86, 67, 30),  RubricButton(1412, 128, 67, 30),
    RubricButton(1413, 2, 100, 30),  RubricButton(1414, 44, 100, 30),
    RubricButton(1415, 86, 100, 30), RubricButton(1416, 128, 100, 30),
    RubricButton(1417, 2, 133, 30),  RubricButton(1418, 43, 133, 30),
    RubricButton(1419, 86, 133, 30), NextPageButton(128, 133, 30),
};

// Landscape: five buttons a row, four rows.
constexpr std::array kGridLandscape{
    RubricButton(1401, 3, 0, 28),    RubricButton(1402, 48, 0, 28),
    RubricButton(1403, 93, 0, 28),   RubricButton(1404, 138, 0, 28),
    RubricButton(1405, 183, 0, 28),  RubricButton(1406, 3, 29, 28),
    RubricButton(1407, 48, 29, 28),  RubricButton(1408, 93, 29, 28),
    RubricButton(1409, 138, 29, 28), RubricButton(1410, 183, 29, 28),
    RubricButton(1411, 3, 58, 28),   RubricButton(1412, 48, 58, 28),
    RubricButton(1413, 93, 58, 28),  RubricButton(1414, 138, 58, 28),
    RubricButton(1415, 183, 58, 28), RubricButton(1416, 3, 87, 28),
    RubricButton(1417, 48, 87, 28),  RubricButton(1418, 93, 87, 28),
    RubricButton(1419, 138, 87, 28), NextPageButton(183, 87, 28),
};

// Square: five buttons a row, four rows, packed closer.
constexpr std::array kGridSquare{
    RubricButton(1401, 0, 0, 28),    RubricButton(1402, 33, 0, 28),
    RubricButton(1403, 66, 0, 28),   RubricButton(1404, 99, 0, 28),
    RubricButton(1405, 131, 0, 28),  RubricButton(1406, 0, 29, 28),
    RubricButton(1407, 33, 29, 28),  RubricButton(1408, 66, 29, 28),
    RubricButton(1409, 99, 29, 28),  RubricButton(1410, 131, 29, 28),
    RubricButton(1411, 0, 58, 28),   RubricButton(1412, 33, 58, 28),
    RubricButton(1413, 66, 58, 28),  RubricButton(1414, 99, 58, 28),
    RubricButton(1415, 131, 58, 28), RubricButton(1416, 0, 87, 28),
    RubricButton(1417, 33, 87, 28),  RubricButton(1418, 66, 87, 28),
    RubricButton(1419, 99, 87, 28),  NextPageButton(131, 87, 28),
};

constexpr std::array kTemplates{
    DialogTemplate{100, 160, 165, u"100", kDialogFont, kDialogFontPoints, kAboutPortrait},
    DialogTemplate{101, 214, 116, u"100", kDialogFont, kDialogFontPoints, kAboutLandscape},
    DialogTemplate{134, 160, 132, u"100", kDialogFont, kDialogFontPoints, kAboutSquare},
    DialogTemplate{102, 160, 165, u"250", kDialogFont, kDialogFontPoints, kGridPortrait},
    DialogTemplate{103, 214, 116, u"250", kDialogFont, kDialogFontPoints, kGridLandscape},
    DialogTemplate{137, 160, 114, u"250", kDialogFont, kDialogFontPoints, kGridSquare},
    DialogTemplate{104, 160, 165, u"200", kDialogFont, kDialogFontPoints, kConvertPortrait},
    DialogTemplate{105, 214, 116, u"200", kDialogFont, kDialogFontPoints, kConvertLandscape},
    DialogTemplate{136, 160, 114, u"200", kDialogFont, kDialogFontPoints, kConvertSquare},
};

} // namespace

std::span<const DialogTemplate> ProgramDialogTemplates() {
    return kTemplates;
}

} // namespace kvx
