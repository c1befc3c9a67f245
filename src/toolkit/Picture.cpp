#include "toolkit/Picture.h"

#include "toolkit/QtText.h"

#include <QFile>
#include <QPainter>

namespace kvx {

namespace {

const QString kPictureFolder = QStringLiteral(":/kvx/pictures/");

} // namespace

std::shared_ptr<const Picture> Picture::Load(std::u16string_view name) {
    if (name.empty() || name.find(u'/') != std::u16string_view::npos)
        return nullptr;
    const QString base = kPictureFolder + ToQString(name);
    auto picture = std::make_shared<Picture>();
    if (QFile::exists(base + QStringLiteral(".svg"))) {
        picture->vector_ = std::make_unique<QSvgRenderer>(base + QStringLiteral(".svg"));
        if (!picture->vector_->isValid())
            return nullptr;
        picture->vector_->setAspectRatioMode(Qt::IgnoreAspectRatio);
        return picture;
    }
    if (picture->bitmap_.load(base + QStringLiteral(".png")))
        return picture;
    return nullptr;
}

void Picture::Draw(QPainter& painter, const QRectF& target) const {
    if (vector_) {
        vector_->render(&painter, target);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, bitmap_);
    painter.restore();
}

QImage Picture::Render(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace kvx
