#include "toolkit/PngImage.h"

#include <QBuffer>
#include <QImageReader>

namespace kvx {

namespace {

QImage ReadPng(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QImage ReadPngFile(const QString& file) {
    QImageReader reader(file, "png");
    return ReadPng(reader);
}

QImage ReadPngData(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    return ReadPng(reader);
}

} // namespace kvx
