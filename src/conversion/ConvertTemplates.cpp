#include "conversion/ConvertTemplates.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// Conversion screen. The same 29 controls in the three layouts: the fixed
// controls have a rectangle per layout, the 16 keys form a grid of adjacent
// square keys from the keypad's origin. The two lines beneath the result share
// one place, where they take the room left between the result and the controls
// below it: the compound form and the rates never come together, as no currency
// is written in parts.
// The favourite star lies in room that no other control takes, near the result,
// so that the controls keep their places in every layout.
struct ConvertPlaces {
    ControlTemplate title, entry, result, fromLabel, fromList, toLabel, toList, clear, backspace,
        swap, star;
    int16_t keypadX, keypadY, keySize;
    int16_t lineX, lineY, lineWidth, lineHeight;
};

constexpr ControlTemplate ResultLine(const ConvertPlaces& places, uint16_t id, uint32_t style) {
    return ControlTemplate{id,           K::Static,    style | StyleHidden, u"",
                           places.lineX, places.lineY, places.lineWidth,    places.lineHeight};
}

constexpr ControlTemplate Star(int16_t x, int16_t y, int16_t size) {
    return ControlTemplate{
        ConvertIds::kFavouriteStar, K::PushButton, StyleHidden, u"", x, y, size, size};
}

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

constexpr std::array<ControlTemplate, 29> ConvertControls(const ConvertPlaces& p) {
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
        ResultLine(p, ConvertIds::kCompoundLine, StyleNone),
        ResultLine(p, ConvertIds::kRatesLine, StyleNotify),
        p.star,
    };
}

constexpr uint32_t kListStyle = StyleSorted | StyleVScroll;
constexpr uint32_t kEntryStyle = StyleBorder | StyleHScroll;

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
    Star(12, 70, 16), 96, 39, 16, 2, 52, 92, 14});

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
    Star(126, 48, 16), 150, 2, 16, 2, 49, 99, 10});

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
    Star(88, 42, 10), 104, 2, 14, 2, 60, 157, 5});

constexpr std::array kTemplates{
    DialogTemplate{ConvertIds::kPortraitTemplate, 160, 165, u"200", kDialogFont, kDialogFontPoints,
                   kConvertPortrait},
    DialogTemplate{ConvertIds::kLandscapeTemplate, 214, 116, u"200", kDialogFont, kDialogFontPoints,
                   kConvertLandscape},
    DialogTemplate{ConvertIds::kSquareTemplate, 160, 114, u"200", kDialogFont, kDialogFontPoints,
                   kConvertSquare},
};

} // namespace

std::span<const DialogTemplate> ConvertTemplates() {
    return kTemplates;
}

} // namespace kvx
