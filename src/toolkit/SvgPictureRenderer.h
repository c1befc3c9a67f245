#pragma once

// The one drawing of an SVG picture into pixels, shared by the build's picture
// renderer and the picture module, so that a picture rendered when the program is
// built and one rendered while it runs are the same pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kvx {

// The picture stretched over the whole image, on transparent premultiplied ARGB.
// Null when the data is no SVG that Qt Svg draws.
QImage RenderSvgPicture(const QByteArray& svg, QSize size);

} // namespace kvx
