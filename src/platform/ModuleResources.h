#pragma once

// The resource directory that a loadable module (a language module) exports as
// data. The module's sources are plain UTF-8 files; the build turns them into
// these tables, so a module is an ordinary shared object with no loader of its own.

#include <cstddef>
#include <cstdint>

extern "C" {

struct KvxTextResource {
    uint16_t id;
    const char16_t* text; // NUL-terminated UTF-16
};

// Menu items are stored flat, in the order a menu resource lists them: a popup
// item is followed by the items of its popup, and the last item of every level
// carries KvxMenuLast.
enum KvxMenuItemFlags : uint32_t {
    KvxMenuPopup = 0x01,
    KvxMenuLast = 0x02,
    KvxMenuSeparator = 0x04,
    KvxMenuGrayed = 0x08,
    KvxMenuBreak = 0x10, // starts a new column
};

struct KvxMenuItemResource {
    uint32_t flags;
    uint16_t id; // command id; 0 for popups and separators
    const char16_t* text;
};

struct KvxMenuResource {
    uint16_t id;
    const KvxMenuItemResource* items;
    uint32_t itemCount;
};

// A bitmap is the bytes of an image file (PNG) that Qt decodes.
struct KvxBitmapResource {
    uint16_t id;
    const unsigned char* data;
    size_t size;
};

struct KvxResourceDirectory {
    const KvxTextResource* texts; // sorted by id
    uint32_t textCount;
    const KvxMenuResource* menus;
    uint32_t menuCount;
    const KvxBitmapResource* bitmaps;
    uint32_t bitmapCount;
};

} // extern "C"

// Name of the exported data symbol of type KvxResourceDirectory.
inline constexpr const char* kResourceDirectorySymbol = "KvxResources";
