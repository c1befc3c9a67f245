#include "toolkit/TemplateRegistry.h"

#include <algorithm>
#include <vector>

namespace kvx {

namespace {

std::vector<std::span<const DialogTemplate>>& Tables() {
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
    Tables().push_back(templates);
}

uint16_t RegisterDialogTemplatesOnce(std::span<const DialogTemplate> templates,
                                     uint16_t templateId) {
    const auto& tables = Tables();
    const bool registered = std::ranges::any_of(tables, [&](std::span<const DialogTemplate> table) {
        return table.data() == templates.data();
    });
    if (!registered)
        RegisterDialogTemplates(templates);
    return templateId;
}

void UnregisterDialogTemplates(std::span<const DialogTemplate> templates) {
    auto& tables = Tables();
    std::erase_if(tables, [&](std::span<const DialogTemplate> table) {
        return table.data() == templates.data() && table.size() == templates.size();
    });
}

const DialogTemplate* FindDialogTemplate(uint16_t id) {
    const auto& tables = Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (const DialogTemplate* found = FindIn(*it, id))
            return found;
    return nullptr;
}

} // namespace kvx
