// kvx-render-pictures: renders the program's SVG pictures at the sizes its screens
// draw them, so that the program shows them without Qt Svg.
//
//   kvx-render-pictures <sizes file> <svg folder> <output source>
//
// The sizes file has one line per picture, "NAME WxH [WxH...]" ('#' begins a
// comment); a size marked "WxH*" is one that the first screen draws. The output
// is a C++ source holding every size's pixels as QImage::Format_ARGB32_Premultiplied
// holds them (32-bit words of this machine's byte order, row after row without
// padding), stored as runs (resources/PixelRuns.h), and their table
// (resources/RenderedPictures.h). The marked sizes come first, together, and the
// others follow size by size: the program's pages are made resident 64 KiB at a
// time, so this keeps what a start draws apart from what it does not.

#include "resources/PixelRuns.h"
#include "toolkit/SvgPictureRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "kvx-render-pictures: %s\n", qPrintable(message));
    return 1;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Rendered {
    QString name;
    QSize size;
    bool firstScreen = false;
    QImage image;
};

// A row of the pixel block's literal: octal escapes, which never run into the
// next character as hexadecimal ones can.
void AppendEscaped(QByteArray& source, const uchar* bytes, qsizetype count) {
    static constexpr qsizetype kRowBytes = 64;
    for (qsizetype row = 0; row < count; row += kRowBytes) {
        source += "    \"";
        for (qsizetype i = row; i < std::min(count, row + kRowBytes); ++i) {
            const uchar byte = bytes[i];
            const char escape[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                                   char('0' + (byte & 7))};
            source.append(escape, sizeof escape);
        }
        source += "\"\n";
    }
}

QByteArray SourceOf(std::vector<Rendered> pictures) {
    // The marked sizes first; then each size with all its pictures, sizes in the
    // order the file names them first; within each, the file's order.
    std::vector<QSize> sizes;
    for (const Rendered& picture : pictures)
        if (std::find(sizes.begin(), sizes.end(), picture.size) == sizes.end())
            sizes.push_back(picture.size);
    const auto rank = [&](const Rendered& picture) {
        return picture.firstScreen
                   ? 0
                   : 1 + (std::find(sizes.begin(), sizes.end(), picture.size) - sizes.begin());
    };
    std::stable_sort(pictures.begin(), pictures.end(),
                     [&](const Rendered& a, const Rendered& b) { return rank(a) < rank(b); });

    QByteArray pixels;
    QByteArray table;
    for (const Rendered& picture : pictures) {
        const std::vector<uint8_t> runs = kvx::pixelruns::Encode(
            {reinterpret_cast<const uint32_t*>(picture.image.constBits()),
             static_cast<size_t>(picture.image.width()) * picture.image.height()});
        table += QStringLiteral("    RenderedPicture{u\"%1\", %2, %3, %4, %5, %6},\n")
                     .arg(picture.name)
                     .arg(picture.size.width())
                     .arg(picture.size.height())
                     .arg(pixels.size())
                     .arg(runs.size())
                     .arg(picture.firstScreen ? QStringLiteral("true") : QStringLiteral("false"))
                     .toUtf8();
        pixels.append(reinterpret_cast<const char*>(runs.data()), qsizetype(runs.size()));
    }
    QByteArray source =
        "// Written by kvx-render-pictures from rendered-sizes.txt: not to be edited.\n"
        "#include \"resources/RenderedPictures.h\"\n\n"
        "#include <array>\n\n"
        "namespace kvx {\nnamespace {\n\n";
    // A section of its own, which the linker lays after the program's other
    // read-only data: the strings and tables that every start reads then border
    // no pictures, and bring none in with them.
    source += "__attribute__((section(\"kvx_pictures\"))) const unsigned char "
              "kPixels[] =\n";
    if (pixels.isEmpty())
        source += "    \"\"";
    AppendEscaped(source, reinterpret_cast<const uchar*>(pixels.constData()), pixels.size());
    source += ";\n\n";
    source += QStringLiteral("constexpr std::array<RenderedPicture, %1> kPictures{\n")
                  .arg(pictures.size())
                  .toUtf8();
    source += table;
    source += "};\n\n} // namespace\n\n"
              "std::span<const RenderedPicture> RenderedPictures() {\n    return kPictures;\n}\n\n"
              "std::span<const unsigned char> RenderedPixels() {\n"
              "    return {kPixels, sizeof kPixels - 1};\n}\n\n"
              "} // namespace kvx\n";
    return source;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <sizes file> <svg folder> <output source>\n", argv[0]);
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
    static const QRegularExpression kSize(
        QStringLiteral("^([1-9][0-9]{0,3})x([1-9][0-9]{0,3})(\\*?)$"));
    std::vector<Rendered> pictures;
    for (QString line : QString::fromUtf8(sizes).split(QLatin1Char('\n'))) {
        line = line.left(line.indexOf(QLatin1Char('#'))).simplified();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        const QString& name = fields.front();
        // The name becomes a string literal of the written source.
        static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!kName.match(name).hasMatch())
            return Fail(QStringLiteral("not a picture's name: ") + name);
        const QByteArray svg =
            ReadFile(svgFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (svg.isEmpty())
            return Fail(name + QStringLiteral(".svg cannot be read"));
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QRegularExpressionMatch size = kSize.match(fields[i]);
            if (!size.hasMatch())
                return Fail(name + QStringLiteral(": not a size: ") + fields[i]);
            Rendered picture{name,
                             QSize(size.captured(1).toInt(), size.captured(2).toInt()),
                             !size.captured(3).isEmpty(),
                             {}};
            picture.image = kvx::RenderSvgPicture(svg, picture.size);
            if (picture.image.isNull())
                return Fail(name + QStringLiteral(".svg is no SVG that Qt Svg draws"));
            if (picture.image.bytesPerLine() != picture.image.width() * 4)
                return Fail(name + QStringLiteral(": rows with padding at ") + fields[i]);
            pictures.push_back(std::move(picture));
        }
    }
    const QByteArray source = SourceOf(std::move(pictures));
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size())
        return Fail(output + QStringLiteral(" cannot be written"));
    return 0;
}
