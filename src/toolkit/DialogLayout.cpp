#include "toolkit/DialogLayout.h"

#include "toolkit/QtText.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace kvx {

DialogScale FitDialogScale(int cx, int cy, QSize area, const FontMeasure& measure,
                           int maxFontPixelSize) {
    constexpr int kReferenceSize = 100;
    DialogScale scale;
    if (cx <= 0 || cy <= 0)
        return scale;
    const auto fits = [&](const FontUnits& units) {
        return cx * units.averageWidth / 4 <= area.width() &&
               cy * units.height / 8 <= area.height();
    };
    // Fonts grow nearly in proportion to their size: start from the proportional
    // guess, then step to the largest size that really fits.
    const FontUnits reference = measure(kReferenceSize);
    if (reference.averageWidth <= 0 || reference.height <= 0)
        return scale;
    const double across = area.width() / (cx * reference.averageWidth / 4);
    const double down = area.height() / (cy * reference.height / 8);
    int size = std::max(1, static_cast<int>(std::floor(kReferenceSize * std::min(across, down))));
    FontUnits units = measure(size);
    while (fits(units)) {
        const FontUnits larger = measure(size + 1);
        if (!fits(larger))
            break;
        ++size;
        units = larger;
    }
    while (size > 1 && !fits(units))
        units = measure(--size);
    const bool capped = maxFontPixelSize > 0 && size > maxFontPixelSize;
    if (capped) {
        size = maxFontPixelSize;
        units = measure(size);
    }
    scale.unitX = units.averageWidth / 4;
    scale.unitY = units.height / 8;
    scale.fontPixelSize = size;
    if (capped)
        scale.origin = QPoint(
            std::max(0, static_cast<int>(std::lround((area.width() - cx * scale.unitX) / 2))),
            std::max(0, static_cast<int>(std::lround((area.height() - cy * scale.unitY) / 2))));
    return scale;
}

QRect MapDialogRect(const DialogScale& scale, int x, int y, int cx, int cy) {
    const int left = static_cast<int>(std::lround(x * scale.unitX));
    const int top = static_cast<int>(std::lround(y * scale.unitY));
    const int right = static_cast<int>(std::lround((x + cx) * scale.unitX));
    const int bottom = static_cast<int>(std::lround((y + cy) * scale.unitY));
    return QRect(left + scale.origin.x(), top + scale.origin.y(), std::max(0, right - left),
                 std::max(0, bottom - top));
}

int DesktopFontPixelSize() {
    return std::max(1, QFontInfo(QApplication::font()).pixelSize());
}

int LargestDialogFontPixelSize() {
    return static_cast<int>(std::lround(1.5 * DesktopFontPixelSize()));
}

FontUnits MeasureFontUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // A line as labels lay it out, which may be a pixel taller than the font.
    const int line =
        metrics
            .boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::AlignLeft | Qt::TextWordWrap, letters)
            .height();
    return FontUnits{
        static_cast<double>(metrics.horizontalAdvance(letters)) / letters.size(),
        static_cast<double>(std::max({metrics.height(), metrics.lineSpacing(), line}))};
}

QFont DialogFont(const char16_t* face) {
    QFont font = QApplication::font();
    if (face && std::u16string_view(face) != u"MS Shell Dlg" && *face)
        font.setFamily(ToQString(face));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

ScreenShape ShapeOf(QSize screen) {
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

int BarHeight(QSize screen) {
    const int shorter = std::min(screen.width(), screen.height());
    return std::max(18, static_cast<int>(std::lround(26.0 * shorter / 240)));
}

int CappedBarHeight(QSize screen) {
    // The bars' texts are two fifths of their height.
    return std::min(BarHeight(screen), std::max(18, LargestDialogFontPixelSize() * 5 / 2));
}

} // namespace kvx
