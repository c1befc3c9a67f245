// kvx-render-pictures: renders the program's SVG pictures at the sizes its screens
// draw them, so that the program shows them without Qt Svg.
//
//   kvx-render-pictures <sizes file> <svg folder> <output folder>
//
// The sizes file has one line per picture, "NAME WxH [WxH...]" ('#' begins a
// comment); each size is written to <output folder>/NAME/WxH.argb: the pixels as
// QImage::Format_ARGB32_Premultiplied holds them (32-bit words of this machine's
// byte order, row after row without padding), which the program shows without
// decoding anything.

#include "toolkit/SvgPictureRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "kvx-render-pictures: %s\n", qPrintable(message));
    return 1;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <sizes file> <svg folder> <output folder>\n", argv[0]);
        return 2;
    }
    // The same raster engine as the program's, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString sizesFile = QString::fromLocal8Bit(argv[1]);
    const QString svgFolder = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    const QByteArray sizes = ReadFile(sizesFile);
    if (sizes.isEmpty())
        return Fail(sizesFile + QStringLiteral(" cannot be read"));
    static const QRegularExpression kSize(QStringLiteral("^([1-9][0-9]{0,3})x([1-9][0-9]{0,3})$"));
    for (QString line : QString::fromUtf8(sizes).split(QLatin1Char('\n'))) {
        line = line.left(line.indexOf(QLatin1Char('#'))).simplified();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        const QString& name = fields.front();
        const QByteArray svg =
            ReadFile(svgFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (svg.isEmpty())
            return Fail(name + QStringLiteral(".svg cannot be read"));
        if (!QDir().mkpath(output + QLatin1Char('/') + name))
            return Fail(output + QLatin1Char('/') + name + QStringLiteral(" cannot be made"));
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QRegularExpressionMatch size = kSize.match(fields[i]);
            if (!size.hasMatch())
                return Fail(name + QStringLiteral(": not a size: ") + fields[i]);
            const QImage image = kvx::RenderSvgPicture(
                svg, QSize(size.captured(1).toInt(), size.captured(2).toInt()));
            if (image.isNull())
                return Fail(name + QStringLiteral(".svg is no SVG that Qt Svg draws"));
            const QString file = output + QLatin1Char('/') + name + QLatin1Char('/') + fields[i] +
                                 QStringLiteral(".argb");
            QFile out(file);
            const auto bytes = static_cast<qint64>(image.sizeInBytes());
            if (image.bytesPerLine() != image.width() * 4 || !out.open(QIODevice::WriteOnly) ||
                out.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes)
                return Fail(file + QStringLiteral(" cannot be written"));
        }
    }
    return 0;
}
