#include "platform/HelperModule.h"

#include "platform/DownloadModule.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using AnswerFunction = int (*)();

TEST(HelperModuleTest, LoadsModulesBesideTheProgramAndFindsTheirExports) {
    void* module = LoadHelperModule("fixture_helper");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadHelperModule("fixture_helper"), module) << "one module, loaded once";
    const auto answer = LoadHelperFunction<AnswerFunction>("fixture_helper", "KvxFixtureAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(FindHelperExport(module, "NoSuchExport"), nullptr);

    EXPECT_EQ(LoadHelperModule("no_such_helper"), nullptr);
    EXPECT_EQ(LoadHelperFunction<AnswerFunction>("no_such_helper", "KvxFixtureAnswer"), nullptr);
}

// The test program lies outside the build's program folder, as a benchmark does.
TEST(HelperModuleTest, FallsBackToTheBuildsProgramFolder) {
    EXPECT_NE(LoadHelperFunction<KvxDownloadFunction>(kDownloadModule, kKvxDownloadExport),
              nullptr);
}

} // namespace
} // namespace kvx
