/*
 * Turns dialog-template units into pixels for one screen area. MeasureFontUnits measures a font's
 * average letter width and line height. FitDialogScale turns those into the pixel size of one
 * horizontal and one vertical dialog unit, scaled so the whole template fits the area.
 * MapDialogRect then places each control rectangle with that scale. ShapeOf and
 * ChooseTemplateByShape pick the portrait, landscape or square template, and BarHeight sizes the
 * screen's bars.
 */
#include "platform/ui/DialogLayout.h"

#include "platform/ui/QtText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace kvx {

// Any non-positive size or measure returns a default DialogScale. Otherwise a unit is a quarter of
// the average letter width across and an eighth of the line height down, scaled by one factor for
// both axes. Example: average width 6, height 16, a 160×165 template and a 480×600 area give unitX
// 1.5 and unitY 2. Across is 480/240 = 2 and down is 600/330 ≈ 1.82, so the factor is 1.82.
DialogScale FitDialogScale(int cx, int cy, QSize area, FontUnits reference,
                           int referencePixelSize) {
    DialogScale scale;
    if (cx <= 0 || cy <= 0 || reference.averageWidth <= 0 || reference.height <= 0 ||
        referencePixelSize <= 0)
        return scale;
    const double unitX = reference.averageWidth / 4;
    const double unitY = reference.height / 8;
    // Each side is clamped to at least 1, so an empty area gives a tiny but positive factor rather
    // than zero.
    const double across = std::max(area.width(), 1) / (cx * unitX);
    const double down = std::max(area.height(), 1) / (cy * unitY);
    const double factor = std::min(across, down);
    scale.unitX = unitX * factor;
    scale.unitY = unitY * factor;
    // The font shrinks or grows with the units, but never below 1 pixel.
    scale.fontPixelSize = std::max(1, static_cast<int>(std::floor(referencePixelSize * factor)));
    return scale;
}

// Each edge is rounded on its own, not the width, so adjacent controls such as the keypad keys
// share edges without gaps or overlaps. Negative widths are clamped to 0.
QRect MapDialogRect(const DialogScale& scale, int x, int y, int cx, int cy) {
    const int left = static_cast<int>(std::lround(x * scale.unitX));
    const int top = static_cast<int>(std::lround(y * scale.unitY));
    const int right = static_cast<int>(std::lround((x + cx) * scale.unitX));
    const int bottom = static_cast<int>(std::lround((y + cy) * scale.unitY));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

FontUnits MeasureFontUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The average is taken over all 52 ASCII letters.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return FontUnits{metrics.horizontalAdvance(letters) / letters.size(), metrics.height()};
}

QFont DialogFont(const char16_t* face) {
    QFont font = QApplication::font();
    // A null face, an empty face or "MS Shell Dlg" keeps the application font's family.
    if (face && std::u16string_view(face) != u"MS Shell Dlg" && *face)
        font.setFamily(ToQString(face));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

ScreenShape ShapeOf(QSize screen) {
    // Equal sides count as Square.
    if (screen.width() < screen.height())
        return ScreenShape::Portrait;
    if (screen.height() < screen.width())
        return ScreenShape::Landscape;
    return ScreenShape::Square;
}

uint16_t ChooseTemplateByShape(QSize screen, uint16_t portrait, uint16_t landscape,
                               uint16_t square) {
    switch (ShapeOf(screen)) {
    case ScreenShape::Portrait:
        return portrait;
    case ScreenShape::Landscape:
        return landscape;
    case ScreenShape::Square:
        break;
    }
    return square;
}

// The bars get 26 pixels per 240 pixels of the shorter side, never less than 18. At 480×640 that
// is 26×480/240 = 52.
int BarHeight(QSize screen) {
    const int shorter = std::min(screen.width(), screen.height());
    return std::max(18, static_cast<int>(std::lround(26.0 * shorter / 240)));
}

} // namespace kvx
