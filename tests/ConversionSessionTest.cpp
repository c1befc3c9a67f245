#include "session/ConversionSession.h"

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace kvx {
namespace {

using test::WriteUtf16File;

class ConversionSessionTest : public testing::Test {
protected:
    ConversionSessionTest() {
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(documents_);
        texts_[5004] = u"Units.dat";
        texts_[5005] = u"The units file is missing.";
        texts_[5100] = u"Currencies";
        WriteUtf16File(program_ / "Units.dat", u"CNY;Euro;$;$;EUR\n"
                                               u"CNY;US dollar;$/1.1;$*1.1;USD\n"
                                               u"CUS;Double;$*2;$/2\n");
    }
    ~ConversionSessionTest() override { std::filesystem::remove(customFile_); }

    const Rubric& Currencies() const { return session_.Catalogue()[kCurrencyRubric]; }
    const Rubric& Custom() const { return session_.Catalogue()[kCustomRubric]; }

    test::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    // The test main points the documents folder into a temporary folder of its own.
    std::filesystem::path documents_ = *UserDocumentsFolder();
    std::filesystem::path customFile_ = documents_ / "KVX Divaderar Custom.dat";
    std::map<uint16_t, std::u16string> texts_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    ConversionSession session_{settings_,
                               [this](uint16_t id) {
                                   const auto text = texts_.find(id);
                                   return text == texts_.end() ? std::u16string() : text->second;
                               },
                               program_.native() + "/"};
};

TEST_F(ConversionSessionTest, RebuildAppliesTheStoredRatesAndTheSplitBuildLeavesThemForLater) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.75");
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    EXPECT_EQ(Currencies().UnitAt(1).ToBase(), u"$*0.75");

    // A rate stored since, e.g. by an update, comes in with the next rebuild.
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.5");
    ASSERT_EQ(session_.BuildCatalogue(), std::nullopt);
    EXPECT_EQ(Currencies().UnitAt(1).ToBase(), u"$*1.1");
    session_.ApplyRates();
    EXPECT_EQ(Currencies().UnitAt(1).ToBase(), u"$*0.5");
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    EXPECT_EQ(Currencies().UnitAt(1).ToBase(), u"$*0.5");
}

TEST_F(ConversionSessionTest, RebuildPicksUpTheCustomUnitsFileAsItIsNow) {
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    ASSERT_EQ(Custom().UnitCount(), 1);

    WriteUtf16File(customFile_, u"CUS;Half;$/2;$*2\n");
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    ASSERT_EQ(Custom().UnitCount(), 2);
    EXPECT_EQ(Custom().UnitAt(1).Name(), u"Half");

    std::filesystem::remove(customFile_);
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    EXPECT_EQ(Custom().UnitCount(), 1);
}

TEST_F(ConversionSessionTest, AMissingDefinitionsFileComesBackAsAnErrorWithoutABox) {
    settings_.WriteString(stored::kCurrencies, u"USD", u"0.75");
    ASSERT_EQ(session_.Rebuild(), std::nullopt);
    std::filesystem::remove(program_ / "Units.dat");

    test::MessageBoxScript boxes;
    const auto error = session_.Rebuild();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, u"The units file is missing.");
    EXPECT_TRUE(boxes.Shown().empty());
    // The rubrics keep their names; no unit is left over from the last build.
    EXPECT_EQ(Currencies().name, u"Currencies");
    for (const Rubric& rubric : session_.Catalogue().Rubrics())
        EXPECT_EQ(rubric.UnitCount(), 0) << ToUtf8(rubric.code);
}

} // namespace
} // namespace kvx
