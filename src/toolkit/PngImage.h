#pragma once

// PNG data read as PNG and nothing else. A Qt image reader that may detect the
// format asks every image-format plugin of the system about the data, even when
// the format is named, and so loads them all (GIF, JPEG, ICO, SVG with Qt Svg).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kvx {

// Null when the file or data is no PNG image.
QImage ReadPngFile(const QString& file);
QImage ReadPngData(const QByteArray& data);

} // namespace kvx
