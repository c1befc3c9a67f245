#include "settings/CatalogueBuilder.h"

#include "catalogue/DefinitionsParser.h"
#include "catalogue/UnitCatalogue.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace kvx {
namespace {

using test::WriteUtf16File;

std::vector<std::u16string> UnitNames(const Rubric& rubric) {
    std::vector<std::u16string> names;
    for (const UnitDef& unit : rubric.units)
        names.emplace_back(unit.Name());
    return names;
}

class CatalogueBuilderTest : public testing::Test {
protected:
    CatalogueBuilderTest() {
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(documents_);
        texts_[5004] = u"Units.dat";
        texts_[5005] = u"The units file is missing.";
        texts_[5100] = u"Currencies";
        texts_[5101] = u"Length;Metric;Imperial\r\n";
        texts_[5122] = u"My units";
        WriteUtf16File(program_ / "Units.dat", u"LEN;Metre;$;$\n"
                                               u"LEN;Foot;$/0.3048;$*0.3048;1\n"
                                               u"CUS;Double;$*2;$/2\n");
    }

    CatalogueSources Sources() {
        return {[this](uint16_t id) {
                    const auto text = texts_.find(id);
                    return text == texts_.end() ? std::u16string() : text->second;
                },
                program_.native() + "/", documents_};
    }
    void WriteCustomUnits(std::u16string_view text) {
        WriteUtf16File(documents_ / "KVX Divaderar Custom.dat", text);
    }
    void Hide(std::u16string_view section, std::u16string_view name) {
        settings_.WriteInt(section, u"Count", 1);
        settings_.WriteString(section, u"Item0", name);
    }

    test::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    std::filesystem::path documents_ = folder_ / "Documents";
    std::map<uint16_t, std::u16string> texts_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_F(CatalogueBuilderTest, NamesAndSubRubricsComeFromTheRubricTexts) {
    catalogue_[5].code = u"???";
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    EXPECT_EQ(catalogue_[0].name, u"Currencies");
    EXPECT_EQ(catalogue_[1].name, u"Length");
    EXPECT_EQ(catalogue_[1].subRubrics, (std::vector<std::u16string>{u"Metric", u"Imperial"}));
    EXPECT_EQ(catalogue_[22].name, u"My units");
    // A rubric without a text has no name and no sub-rubrics, but its code.
    EXPECT_TRUE(catalogue_[5].name.empty());
    EXPECT_EQ(catalogue_[5].SubRubricCount(), 0);
    for (int index = 0; index < kRubricCount; ++index)
        EXPECT_EQ(catalogue_[index].code, RubricCode[index]);
}

TEST_F(CatalogueBuilderTest, CustomUnitsFollowTheDefinitionsInEveryRubric) {
    WriteCustomUnits(u"CUS;Half;$/2;$*2\nLEN;Span;$/0.2286;$*0.2286\n");
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    EXPECT_EQ(UnitNames(catalogue_[22]), (std::vector<std::u16string>{u"Double", u"Half"}));
    EXPECT_EQ(UnitNames(catalogue_[1]), (std::vector<std::u16string>{u"Metre", u"Foot", u"Span"}));
    EXPECT_EQ(catalogue_[1].UnitAt(1).SubRubricIndex(), 1);
}

TEST_F(CatalogueBuilderTest, HiddenListsApplyToUnitsOfBothFiles) {
    WriteCustomUnits(u"LEN;Span;$/0.2286;$*0.2286\n");
    Hide(u"NonAffichage\\LEN", u"span");
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    EXPECT_EQ(catalogue_[1].UnitAt(0).Hidden(), 0);
    EXPECT_EQ(catalogue_[1].UnitAt(2).Hidden(), 1);
}

TEST_F(CatalogueBuilderTest, RebuildStartsFromScratch) {
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    catalogue_[1].UnitAt(0).SetHidden(1);
    catalogue_[1].subRubrics.push_back(u"Stale");
    texts_[5100] = u"Money";
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    EXPECT_EQ(catalogue_[0].name, u"Money");
    EXPECT_EQ(UnitNames(catalogue_[1]), (std::vector<std::u16string>{u"Metre", u"Foot"}));
    EXPECT_EQ(catalogue_[1].UnitAt(0).Hidden(), 0);
    EXPECT_EQ(catalogue_[1].SubRubricCount(), 2);
}

TEST_F(CatalogueBuilderTest, MissingDefinitionsFileIsReturnedAndEndsTheBuild) {
    WriteCustomUnits(u"CUS;Half;$/2;$*2\n");
    Hide(u"NonAffichage\\CUS", u"Half");
    const struct {
        const char* label;
        std::function<void()> damage;
    } cases[] = {
        {"file removed", [&] { std::filesystem::remove(program_ / "Units.dat"); }},
        {"no file name", [&] { texts_.erase(5004); }},
    };
    for (const auto& c : cases) {
        texts_[5004] = u"Units.dat";
        WriteUtf16File(program_ / "Units.dat", u"LEN;Metre;$;$\n");
        ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
        ASSERT_EQ(catalogue_[1].UnitCount(), 1);

        c.damage();
        test::MessageBoxScript boxes;
        const auto error = BuildCatalogue(catalogue_, Sources(), settings_);
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(error->message, u"The units file is missing.") << c.label;
        // The holder of the catalogue shows the message, not the builder.
        EXPECT_TRUE(boxes.Shown().empty()) << c.label;
        EXPECT_EQ(catalogue_[1].name, u"Length") << c.label;
        for (const Rubric& rubric : catalogue_.Rubrics())
            EXPECT_EQ(rubric.UnitCount(), 0) << c.label;
    }
}

TEST_F(CatalogueBuilderTest, CustomUnitsAreOptional) {
    // No custom file, and then no documents folder at all.
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_), std::nullopt);
    EXPECT_EQ(catalogue_[22].UnitCount(), 1);

    WriteCustomUnits(u"CUS;Half;$/2;$*2\n");
    CatalogueSources withoutDocuments = Sources();
    withoutDocuments.documentsFolder.reset();
    ASSERT_EQ(BuildCatalogue(catalogue_, withoutDocuments, settings_), std::nullopt);
    EXPECT_EQ(catalogue_[22].UnitCount(), 1);
}

TEST_F(CatalogueBuilderTest, WhatReadingTheCustomUnitsFileCameToGoesToTheCaller) {
    const auto custom = documents_ / "KVX Divaderar Custom.dat";
    std::ofstream(custom, std::ios::binary) << "CUS;Half;$/2;$*2\n"; // UTF-8
    DefinitionsFileResult read;
    ASSERT_FALSE(BuildCatalogue(catalogue_, Sources(), settings_, &read)); // no error
    EXPECT_EQ(read.file, custom);
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(read.notUtf16);
    EXPECT_EQ(catalogue_[22].UnitCount(), 1);
}

// A build for a request that needs one rubric: that rubric as a whole build has
// it, its hidden list applied; the others only named; the custom units file read
// whole, so that what it reports is the same for every request.
TEST_F(CatalogueBuilderTest, ABuildOfSomeRubricsGivesThemWhatAWholeBuildDoes) {
    WriteCustomUnits(u"LEN;Span;$/0.2286;$*0.2286\nTME;Broken\nCUS;Half;$/2;$*2\n");
    Hide(u"NonAffichage\\LEN", u"Foot");
    UnitCatalogue whole;
    DefinitionsFileResult wholeRead;
    ASSERT_EQ(BuildCatalogue(whole, Sources(), settings_, &wholeRead), std::nullopt);
    RubricSet lengths;
    lengths.set(1);
    DefinitionsFileResult read;
    ASSERT_EQ(BuildCatalogue(catalogue_, Sources(), settings_, &read, lengths), std::nullopt);
    EXPECT_EQ(catalogue_[1].units, whole[1].units);
    EXPECT_EQ(catalogue_[1].UnitAt(1).Hidden(), 1);
    EXPECT_EQ(catalogue_[1].firstCustomUnit, whole[1].firstCustomUnit);
    EXPECT_EQ(catalogue_[1].subRubrics, whole[1].subRubrics);
    EXPECT_EQ(catalogue_[0].name, u"Currencies");
    EXPECT_EQ(catalogue_[0].UnitCount(), 0);
    EXPECT_EQ(UnitNames(catalogue_[22]), std::vector<std::u16string>{u"Half"});
    EXPECT_EQ(read.linesWithoutFormulas, wholeRead.linesWithoutFormulas);
    EXPECT_EQ(read.linesWithoutFormulas, std::vector<size_t>{2});
}

TEST(FileInFolderTest, PutsOneSeparatorBetweenFolderAndName) {
    EXPECT_EQ(FileInFolder("/opt/kvx/", u"English.dat"), "/opt/kvx/English.dat");
    EXPECT_EQ(FileInFolder("/home/me/Documents", u"KVX Divaderar Custom.dat"),
              "/home/me/Documents/KVX Divaderar Custom.dat");
    EXPECT_EQ(FileInFolder("/opt/kvx/", u"/etc/passwd"), "/opt/kvx//etc/passwd");
}

} // namespace
} // namespace kvx
