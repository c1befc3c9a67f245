/*
 * Checks that a stored rubric order comes back as a permutation of the 23 rubric indices, whatever
 * the store holds. Each position is an integer named SortRub# followed by the position, under
 * SortedRubrics, in a SettingsStore over a Registry file in a temporary folder. LoadRubricOrder
 * raises a value already taken to the next free index, while ReadRubricOrder keeps only the first
 * position of a doubled index. In both readings, values left without a place take the unused
 * indices in ascending order.
 */
#include "settings/RubricOrder.h"

#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <string>

namespace kvx {
namespace {

RubricOrder Identity() {
    RubricOrder order{};
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// head must hold each of 0 to head.size() - 1 exactly once, as {1, 2, 0} does, or the result is no
// permutation.
RubricOrder Order(std::initializer_list<int> head) {
    // The given positions first, the rest in index order.
    RubricOrder order = Identity();
    std::copy(head.begin(), head.end(), order.begin());
    return order;
}

std::u16string PositionName(int position) {
    const std::string digits = "SortRub#" + std::to_string(position);
    return std::u16string(digits.begin(), digits.end());
}

class RubricOrderTest : public testing::Test {
protected:
    void Store(const std::map<int, int>& values) {
        for (const auto& [position, value] : values)
            settings_.WriteInt(u"SortedRubrics", PositionName(position), value);
    }

    // Members start in declaration order, so the folder exists before the registry file inside it,
    // and the registry exists before the settings over it.
    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
};

TEST_F(RubricOrderTest, EmptyStoreGivesTheIndexOrder) {
    EXPECT_EQ(LoadRubricOrder(settings_), Identity());
    EXPECT_EQ(ReadRubricOrder(settings_), Identity());
}

TEST_F(RubricOrderTest, StoredPermutationComesOutUnchanged) {
    RubricOrder reversed{};
    for (int position = 0; position < kRubricCount; ++position)
        reversed[position] = kRubricCount - 1 - position;
    ASSERT_TRUE(WriteRubricOrder(settings_, reversed));
    EXPECT_EQ(LoadRubricOrder(settings_), reversed);
    EXPECT_EQ(ReadRubricOrder(settings_), reversed);
    EXPECT_EQ(settings_.ValueNames(u"SortedRubrics").size(), 23u);
}

TEST_F(RubricOrderTest, LoadingRaisesValuesAlreadyTaken) {
    const struct {
        const char* label;
        std::map<int, int> stored;
        RubricOrder loaded;
    } cases[] = {
        {"5 4 4 0 1 2 3 7..22",
         {{0, 5}, {1, 4}, {2, 4}, {3, 0}, {4, 1}, {5, 2}, {6, 3}},
         Order({5, 4, 6, 0, 1, 2, 3})},
        {"1 1 0, rest absent", {{0, 1}, {1, 1}, {2, 0}}, Order({1, 2, 0})},
        // Absent positions move past the values already taken; the last one is
        // raised past 22 and takes the index left over.
        {"3, rest absent", {{0, 3}}, {3,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 0}},
    };
    // In the first case position 2 finds 4 and then 5 taken, so it is raised to 6; positions 7 to
    // 22 are absent and keep their own index. A fresh store for each case keeps values from
    // carrying over between cases.
    for (const auto& c : cases) {
        test::TempFolder folder;
        Registry hive(folder / "user.db");
        SettingsStore settings(hive);
        for (const auto& [position, value] : c.stored)
            settings.WriteInt(u"SortedRubrics", PositionName(position), value);
        EXPECT_EQ(LoadRubricOrder(settings), c.loaded) << c.label;
    }
}

TEST_F(RubricOrderTest, BothReadingsBringDamagedValuesIntoAPermutation) {
    // Position 22 is raised past 22 by the repair; 99 and -3 are no rubric
    // indices. They take the indices left over, in ascending order.
    Store({{0, 99}, {1, 0}, {5, -3}, {21, 22}});
    // Positions 1 and 21 keep their valid values 0 and 22, so the leftover indices 1, 5 and 21 go
    // in ascending order to the damaged positions 0, 5 and 22.
    RubricOrder expected = Identity();
    expected[0] = 1;
    expected[1] = 0;
    expected[5] = 5;
    expected[21] = 22;
    expected[22] = 21;
    EXPECT_EQ(LoadRubricOrder(settings_), expected);

    // The plain reading keeps the first position of a doubled index.
    Store({{22, 22}});
    EXPECT_EQ(ReadRubricOrder(settings_), expected);
    Store({{0, 4}, {1, 4}, {2, 4}});
    const RubricOrder plain = ReadRubricOrder(settings_);
    EXPECT_EQ(plain[0], 4);
    EXPECT_TRUE(std::is_permutation(plain.begin(), plain.end(), Identity().begin()));
}

TEST_F(RubricOrderTest, AnyStoredValuesGiveAPermutation) {
    const int values[] = {0, 22, 23, -1, 11, 2147483647, -2147483647 - 1, 5};
    // The index mixes position and round, so the 40 rounds spread the out-of-range values and both
    // int extremes differently. Every term is non-negative, so % 8 stays inside the table.
    for (int round = 0; round < 40; ++round) {
        for (int position = 0; position < kRubricCount; ++position)
            settings_.WriteInt(u"SortedRubrics", PositionName(position),
                               values[(position * 7 + round * 3 + position * round) % 8]);
        for (const RubricOrder& order : {LoadRubricOrder(settings_), ReadRubricOrder(settings_)})
            ASSERT_TRUE(std::is_permutation(order.begin(), order.end(), Identity().begin()))
                << round;
    }
}

} // namespace
} // namespace kvx
