#include "app/RubricGridTemplates.h"

#include "catalogue/UnitCatalogue.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// Rubric grid. Nineteen picture buttons row by row in id order, the next-page
// button in the last cell; the buttons carry no text, their pictures come from
// the rubric codes.
constexpr ControlTemplate RubricButton(int index, int16_t x, int16_t y, int16_t size) {
    const auto id = static_cast<uint16_t>(RubricGridIds::kFirstRubricButton + index);
    return ControlTemplate{id, K::OwnerDrawButton, StyleNone, u"", x, y, size, size};
}
constexpr ControlTemplate NextPageButton(int16_t x, int16_t y, int16_t size) {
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

// Every rubric at once, row by row at a paged layout's spacing and button size,
// and the next-page button in the cell after the last rubric, where the window
// keeps it hidden. A window holds this grid only when it is large enough for
// the pictures at their full size; smaller ones page.
constexpr std::array<ControlTemplate, kRubricCount + 1>
WholeGrid(int columns, int16_t left, int16_t top, int16_t across, int16_t down, int16_t size) {
    std::array<ControlTemplate, kRubricCount + 1> cells{};
    for (int i = 0; i <= kRubricCount; ++i) {
        const auto x = static_cast<int16_t>(left + (i % columns) * across);
        const auto y = static_cast<int16_t>(top + (i / columns) * down);
        cells[static_cast<size_t>(i)] =
            i < kRubricCount ? RubricButton(i, x, y, size) : NextPageButton(x, y, size);
    }
    return cells;
}

// Portrait: four a row, six rows; landscape: six a row, four rows; square: five
// a row, five rows.
constexpr auto kWholePortrait = WholeGrid(4, 2, 1, 42, 33, 30);
constexpr auto kWholeLandscape = WholeGrid(6, 3, 0, 45, 29, 28);
constexpr auto kWholeSquare = WholeGrid(5, 0, 0, 33, 29, 28);

constexpr std::array kTemplates{
    DialogTemplate{RubricGridIds::kPortraitTemplate, 160, 165, u"250", kDialogFont,
                   kDialogFontPoints, kGridPortrait},
    DialogTemplate{RubricGridIds::kLandscapeTemplate, 214, 116, u"250", kDialogFont,
                   kDialogFontPoints, kGridLandscape},
    DialogTemplate{RubricGridIds::kSquareTemplate, 160, 114, u"250", kDialogFont, kDialogFontPoints,
                   kGridSquare},
    DialogTemplate{RubricGridIds::kWholePortraitTemplate, 160, 198, u"250", kDialogFont,
                   kDialogFontPoints, kWholePortrait},
    DialogTemplate{RubricGridIds::kWholeLandscapeTemplate, 259, 116, u"250", kDialogFont,
                   kDialogFontPoints, kWholeLandscape},
    DialogTemplate{RubricGridIds::kWholeSquareTemplate, 160, 145, u"250", kDialogFont,
                   kDialogFontPoints, kWholeSquare},
};

} // namespace

std::span<const DialogTemplate> RubricGridTemplates() {
    return kTemplates;
}

} // namespace kvx
