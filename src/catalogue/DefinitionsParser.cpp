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
#include <system_error>

namespace kvx {

DefinitionLine ParseDefinitionLine(UnitCatalogue& catalogue, std::u16string_view line) {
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
    // Every start of kvx reads the whole definitions file here: four units at a
    // time, each 16-bit lane of `nonZero...` counting the units whose byte (or
    // either byte) is not zero.
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FF;
    constexpr uint64_t kCarries = 0x0100010001000100;
    size_t nonZeroHigh = 0;
    size_t nonZeroLow = 0;
    size_t nonZero = 0;
    size_t at = 0;
    while (units.size() - at >= 4) {
        // At most 0xFFFF per lane before the lanes are added up.
        const size_t end = at + 4 * std::min<size_t>((units.size() - at) / 4, 0xFFFF);
        uint64_t highLanes = 0;
        uint64_t lowLanes = 0;
        uint64_t anyLanes = 0;
        for (; at < end; at += 4) {
            uint64_t word = 0;
            std::memcpy(&word, units.data() + at, sizeof word);
            const uint64_t high = ((((word >> 8) & kLowBytes) + kLowBytes) & kCarries) >> 8;
            const uint64_t low = (((word & kLowBytes) + kLowBytes) & kCarries) >> 8;
            highLanes += high;
            lowLanes += low;
            anyLanes += high | low;
        }
        for (int lane = 0; lane < 4; ++lane) {
            nonZeroHigh += (highLanes >> (16 * lane)) & 0xFFFF;
            nonZeroLow += (lowLanes >> (16 * lane)) & 0xFFFF;
            nonZero += (anyLanes >> (16 * lane)) & 0xFFFF;
        }
    }
    for (; at < units.size(); ++at) {
        nonZeroHigh += (units[at] & 0xFF00) != 0;
        nonZeroLow += (units[at] & 0x00FF) != 0;
        nonZero += units[at] != 0;
    }
    // More zero high bytes than zero low bytes, and NULs in no more than a
    // quarter of the units.
    const size_t zero = units.size() - nonZero;
    return units.empty() ||
           (units.size() - nonZeroHigh > units.size() - nonZeroLow && zero * 4 < units.size());
}

namespace {

// A unit record is some 400 bytes: a rubric's list grown by doubling touches about
// twice the memory it keeps, and every kvx start pays for each page it touches.
// Room for as many units as lines begin with the rubric's code and a ';': an
// estimate, since room never used is never touched.
void ReserveUnits(UnitCatalogue& catalogue, std::u16string_view text) {
    std::array<size_t, kRubricCount> lines{};
    std::u16string_view lastCode;
    std::optional<int> lastIndex;
    for (size_t at = 0; at + 3 < text.size();) {
        const std::u16string_view code = text.substr(at, 3);
        if (text[at + 3] == u';') {
            // The lines of a rubric come together: its code is looked up once.
            if (code != lastCode) {
                lastCode = code;
                lastIndex = FindRubricIndex(code);
            }
            if (lastIndex)
                ++lines[static_cast<size_t>(*lastIndex)];
        }
        const size_t lineFeed = text.find(u'\n', at);
        if (lineFeed == std::u16string_view::npos)
            break;
        at = lineFeed + 1;
    }
    for (int index = 0; index < kRubricCount; ++index) {
        std::vector<UnitDef>& units = catalogue[index].units;
        if (lines[static_cast<size_t>(index)] > 0)
            units.reserve(units.size() + lines[static_cast<size_t>(index)]);
    }
}

} // namespace

DefinitionsFileResult ParseDefinitionsFile(UnitCatalogue& catalogue,
                                           const std::filesystem::path& file, size_t maxBytes) {
    DefinitionsFileResult result;
    result.file = file;
    // A folder opens for reading on Linux but is no definitions file.
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return result;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                          &std::fclose);
    if (!in)
        return result;
    result.opened = true;

    // One byte more than the bound tells whether there is more.
    // The block is read into, never read unwritten: no need to clear it first.
    constexpr size_t kBlockBytes = 64 * 1024;
    const std::unique_ptr<char[]> block(new char[kBlockBytes]);
    std::string bytes;
    while (bytes.size() <= maxBytes) {
        const size_t wanted = std::min(kBlockBytes, maxBytes + 1 - bytes.size());
        const size_t got = std::fread(block.get(), 1, wanted, in.get());
        if (got == 0)
            break;
        bytes.append(block.get(), got);
    }
    const size_t count = std::min(bytes.size() / 2, maxBytes / 2);
    std::u16string units;
    if constexpr (std::endian::native == std::endian::little) {
        // Every kvx start reads the whole file: one copy instead of a loop per unit.
        units.resize(count);
        std::memcpy(units.data(), bytes.data(), count * sizeof(char16_t));
    } else {
        units.reserve(count);
        for (size_t i = 0; i < 2 * count; i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    if (bytes.size() > maxBytes) {
        result.cut = true;
        // A line cut at the bound could become a unit with half a formula.
        const size_t lastLineFeed = units.rfind(u'\n');
        result.noWholeLine = lastLineFeed == std::u16string::npos;
        units.resize(result.noWholeLine ? 0 : lastLineFeed + 1);
    }

    std::u16string_view text = units;
    // Editors put a byte-order mark before UTF-16 text; either order of it says
    // nothing about a unit.
    if (!text.empty() && (text.front() == 0xFEFF || text.front() == 0xFFFE))
        text.remove_prefix(1);
    if (!LooksLikeUtf16LittleEndian(text)) {
        result.notUtf16 = true;
        return result;
    }
    ReserveUnits(catalogue, text);
    size_t lineNumber = 1;
    while (!text.empty()) {
        size_t length = std::min(text.size(), kDefinitionLineUnits);
        const size_t lineFeed = text.substr(0, length).find(u'\n');
        if (lineFeed != std::u16string_view::npos)
            length = lineFeed + 1;
        if (ParseDefinitionLine(catalogue, text.substr(0, length)) == DefinitionLine::NoFormulas)
            result.linesWithoutFormulas.push_back(lineNumber);
        lineNumber += lineFeed != std::u16string_view::npos;
        text.remove_prefix(length);
    }
    return result;
}

} // namespace kvx
