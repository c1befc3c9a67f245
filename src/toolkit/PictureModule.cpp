// The picture module (see PictureModule.h).

#include "toolkit/PictureModule.h"

#include "toolkit/SvgPictureRenderer.h"

#include <utility>

extern "C" __attribute__((visibility("default"))) bool
KvxRenderSvgPicture(const QByteArray* svg, int width, int height, QImage* image) {
    QImage rendered = kvx::RenderSvgPicture(*svg, QSize(width, height));
    if (rendered.isNull())
        return false;
    *image = std::move(rendered);
    return true;
}
