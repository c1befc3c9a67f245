/*
 * Keeps a process-wide list of extra template tables beside the program's own and looks an id up
 * in them. Registrations are searched from the newest back, and the program's table is searched
 * last, so a registered table can take over a program template that has the same id.
 */
#include "resources/TemplateRegistry.h"

#include <algorithm>
#include <vector>

namespace kvx {

namespace {

std::vector<std::span<const DialogTemplate>>& ExtraTables() {
    static std::vector<std::span<const DialogTemplate>> tables;
    return tables;
}

const DialogTemplate* FindIn(std::span<const DialogTemplate> table, uint16_t id) {
    for (const DialogTemplate& candidate : table)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

} // namespace

void RegisterDialogTemplates(std::span<const DialogTemplate> templates) {
    ExtraTables().push_back(templates);
}

void UnregisterDialogTemplates(std::span<const DialogTemplate> templates) {
    auto& tables = ExtraTables();
    // A table matches by its start and length, so every registration of that same span is removed,
    // not just the latest.
    std::erase_if(tables, [&](std::span<const DialogTemplate> table) {
        return table.data() == templates.data() && table.size() == templates.size();
    });
}

const DialogTemplate* FindDialogTemplate(uint16_t id) {
    const auto& tables = ExtraTables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (const DialogTemplate* found = FindIn(*it, id))
            return found;
    return FindIn(ProgramDialogTemplates(), id);
}

} // namespace kvx
