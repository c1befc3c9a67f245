#include "platform/Expected.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <variant>

namespace kvx {
namespace {

enum class Cause { Broken, Gone };

Expected<std::unique_ptr<std::string>, Cause> Open(bool works) {
    if (!works)
        return Failed(Cause::Gone);
    return std::make_unique<std::string>("body");
}

// A caller passes a callee's cause on with a value type of its own.
Expected<size_t, Cause> Measure(bool works) {
    auto opened = Open(works);
    if (!opened)
        return Failed(opened.GetCause());
    return (*opened)->size();
}

TEST(ExpectedTest, CarriesAMoveOnlyValueOrItsCauseThroughTheCallers) {
    auto opened = Open(true);
    ASSERT_TRUE(opened);
    const std::unique_ptr<std::string> taken = std::move(opened).Value();
    EXPECT_EQ(*taken, "body");

    EXPECT_EQ(Measure(true).Value(), 4u);
    const auto failed = Measure(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetCause(), Cause::Gone);
    EXPECT_EQ(failed.ValueOr(7u), 7u);
}

TEST(ExpectedTest, ReadingTheSideThatIsNotThereThrowsInsteadOfReadingGarbage) {
    const Expected<int, Cause> failed = Failed(Cause::Broken);
    EXPECT_THROW((void)failed.Value(), std::bad_variant_access);
    const Expected<int, Cause> succeeded = 3;
    EXPECT_THROW((void)succeeded.GetCause(), std::bad_variant_access);

    const Expected<void, Cause> done = Succeeded();
    EXPECT_TRUE(done);
    EXPECT_THROW((void)done.GetCause(), std::bad_optional_access);
    const Expected<void, Cause> refused = Failed(Cause::Broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetCause(), Cause::Broken);
}

} // namespace
} // namespace kvx
