#include "platform/Module.h"

#include "platform/Text.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace kvx {
namespace {

namespace fs = std::filesystem;

using KeyFunction = const char16_t* (*)();

TEST(ModuleTest, LoadsAModuleAndCallsItsKeyFunction) {
    const auto module = Module::Load(KVX_RESOURCE_MODULE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->File(), fs::path(KVX_RESOURCE_MODULE));
    const auto key = reinterpret_cast<KeyFunction>(module->FindExport("GetModuleKey"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::u16string(key()), u"Fixture module key");
    EXPECT_EQ(module->FindExport("getmodulekey"), nullptr) << "export names keep their case";
    EXPECT_EQ(module->FindExport("NoSuchExport"), nullptr);
}

TEST(ModuleTest, FindsTextsById) {
    const auto module = Module::Load(KVX_RESOURCE_MODULE);
    ASSERT_NE(module, nullptr);
    const std::pair<uint16_t, std::optional<std::u16string>> cases[] = {
        {1, u"Fixture"},       {3, u""}, // present but empty
        {5, u"1033"},          {250, u"Grid"},    {5100, u"Länge;Fläche"}, {65535, u"last"},
        {0, std::nullopt},     {2, std::nullopt}, {249, std::nullopt},     {251, std::nullopt},
        {65534, std::nullopt},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(module->LoadText(id), text) << id;
}

TEST(ModuleTest, FindsTextsOfAModuleThatListsThemOutOfOrder) {
    const auto module = Module::Load(KVX_UNSORTED_MODULE);
    ASSERT_NE(module, nullptr);
    const std::pair<uint16_t, std::optional<std::u16string>> cases[] = {
        {1, u"one"},       {2, u"two"}, {300, u"three hundred"}, {500, u"five hundred"},
        {3, std::nullopt},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(module->LoadText(id), text) << id;
    EXPECT_EQ(module->LoadMenu(128), nullptr);
    EXPECT_TRUE(module->LoadBitmap(127).empty());
}

TEST(ModuleTest, FindsMenusAndBitmapsById) {
    const auto module = Module::Load(KVX_RESOURCE_MODULE);
    ASSERT_NE(module, nullptr);

    const KvxMenuResource* grid = module->LoadMenu(128);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->itemCount, 5u);
    EXPECT_EQ(grid->items[0].flags, uint32_t(KvxMenuPopup));
    EXPECT_EQ(std::u16string(grid->items[1].text), u"Options");
    EXPECT_EQ(grid->items[3].id, 40002);
    const KvxMenuResource* convert = module->LoadMenu(3001);
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->itemCount, 1u);
    EXPECT_EQ(module->LoadMenu(3002), nullptr);

    const auto banner = module->LoadBitmap(127);
    const std::vector<unsigned char> expected = {0x89, 'P', 'N', 'G', 0x00, 0x00, 0x1A, 0x0A};
    EXPECT_EQ(std::vector<unsigned char>(banner.begin(), banner.end()), expected);
    EXPECT_TRUE(module->LoadBitmap(128).empty());
}

TEST(ModuleTest, ModuleWithoutExportsHasNoKeyAndNoResources) {
    const auto module = Module::Load(KVX_BARE_MODULE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->FindExport("GetModuleKey"), nullptr);
    const auto answer = reinterpret_cast<int (*)()>(module->FindExport("KvxFixtureAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(module->LoadText(1), std::nullopt);
    EXPECT_EQ(module->LoadMenu(128), nullptr);
    EXPECT_TRUE(module->LoadBitmap(127).empty());
}

TEST(ModuleTest, FilesThatAreNoModulesDoNotLoad) {
    test::TempFolder temp;
    std::ofstream(temp / "english.so") << "KVX Divaderar Language DLL #1.10\n";
    std::ofstream(temp / "empty.so");
    fs::create_directories(temp / "folder.so");
    const fs::path cases[] = {
        temp / "english.so",
        temp / "empty.so",
        temp / "folder.so",
        temp / "missing.so",
        temp.Path() / "", // the bare program folder, as an empty module name gives
        "",
    };
    for (const auto& file : cases)
        EXPECT_EQ(Module::Load(file), nullptr) << file;
}

} // namespace
} // namespace kvx
