#pragma once

// How dialog units become pixels on the device screen. A dialog unit is a quarter
// of the dialog font's average character width across and an eighth of its height
// down. The layer keeps that ratio and picks one scale for both axes, the largest
// at which the whole template fits the dialog area, and gives the dialog a font of
// the matching size, so texts keep the room the template gave them at any window
// size. What the template leaves free on a screen of another shape stays free.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

namespace kvx {

// The dialog font's base units at some pixel size: average character width and
// character height, in pixels.
struct FontUnits {
    double averageWidth = 0;
    double height = 0;
};

struct DialogScale {
    double unitX = 1; // pixels per horizontal dialog unit
    double unitY = 1; // pixels per vertical dialog unit
    int fontPixelSize = 1;
    // Where the template's origin lies in the dialog: away from the corner only
    // when the font reached its largest size and the layout is centred in an
    // area larger than it needs.
    QPoint origin{0, 0};
};

// The dialog font's units at a pixel size.
using FontMeasure = std::function<FontUnits(int pixelSize)>;

// The largest font size at which a template of cx × cy dialog units fits the area,
// and the dialog units of that font: texts then have the room the template gave
// them, whatever the rounding of small fonts.
// A font no larger than maxFontPixelSize (0 for no limit): in a window much larger
// than the layout needs, texts and pictures stop growing and the layout is
// centred in the area instead.
DialogScale FitDialogScale(int cx, int cy, QSize area, const FontMeasure& measure,
                           int maxFontPixelSize = 0);

// The desktop's font size in pixels, and the largest the dialogs' font grows to:
// one and a half times it.
int DesktopFontPixelSize();
int LargestDialogFontPixelSize();

// A template rectangle in pixels. Edges are rounded, not sizes, so that adjacent
// controls (the keys of a keypad) stay adjacent.
QRect MapDialogRect(const DialogScale& scale, int x, int y, int cx, int cy);

// Measures a font the way dialog units are defined: the average width of the 52
// Latin letters, and the line height, as text is laid out with them.
FontUnits MeasureFontUnits(const QFont& font);

// The font of dialogs: the desktop's user-interface face for the templates'
// "MS Shell Dlg", any other face as named.
QFont DialogFont(const char16_t* face);

enum class ScreenShape { Portrait, Landscape, Square };

// Taller than wide: portrait; wider than tall: landscape; otherwise square.
ScreenShape ShapeOf(QSize screen);
uint16_t ChooseTemplateByShape(QSize screen, uint16_t portrait, uint16_t landscape,
                               uint16_t square);

// Height of the title bar and of the menu bar: the pocket computer's 26 pixels of a
// 240-pixel-wide screen, scaled with the shorter side of the screen.
int BarHeight(QSize screen);
// The bars' height no higher than the largest dialog font needs.
int CappedBarHeight(QSize screen);

} // namespace kvx
