#pragma once

// Writes the C++ source of a language module: its key function and the resource
// directory it exports as data (see src/platform/ModuleResources.h).

#include "LanguageSources.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace langgen {

using BitmapTable = std::map<uint16_t, std::vector<unsigned char>>;

struct ModuleSource {
    TextTable texts;
    MenuTable menus;
    BitmapTable bitmaps;
    // The text that GetModuleKey returns; nothing leaves the export out.
    std::optional<std::u16string> key;
};

void WriteModuleSource(std::ostream& out, const ModuleSource& module);

// A UTF-16 text as a C++ u"" literal: ASCII stays readable, everything else is
// escaped, so the generated file is plain ASCII.
std::string Utf16Literal(std::u16string_view text);

} // namespace langgen
