#include "catalogue/DefinitionsParser.h"

#include "catalogue/FieldSplitter.h"
#include "catalogue/UnitCatalogue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace kvx {

DefinitionLine ParseDefinitionLine(UnitCatalogue& catalogue, std::u16string_view line,
                                   const RubricSet& rubrics) {
    // The line ends at its first NUL; FieldSplitter cuts it there itself, so only
    // a NUL in front needs telling apart here.
    if (line.empty() || line[0] == u'\0' || line[0] == u'\n' || line[0] == u'\r' || line[0] == u'*')
        return DefinitionLine::NoUnit;

    FieldSplitter fields(line);
    const auto code = fields.Next();
    if (!code)
        return DefinitionLine::NoUnit;
    const auto index = FindRubricIndex(*code);
    if (!index)
        return DefinitionLine::NoUnit;
    if (!rubrics.test(static_cast<size_t>(*index)))
        return DefinitionLine::NoUnit;

    // The record starts zeroed and is filled where it is appended, rather than
    // copied there: every start reads thousands of them.
    std::vector<UnitDef>& units = catalogue[*index].units;
    UnitDef& unit = units.emplace_back();
    void (UnitDef::*const setters[])(std::u16string_view) = {
        &UnitDef::SetName, &UnitDef::SetFromBase, &UnitDef::SetToBase, &UnitDef::SetExtra};
    for (const auto setter : setters) {
        const auto field = fields.Next();
        if (!field)
            break;
        (unit.*setter)(*field);
    }
    if (unit.FromBase().empty() || unit.ToBase().empty()) {
        units.pop_back();
        return DefinitionLine::NoFormulas;
    }
    return DefinitionLine::Unit;
}

bool LooksLikeUtf16LittleEndian(std::u16string_view units) {
    // Every start of kvx reads the whole definitions file here: eight units at
    // a time in the lanes of a vector (a GCC and Clang extension), each lane
    // counting the units whose high byte, low byte or both are zero; a lane holds
    // at most 0xFFFF before the lanes are added up.
    using Lanes = uint16_t __attribute__((vector_size(16)));
    constexpr size_t kLanes = sizeof(Lanes) / sizeof(uint16_t);
    size_t zeroHigh = 0;
    size_t zeroLow = 0;
    size_t zero = 0;
    size_t at = 0;
    while (units.size() - at >= kLanes) {
        const size_t end = at + kLanes * std::min<size_t>((units.size() - at) / kLanes, 0xFFFF);
        Lanes high{};
        Lanes low{};
        Lanes both{};
        for (; at < end; at += kLanes) {
            Lanes word;
            std::memcpy(&word, units.data() + at, sizeof word);
            // A comparison gives all ones (-1) in each lane where it holds.
            high -= reinterpret_cast<Lanes>((word >> 8) == 0);
            low -= reinterpret_cast<Lanes>((word & 0xFF) == 0);
            both -= reinterpret_cast<Lanes>(word == 0);
        }
        for (size_t lane = 0; lane < kLanes; ++lane) {
            zeroHigh += high[lane];
            zeroLow += low[lane];
            zero += both[lane];
        }
    }
    for (; at < units.size(); ++at) {
        zeroHigh += (units[at] & 0xFF00) == 0;
        zeroLow += (units[at] & 0x00FF) == 0;
        zero += units[at] == 0;
    }
    // More zero high bytes than zero low bytes, and NULs in no more than a
    // quarter of the units.
    return units.empty() || (zeroHigh > zeroLow && zero * 4 < units.size());
}

namespace {

// The first line feed among the first `limit` units of the text, or npos. Every
// kvx start looks through the whole definitions file for them: memchr finds the
// byte 0x0A many bytes at a time, and a hit counts only as a whole unit.
size_t FindLineFeed(std::u16string_view text, size_t limit) {
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const size_t length = std::min(limit, text.size()) * sizeof(char16_t);
    constexpr size_t kLowByte = std::endian::native == std::endian::little ? 0 : 1;
    for (size_t at = 0; at < length;) {
        const void* hit = std::memchr(bytes + at, '\n', length - at);
        if (!hit)
            break;
        const size_t offset = static_cast<size_t>(static_cast<const char*>(hit) - bytes);
        if (offset % 2 == kLowByte && text[offset / 2] == u'\n')
            return offset / 2;
        at = offset + 1;
    }
    return std::u16string_view::npos;
}

// A unit record is some 400 bytes: a rubric's list grown by doubling touches about
// twice the memory it keeps, and every kvx start pays for each page it touches.
// The lines of a rubric come together: at the first of them, room for as many
// units as lines follow with the same code and a ';' (an estimate, since room
// never used is never touched).
void ReserveGroup(std::vector<UnitDef>& units, std::u16string_view text) {
    const std::u16string_view code = text.substr(0, 4);
    size_t lines = 0;
    for (size_t at = 0; text.substr(at, 4) == code; ++lines) {
        const size_t lineFeed = FindLineFeed(text.substr(at), text.size());
        if (lineFeed == std::u16string_view::npos) {
            ++lines;
            break;
        }
        at += lineFeed + 1;
    }
    units.reserve(units.size() + lines);
}

} // namespace

DefinitionsFileResult ParseDefinitionsFile(UnitCatalogue& catalogue,
                                           const std::filesystem::path& file, size_t maxBytes,
                                           const RubricSet& rubrics) {
    DefinitionsFileResult result;
    result.file = file;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                          &std::fclose);
    // A folder opens for reading on Linux but is no definitions file.
    struct stat status {};
    if (!in || ::fstat(::fileno(in.get()), &status) != 0 || S_ISDIR(status.st_mode))
        return result;
    result.opened = true;

    // The bytes go straight into the text they are read as: every kvx start reads
    // the whole file, and each page of a copy is a page fault more. One byte more
    // than the bound tells whether there is more.
    // The size of a pipe or a device says nothing.
    const size_t sizeSeen =
        S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) : size_t{64 * 1024};
    // Not cleared first: only what was read is looked at.
    size_t capacity = (std::min(sizeSeen, maxBytes) + 3) / 2;
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity);
    size_t total = 0;
    while (total <= maxBytes) {
        if (total == capacity * sizeof(char16_t)) {
            // The file grew since its size was read, or the size was unknown.
            const size_t larger = std::min(2 * capacity, (maxBytes + 3) / 2);
            auto grown = std::make_unique_for_overwrite<char16_t[]>(larger);
            std::memcpy(grown.get(), buffer.get(), total);
            buffer = std::move(grown);
            capacity = larger;
        }
        const size_t wanted = std::min(capacity * sizeof(char16_t) - total, maxBytes + 1 - total);
        const size_t got =
            std::fread(reinterpret_cast<char*>(buffer.get()) + total, 1, wanted, in.get());
        if (got == 0)
            break;
        total += got;
    }
    const size_t count = std::min(total / 2, maxBytes / 2);
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < count; ++i)
            buffer[i] = static_cast<char16_t>(buffer[i] >> 8 | buffer[i] << 8);
    }
    std::u16string_view text(buffer.get(), count);
    if (total > maxBytes) {
        result.cut = true;
        // A line cut at the bound could become a unit with half a formula.
        const size_t lastLineFeed = text.rfind(u'\n');
        result.noWholeLine = lastLineFeed == std::u16string_view::npos;
        text = text.substr(0, result.noWholeLine ? 0 : lastLineFeed + 1);
    }

    // Editors put a byte-order mark before UTF-16 text; either order of it says
    // nothing about a unit.
    if (!text.empty() && (text.front() == 0xFEFF || text.front() == 0xFFFE))
        text.remove_prefix(1);
    if (!LooksLikeUtf16LittleEndian(text)) {
        result.notUtf16 = true;
        return result;
    }
    size_t lineNumber = 1;
    // The lines of a rubric come together: a line of a rubric not built costs no
    // more than a look at whether its code is the one before, and the units of
    // one that is are reserved at its first line.
    std::u16string_view lastCode;
    bool lastCodeSkipped = false;
    while (!text.empty()) {
        size_t length = std::min(text.size(), kDefinitionLineUnits);
        const size_t lineFeed = FindLineFeed(text, length);
        if (lineFeed != std::u16string_view::npos)
            length = lineFeed + 1;
        if (length > 3 && text[3] == u';') {
            if (text.substr(0, 3) != lastCode) {
                lastCode = text.substr(0, 3);
                const auto index = FindRubricIndex(lastCode);
                lastCodeSkipped = index && !rubrics.test(static_cast<size_t>(*index));
                if (index && !lastCodeSkipped)
                    ReserveGroup(catalogue[*index].units, text);
            }
            if (lastCodeSkipped) {
                lineNumber += lineFeed != std::u16string_view::npos;
                text.remove_prefix(length);
                continue;
            }
        }
        if (ParseDefinitionLine(catalogue, text.substr(0, length), rubrics) ==
            DefinitionLine::NoFormulas)
            result.linesWithoutFormulas.push_back(lineNumber);
        lineNumber += lineFeed != std::u16string_view::npos;
        text.remove_prefix(length);
    }
    return result;
}

} // namespace kvx
