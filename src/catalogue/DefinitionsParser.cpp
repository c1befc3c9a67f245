#include "catalogue/DefinitionsParser.h"

#include "catalogue/FieldSplitter.h"
#include "catalogue/UnitCatalogue.h"
#include "platform/Files.h"

#include <system_error>

namespace kvx {

void ParseDefinitionLine(UnitCatalogue& catalogue, std::u16string_view line) {
    line = line.substr(0, line.find(u'\0'));
    if (line.empty() || line[0] == u'\n' || line[0] == u'\r' || line[0] == u'*')
        return;

    FieldSplitter fields(line);
    const auto code = fields.Next();
    if (!code)
        return;
    const auto index = FindRubricIndex(*code);
    if (!index)
        return;

    // The record starts zeroed and is filled where it is appended.
    UnitDef& unit = catalogue[*index].units.emplace_back();
    void (UnitDef::*const setters[])(std::u16string_view) = {
        &UnitDef::SetName, &UnitDef::SetFromBase, &UnitDef::SetToBase, &UnitDef::SetExtra};
    for (const auto setter : setters) {
        const auto field = fields.Next();
        if (!field)
            break;
        (unit.*setter)(*field);
    }
}

bool ParseDefinitionsFile(UnitCatalogue& catalogue, const std::filesystem::path& file) {
    // A folder opens for reading on Linux but is no definitions file.
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return false;
    Utf16LineReader reader(file);
    if (!reader.IsOpen())
        return false;
    std::u16string line;
    line.reserve(kDefinitionLineUnits);
    while (reader.ReadLine(line, kDefinitionLineUnits))
        ParseDefinitionLine(catalogue, line);
    return true;
}

} // namespace kvx
