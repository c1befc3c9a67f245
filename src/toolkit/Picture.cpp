#include "toolkit/Picture.h"

#include "platform/HelperModule.h"
#include "resources/RenderedPictures.h"
#include "toolkit/PictureModule.h"
#include "toolkit/PngImage.h"
#include "toolkit/QtText.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <span>

namespace kvx {

namespace {

const QString kPictureFolder = QStringLiteral(":/kvx/pictures/");

QImage ReadPng(const QString& file) {
    return ReadPngFile(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::shared_ptr<const Picture> Picture::Load(std::u16string_view name) {
    if (name.empty() || name.find(u'/') != std::u16string_view::npos)
        return nullptr;
    const QString base = kPictureFolder + ToQString(name);
    auto picture = std::make_shared<Picture>();
    if (QFile::exists(base + QStringLiteral(".svg"))) {
        picture->vector_ = base;
        picture->name_ = name;
        return picture;
    }
    if (!QFile::exists(base + QStringLiteral(".png")))
        return nullptr;
    picture->bitmap_ = ReadPng(base + QStringLiteral(".png"));
    if (picture->bitmap_.isNull())
        return nullptr;
    return picture;
}

void Picture::Draw(QPainter& painter, const QRectF& target) const {
    if (vector_.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap_);
        painter.restore();
        return;
    }
    // Whole pixels: the rendered picture is laid on the screen's pixels as it is.
    const QRect pixels = target.toRect();
    const QImage image = Render(pixels.size());
    if (!image.isNull())
        painter.drawImage(pixels.topLeft(), image);
}

QImage Picture::Render(QSize size) const {
    if (size.isEmpty())
        return {};
    if (vector_.isEmpty())
        return bitmap_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Decoded at each drawing, not kept: kept, the pixels of every picture shown
    // would stay resident, three times the size of their runs.
    if (QImage image = RenderedByTheBuild(size); !image.isNull())
        return image;
    const auto known = std::find_if(rendered_.begin(), rendered_.end(),
                                    [size](const QImage& image) { return image.size() == size; });
    if (known != rendered_.end())
        return *known;
    QImage image = RenderFromSvg(size);
    if (!image.isNull())
        rendered_.push_back(image);
    return image;
}

QImage Picture::RenderedByTheBuild(QSize size) const {
    const RenderedPicture* rendered = FindRenderedPicture(name_, size.width(), size.height());
    if (!rendered)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != size.width() * 4)
        return {};
    const std::span<uint32_t> pixels(reinterpret_cast<uint32_t*>(image.bits()),
                                     static_cast<size_t>(size.width()) * size.height());
    return rendered->Decode(pixels) ? image : QImage();
}

QImage Picture::RenderFromSvg(QSize size) const {
    static const auto render =
        LoadHelperFunction<KvxRenderSvgPictureFunction>(kPictureModule, kKvxRenderSvgPictureExport);
    if (!render)
        return {};
    QFile file(vector_ + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = file.readAll();
    QImage image;
    if (!render(&svg, size.width(), size.height(), &image))
        return {};
    return image;
}

} // namespace kvx
