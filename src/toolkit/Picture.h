#pragma once

// The program's pictures (button pictures, rubric pictures, icons), compiled into
// the program and found by name. Each is drawn stretched over whatever rectangle
// it is given, so one picture serves every screen size.
//
// A picture drawn from SVG comes as the pixels that the build rendered at the
// sizes the screens use (resources/RenderedPictures.h, decoded from the
// program's runs at each drawing); any other size is rendered once by the
// picture module, which alone links Qt Svg. A bitmap picture is read as PNG,
// with its format named: a reader left to guess asks every image-format plugin
// of the system, and so loads them all.

#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace kvx {

class Picture {
public:
    // Null when the program has no picture of that name.
    static std::shared_ptr<const Picture> Load(std::u16string_view name);

    void Draw(QPainter& painter, const QRectF& target) const;
    // Null when the picture cannot be drawn at that size.
    QImage Render(QSize size) const;

private:
    QImage RenderedByTheBuild(QSize size) const;
    QImage RenderFromSvg(QSize size) const;

    QString vector_; // the resource path of the SVG picture; empty for a bitmap
    std::u16string name_;
    QImage bitmap_;
    // Each size that the picture module rendered so far.
    mutable std::vector<QImage> rendered_;
};

} // namespace kvx
