/*
 * Tests the loading of language modules, shared objects that export a key and a resource directory
 * of texts, menus and bitmaps. LanguageModule::LoadLanguage takes the file named by the
 * LanguageDLLName setting from a given folder. When it refuses, it shows the damaged-module
 * message through the scripted message box. LoadModuleWithKeyExport, HasLanguageModuleKey and
 * LoadLanguageModuleFile make the per-file checks. Fixture modules exercise the refusals and the
 * resource encoding, and each shipped module in the program folder is checked for its texts, menus
 * and banner.
 */
#include "language/LanguageModule.h"

#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kvx {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fixture modules made for these tests, and the build's program folder with the shipped modules.
const std::filesystem::path kFixtures = KVX_LANGUAGE_FIXTURE_DIR;
const std::filesystem::path kProgramFolder = KVX_PROGRAM_DIR;

// A settings store of its own, in a fresh folder.
struct Store {
    // Declared first because hive builds its file here and settings works through hive, in
    // declaration order.
    test::TempFolder folder;
    Registry hive{folder / "user.sqlite"};
    SettingsStore settings{hive};

    void SetLanguage(std::u16string_view name) {
        settings.WriteString(u"Settings", u"LanguageDLLName", name);
    }
};

class LanguageModuleTest : public ::testing::Test {
protected:
    LanguageModule language;
    Store store;
};

// label names the instantiated test; storedName is written to LanguageDLLName unless it is
// nullopt.
struct RefusedModule {
    const char* label;
    std::optional<std::u16string> storedName; // nothing: the value is absent
};

class LoadLanguageRefuses : public LanguageModuleTest,
                            public ::testing::WithParamInterface<RefusedModule> {};

TEST_P(LoadLanguageRefuses, WithTheDamagedMessage) {
    if (GetParam().storedName)
        store.SetLanguage(*GetParam().storedName);
    // Records each message box and answers Ok, so a refusal's dialog is captured and never waits
    // for input.
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);

    EXPECT_FALSE(language.LoadLanguage(store.settings, kFixtures));

    // A refused load leaves no module loaded.
    EXPECT_EQ(language.GetModule(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kDamagedMessage);
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::Ok);
}

// The last lambda turns each label into the test name. The cases cover an absent or empty setting,
// a missing or unloadable file, a missing key export, keys wrong in case, padding or length, and a
// name leading out of the folder.
INSTANTIATE_TEST_SUITE_P(
    Modules, LoadLanguageRefuses,
    ::testing::Values(RefusedModule{"AbsentName", std::nullopt}, RefusedModule{"EmptyName", u""},
                      RefusedModule{"MissingFile", u"missing.so"},
                      RefusedModule{"NotAModule", u"not-a-module.so"},
                      RefusedModule{"NoKeyExport", u"no-key-export.so"},
                      RefusedModule{"KeyInLowerCase", u"lower-case-key.so"},
                      RefusedModule{"KeyWithTrailingBlank", u"trailing-blank-key.so"},
                      RefusedModule{"KeyCutShort", u"shortened-key.so"},
                      // A real module, but outside the program folder.
                      RefusedModule{"NameWithAFolder", u"../../program/english.so"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST_F(LanguageModuleTest, LoadsTheEnglishModuleAndReadsItsTexts) {
    store.SetLanguage(u"english.so");
    test::MessageBoxScript boxes;

    ASSERT_TRUE(language.LoadLanguage(store.settings, kProgramFolder));

    EXPECT_TRUE(boxes.Shown().empty());
    // 5004 is the definitions-file text, the same id the shipped-language table checks.
    EXPECT_EQ(language.GetText(5004), u"KVX Divaderar English.dat");
    EXPECT_EQ(language.GetText(5101), u"Length");
    // A missing id reads as the empty text, not as the previous lookup.
    EXPECT_EQ(language.GetText(9999), u"");
}

// After a good load, a failing one must drop the old module rather than keep serving its texts.
TEST_F(LanguageModuleTest, AFailedLoadReleasesTheModuleLoadedBefore) {
    store.SetLanguage(u"english.so");
    ASSERT_TRUE(language.LoadLanguage(store.settings, kProgramFolder));

    store.SetLanguage(u"missing.so");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    EXPECT_FALSE(language.LoadLanguage(store.settings, kProgramFolder));

    EXPECT_EQ(language.GetModule(), nullptr);
    EXPECT_EQ(language.GetText(5004), u"");
}

// The checks that the language picker and the first start make on every file.
TEST(LanguageModuleFileChecks, TellTheExportFromTheKey) {
    // exportsKey: LoadModuleWithKeyExport returns a module; isLanguageModule: its key passes
    // HasLanguageModuleKey and LoadLanguageModuleFile accepts the file.
    struct Case {
        const char* file;
        bool exportsKey;
        bool isLanguageModule;
    };
    const Case cases[] = {
        {"sample.so", true, true},
        {"lower-case-key.so", true, false},
        {"trailing-blank-key.so", true, false},
        {"no-key-export.so", false, false},
        {"not-a-module.so", false, false},
        {"missing.so", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto withExport = LoadModuleWithKeyExport(kFixtures / c.file);
        EXPECT_EQ(withExport != nullptr, c.exportsKey);
        // HasLanguageModuleKey needs a loaded module, so it runs only when the export was found.
        if (withExport) {
            EXPECT_EQ(HasLanguageModuleKey(*withExport), c.isLanguageModule);
        }
        // The one-step loader must agree with the two steps combined, including on a missing file.
        EXPECT_EQ(LoadLanguageModuleFile(kFixtures / c.file) != nullptr, c.isLanguageModule);
    }
}

// The flat menu list read back as a tree; false when a level lacks its last item.
struct MenuNode {
    uint32_t flags = 0;
    uint16_t id = 0;
    std::u16string text;
    std::vector<MenuNode> children;
};

// Reads items from pos into level until one flagged KvxMenuLast, recursing for each popup, whose
// children follow it directly. For the sample menu the top level reads OK, Tools (First,
// separator, More (Deep, Deeper)), Last ends Tools, then Single (#), whose Last flag ends the bar.
// pos is shared, so after a popup's children it points past them.
bool ReadMenuLevel(std::span<const KvxMenuItemResource> items, size_t& pos,
                   std::vector<MenuNode>& level) {
    while (pos < items.size()) {
        const KvxMenuItemResource& item = items[pos++];
        MenuNode node{item.flags, item.id, item.text, {}};
        // Children are read before the popup is added; a failure below fails every level above.
        if ((item.flags & KvxMenuPopup) && !ReadMenuLevel(items, pos, node.children))
            return false;
        level.push_back(std::move(node));
        // A popup's own Last flag closes its parent level only after its children were read.
        if (item.flags & KvxMenuLast)
            return true;
    }
    // Items ran out before a KvxMenuLast, so the list is cut short.
    return false;
}

// The bar's top level as a tree, or nullopt when the menu id is absent, a level is unterminated,
// or items remain after the bar's last item.
std::optional<std::vector<MenuNode>> ReadMenu(const Module& module, uint16_t id) {
    const KvxMenuResource* menu = module.LoadMenu(id);
    if (!menu)
        return std::nullopt;
    const std::span items(menu->items, menu->itemCount);
    std::vector<MenuNode> bar;
    size_t pos = 0;
    if (!ReadMenuLevel(items, pos, bar) || pos != items.size())
        return std::nullopt;
    return bar;
}

// Direct children only; popups and separators are skipped, so just command ids remain.
std::vector<uint16_t> CommandsOf(const MenuNode& popup) {
    std::vector<uint16_t> ids;
    for (const MenuNode& item : popup.children) {
        if (!(item.flags & (KvxMenuPopup | KvxMenuSeparator)))
            ids.push_back(item.id);
    }
    return ids;
}

// Inclusive of last; the 32-bit counter lets last = 65535 end the loop instead of wrapping to 0.
std::vector<uint16_t> Range(uint16_t first, uint16_t last) {
    std::vector<uint16_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

// The sample's ids must come out in ascending order and its escapes (\n, \t, \\) must be decoded.
// U+1D11E lies outside the 16-bit range, so it is stored as a surrogate pair in the char16_t text.
TEST(LanguageModuleSources, BecomeSortedTextsWithEscapesAndNestedMenus) {
    const auto module = LoadLanguageModuleFile(kFixtures / "sample.so");
    ASSERT_NE(module, nullptr);

    // Reads the raw directory through its exported symbol to check the stored order, not just
    // lookup results.
    const auto* directory =
        static_cast<const KvxResourceDirectory*>(module->FindExport(kResourceDirectorySymbol));
    ASSERT_NE(directory, nullptr);
    std::vector<uint16_t> ids;
    for (const auto& text : std::span(directory->texts, directory->textCount))
        ids.push_back(text.id);
    EXPECT_THAT(ids, ElementsAre(1, 2, 300, 301, 5004));

    EXPECT_EQ(module->LoadText(2), u"Two lines\nthen\ta tab and a backslash \\ at the end\\");
    EXPECT_EQ(module->LoadText(300), u"\u00DCn\u00EFc\u00F6d\u00E9 and \U0001D11E");
    // An empty text exists and reads as empty, while an absent id such as 3 reads as nullopt.
    EXPECT_EQ(module->LoadText(301), u"");
    EXPECT_EQ(module->LoadText(3), std::nullopt);
    EXPECT_EQ(module->LoadBitmap(127).size(), 0u); // the sample has no banner

    const KvxMenuResource* menu = module->LoadMenu(7);
    ASSERT_NE(menu, nullptr);
    struct Item {
        uint32_t flags;
        uint16_t id;
        std::u16string text;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    for (const auto& item : std::span(menu->items, menu->itemCount))
        items.push_back({item.flags, item.id, item.text});
    // The flat stored order that ReadMenuLevel parses: each popup is followed by its children, and
    // KvxMenuLast closes each level, so Deeper closes More, Last closes Tools, and # closes Single
    // and Single the bar.
    const std::vector<Item> expected = {
        {0, 1, u"OK"},
        {KvxMenuPopup, 0, u"Tools"},
        {0, 10, u"First"},
        {KvxMenuSeparator, 0, u""},
        {KvxMenuPopup | KvxMenuBreak, 0, u"More"},
        {KvxMenuGrayed, 11, u"Deep"},
        {KvxMenuGrayed | KvxMenuBreak | KvxMenuLast, 12, u"Deeper"},
        {KvxMenuLast, 13, u"Last"},
        {KvxMenuPopup | KvxMenuLast, 0, u"Single"},
        {KvxMenuLast, 32816, u"#"},
    };
    EXPECT_TRUE(items == expected);
}

// A shipped module and what it must name: text 5 its identifier as decimal text, 5004 its
// definitions file, 2 its help page.
struct ShippedLanguage {
    const char* file;
    const char16_t* languageId;
    const char16_t* definitionsFile;
    const char16_t* helpPage;
};

class ShippedLanguageModule : public ::testing::TestWithParam<ShippedLanguage> {
protected:
    void SetUp() override {
        module = LoadLanguageModuleFile(kProgramFolder / GetParam().file);
        ASSERT_NE(module, nullptr);
    }
    // An absent text reads as empty, so the non-empty checks catch it.
    std::u16string Text(uint16_t id) const { return module->LoadText(id).value_or(u""); }

    std::unique_ptr<Module> module;
};

TEST_P(ShippedLanguageModule, NamesItsFilesAndLanguage) {
    EXPECT_EQ(Text(5), GetParam().languageId);
    EXPECT_EQ(Text(5004), GetParam().definitionsFile);
    EXPECT_EQ(Text(2), GetParam().helpPage);
}

TEST_P(ShippedLanguageModule, HasEveryTextWithItsPlaceholders) {
    std::vector<uint16_t> ids = {1, 2, 3, 4, 5, 200, 201, 202, 204, 250, 500, 550, 551};
    for (const auto& range : {Range(100, 108), Range(150, 154), Range(300, 304), Range(350, 355),
                              Range(400, 404), Range(5000, 5016), Range(5020, 5026),
                              Range(5030, 5037), Range(5050, 5054), Range(5100, 5122)})
        ids.insert(ids.end(), range.begin(), range.end());
    for (const uint16_t id : ids)
        EXPECT_NE(Text(id), u"") << "text " << id;

    // Steps one past each hit, so overlapping matches count: "%D%D%" holds two "%D%".
    const auto count = [](const std::u16string& text, std::u16string_view marker) {
        size_t found = 0;
        for (size_t at = text.find(marker); at != std::u16string::npos;
             at = text.find(marker, at + 1))
            ++found;
        return found;
    };
    // Each of these texts must hold exactly one %s.
    for (const uint16_t id : {101, 103, 151, 5002, 5021, 5022})
        EXPECT_EQ(count(Text(id), u"%s"), 1u) << "text " << id;
    EXPECT_EQ(count(Text(5008), u"%D%"), 1u);
    EXPECT_EQ(count(Text(5008), u"%T%"), 1u);
    for (const std::u16string_view marker : {u"%D%", u"%S%", u"%E%", u"%T%"})
        EXPECT_EQ(count(Text(5023), marker), 1u) << "text 5023";
}

TEST_P(ShippedLanguageModule, NamesEveryRubricWithItsSubRubrics) {
    // The digits of the unit definitions address the sub-rubrics by position.
    const size_t subRubrics[23] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   4, 0, 0, 0, 2, 2, 3, 0, 2, 0, 0};
    // Texts 5100 to 5122 are ';'-separated: the rubric name, then one field per sub-rubric. Index
    // 12 needs 1 + 4 = 5 non-empty fields, so exactly four ';'.
    for (uint16_t index = 0; index < 23; ++index) {
        const std::u16string rubric = Text(static_cast<uint16_t>(5100 + index));
        std::vector<std::u16string> fields;
        size_t start = 0;
        // The tail after the last ';' is pushed after the loop: a text without ';' gives one
        // field, and a trailing ';' gives an empty one that fails the check.
        for (size_t end; (end = rubric.find(u';', start)) != std::u16string::npos; start = end + 1)
            fields.push_back(rubric.substr(start, end - start));
        fields.push_back(rubric.substr(start));
        EXPECT_EQ(fields.size(), 1 + subRubrics[index]) << "rubric " << index;
        EXPECT_TRUE(std::none_of(fields.begin(), fields.end(),
                                 [](const auto& field) { return field.empty(); }))
            << "rubric " << index;
    }
}

TEST_P(ShippedLanguageModule, CarriesTheMenusTheScreensExpect) {
    // Menu 128 must have three popups whose direct commands are exactly these, in this order.
    const auto grid = ReadMenu(*module, 128);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->size(), 3u);
    EXPECT_THAT(CommandsOf((*grid)[0]),
                ElementsAre(2, 40004, 40005, 40006, 32773, 40002, 40003, 32776, 57670, 32772));
    EXPECT_THAT(CommandsOf((*grid)[1]), ElementsAre(32787, 32820));
    EXPECT_THAT(CommandsOf((*grid)[2]), ElementsAre(32816));

    // Commands expected across all popups of menus 3001 and 3004, in order: 32773, 32774, 32800 to
    // 32802, 32810 to 32820.
    std::vector<uint16_t> conversion = {32773, 32774};
    for (const auto& range : {Range(32800, 32802), Range(32810, 32820)})
        conversion.insert(conversion.end(), range.begin(), range.end());
    for (const uint16_t id : {3001, 3004}) {
        SCOPED_TRACE(id);
        const auto bar = ReadMenu(*module, id);
        ASSERT_TRUE(bar);
        std::vector<uint16_t> commands;
        size_t placeholders = 0;
        for (const MenuNode& popup : *bar) {
            // Every top-level item of these bars must be a popup.
            ASSERT_TRUE(popup.flags & KvxMenuPopup);
            const auto ids = CommandsOf(popup);
            // A popup that starts with 32816 is taken for the sub-rubric popup.
            if (!ids.empty() && ids.front() == 32816) {
                EXPECT_THAT(ids, ElementsAre(32816));
                ++placeholders;
                continue;
            }
            commands.insert(commands.end(), ids.begin(), ids.end());
        }
        EXPECT_THAT(commands, ElementsAreArray(conversion));
        // Only menu 3004 carries the sub-rubric popup, exactly once.
        EXPECT_EQ(placeholders, id == 3004 ? 1u : 0u);
    }

    // Menu 3002 is a bar of two items with ids 1 and 2, the first of which is no popup.
    const auto simple = ReadMenu(*module, 3002);
    ASSERT_TRUE(simple);
    ASSERT_EQ(simple->size(), 2u);
    EXPECT_EQ((*simple)[0].id, 1);
    EXPECT_EQ((*simple)[1].id, 2);
    EXPECT_FALSE((*simple)[0].flags & KvxMenuPopup);
}

TEST_P(ShippedLanguageModule, CarriesABannerOf200By18Pixels) {
    const auto png = module->LoadBitmap(127);
    ASSERT_GE(png.size(), 24u);
    // The eight-byte signature every PNG file starts with.
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    // PNG stores the IHDR width and height big-endian at byte offsets 16 and 20.
    const auto bigEndian = [&](size_t at) {
        return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
               (uint32_t{png[at + 2]} << 8) | png[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 200u); // IHDR width
    EXPECT_EQ(bigEndian(20), 18u);  // IHDR height
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ShippedLanguageModule,
    ::testing::Values(ShippedLanguage{"english.so", u"1033", u"KVX Divaderar English.dat",
                                      u"KVX Divaderar English.html"},
                      ShippedLanguage{"french.so", u"1036", u"KVX Divaderar Francais.dat",
                                      u"KVX Divaderar Francais.html"},
                      ShippedLanguage{"german.so", u"1031", u"KVX Divaderar Deutsch.dat",
                                      u"KVX Divaderar Deutsch.html"},
                      ShippedLanguage{"spanish.so", u"3082", u"KVX Divaderar Espanol.dat",
                                      u"KVX Divaderar Espanol.html"},
                      ShippedLanguage{"italian.so", u"1040", u"KVX Divaderar Italiano.dat",
                                      u"KVX Divaderar Italiano.html"},
                      ShippedLanguage{"dutch.so", u"1043", u"KVX Divaderar Nederlands.dat",
                                      u"KVX Divaderar Nederlands.html"},
                      ShippedLanguage{"portuguese.so", u"2070", u"KVX Divaderar Portugues.dat",
                                      u"KVX Divaderar Portugues.html"}),
    [](const auto& testInfo) {
        // The test name is the file name up to its first dot, e.g. english.so gives english.
        const std::string file = testInfo.param.file;
        return file.substr(0, file.find('.'));
    });

} // namespace
} // namespace kvx
