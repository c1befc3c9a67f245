// The SVG pictures and icons are compiled into a Qt resource object beside this
// library; their rendered pixels come from a source that the build writes
// (kvx-render-pictures), and this file finds them.

#include "resources/RenderedPictures.h"

namespace kvx {

const unsigned char* RenderedPicture::Pixels() const {
    return RenderedPixels().data() + offset;
}

const RenderedPicture* FindRenderedPicture(std::u16string_view name, int width, int height) {
    for (const RenderedPicture& picture : RenderedPictures())
        if (picture.width == width && picture.height == height && picture.name == name)
            return &picture;
    return nullptr;
}

} // namespace kvx
