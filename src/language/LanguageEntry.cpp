#include "language/LanguageEntry.h"

#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>

namespace kvx {

namespace {

constexpr uint16_t kBannerBitmap = 127;
constexpr size_t kLanguageIdDigits = 15;

std::u16string TextCutTo(const Module& module, uint16_t id, size_t capacity) {
    std::u16string text = module.LoadText(id).value_or(std::u16string());
    if (text.size() > capacity)
        text.resize(capacity);
    return text;
}

} // namespace

bool SortsBeforeInPicker(std::u16string_view a, std::u16string_view b) {
    return FoldUnicodeCase(a) < FoldUnicodeCase(b);
}

uint16_t LanguageIdOfText(std::u16string_view text) {
    text = text.substr(0, kLanguageIdDigits);
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = value * 10 + (text[at] - u'0');
    if (negative)
        value = -value;
    return static_cast<uint16_t>(value);
}

std::vector<LanguageEntry> CollectLanguageEntries(const std::filesystem::path& programFolder) {
    std::vector<LanguageEntry> entries;
    for (const std::u16string& fileName : FindFiles(programFolder, u"*.so")) {
        auto module = LoadLanguageModuleFile(programFolder / PathFromText(fileName));
        if (!module)
            continue;
        LanguageEntry entry;
        entry.name = TextCutTo(*module, 1, LanguageEntry::kNameCapacity);
        entry.fileName = fileName;
        entry.banner = module->LoadBitmap(kBannerBitmap);
        entry.header = TextCutTo(*module, 3, LanguageEntry::kTextCapacity);
        entry.footer = TextCutTo(*module, 4, LanguageEntry::kTextCapacity);
        entry.languageId = LanguageIdOfText(module->LoadText(5).value_or(std::u16string()));
        entry.module = std::move(module);

        const auto before =
            std::find_if(entries.begin(), entries.end(), [&](const LanguageEntry& other) {
                return !SortsBeforeInPicker(other.name, entry.name);
            });
        entries.insert(before, std::move(entry));
    }
    return entries;
}

int PreselectedLanguageEntry(const std::vector<LanguageEntry>& entries, uint16_t deviceLanguage) {
    const auto firstWhere = [&](auto matches) {
        const auto found = std::find_if(entries.begin(), entries.end(), matches);
        return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
    };
    const auto primary = [](uint16_t id) { return id & 0xFF; };
    if (const int exact = firstWhere(
            [&](const LanguageEntry& entry) { return entry.languageId == deviceLanguage; });
        exact >= 0)
        return exact;
    if (const int samePrimary = firstWhere([&](const LanguageEntry& entry) {
            return primary(entry.languageId) == primary(deviceLanguage);
        });
        samePrimary >= 0)
        return samePrimary;
    return firstWhere([&](const LanguageEntry& entry) { return primary(entry.languageId) == 9; });
}

} // namespace kvx
