#pragma once

// The program's SVG pictures as the build rendered them at the sizes its screens
// draw them (pictures/rendered-sizes.txt): premultiplied pixels
// (QImage::Format_ARGB32_Premultiplied, rows without padding) stored as runs
// (PixelRuns.h) in one block of the program's read-only data, decoded each time
// a picture is drawn.
//
// The kernel maps a program's pages around each one that is touched (64 KiB at a
// time, or a whole folio of the page cache), so where a picture lies decides what
// else becomes resident with it. The pictures that the first screen draws, those
// marked in the sizes file, lie together at the start of the block; the others
// follow size by size, so that a screen of another shape brings in its own sizes
// and not every one. The block is a section of its own, after the program's other
// read-only data, whose pages every start reads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kvx {

struct RenderedPicture {
    std::u16string_view name;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t offset = 0; // of the runs in RenderedPixels()
    uint32_t bytes = 0;  // of the runs
    bool firstScreen = false;

    std::span<const unsigned char> Runs() const;
    // Fills the width * height pixels; false when the runs do not make them.
    bool Decode(std::span<uint32_t> pixels) const;
};

// Every rendered picture, in the order of its pixels.
std::span<const RenderedPicture> RenderedPictures();
// The block that holds them all.
std::span<const unsigned char> RenderedPixels();
// Null when the build did not render that picture at that size.
const RenderedPicture* FindRenderedPicture(std::u16string_view name, int width, int height);

} // namespace kvx
