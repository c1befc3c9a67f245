// The SVG pictures and icons are compiled into a Qt resource object beside this
// library; their rendered pixels come from a source that the build writes
// (kvx-render-pictures), and this file finds them.

#include "resources/PixelRuns.h"
#include "resources/RenderedPictures.h"

namespace kvx {

std::span<const unsigned char> RenderedPicture::Runs() const {
    return RenderedPixels().subspan(offset, bytes);
}

bool RenderedPicture::Decode(std::span<uint32_t> pixels) const {
    return pixels.size() == size_t{width} * height && pixelruns::Decode(Runs(), pixels);
}

const RenderedPicture* FindRenderedPicture(std::u16string_view name, int width, int height) {
    for (const RenderedPicture& picture : RenderedPictures())
        if (picture.width == width && picture.height == height && picture.name == name)
            return &picture;
    return nullptr;
}

} // namespace kvx
