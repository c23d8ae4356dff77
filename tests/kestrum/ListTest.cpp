/*
 * Checks a growing list that exposes its backing array, capacity and change counter besides its
 * values. Those inner numbers are part of the contract, because a list can also be rebuilt from a
 * stored array, count and version. Adding, clearing and rebuilding are each followed by a look at
 * all of them.
 */
#include "kestrum/List.h"

#include <gtest/gtest.h>

namespace {

TEST(ListGrowthTest, CapacityGrowsLikeTheRuntimeList) {
  Kestrum::List<int> list;
  EXPECT_EQ(list.Capacity(), 0) << "a new list should have no room";
  // The first add makes room for 4, and a full list doubles: the fifth add gives 8 and the ninth
  // 16.
  const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    list.Add(i);
    EXPECT_EQ(list.Capacity(), expected[i]) << "capacity after " << i + 1 << " adds";
  }
  EXPECT_EQ(list.Count(), 9) << "every add should count";
  // Growing is not a change of its own: the array grew three times here, yet the version is 9.
  EXPECT_EQ(list.Version(), 9) << "every add should count one change";
}

TEST(ListGrowthTest, InitialCapacityIsKeptUntilFull) {
  Kestrum::List<int> list(8);
  list.Add(0);
  EXPECT_EQ(list.Capacity(), 8) << "a list made with room for 8 should keep it";
  EXPECT_EQ(list.Items().size(), 8u) << "the backing array should be capacity long";
  EXPECT_EQ(list.Items()[1], 0) << "slots past the count should be zero";
  EXPECT_EQ(list.Version(), 1) << "one add is one change";
}

TEST(ListChangeTest, ClearEmptiesKeepsCapacityAndCountsAChange) {
  Kestrum::List<int> list;
  list.Add(5);
  list.Add(6);
  list.Clear();
  EXPECT_EQ(list.Count(), 0) << "clear should empty the list";
  EXPECT_EQ(list.Capacity(), 4) << "clear should keep the room";
  EXPECT_EQ(list.Items()[0], 0) << "cleared slots should be zeroed";
  EXPECT_EQ(list.Version(), 3) << "two adds and a clear are three changes";
  EXPECT_FALSE(list.Contains(5)) << "a cleared value should be gone";
}

TEST(ListRecordTest, FromRecordKeepsArrayCountAndVersion) {
  // The array has four slots but the count is 3, so the last 0 is spare room and no entry. The
  // version is taken over as given and not counted up from zero.
  const auto list = Kestrum::List<int>::FromRecord({0, 3, 2, 0}, 3, 17);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list.Version(), 17);
  EXPECT_TRUE(list.Contains(2)) << "entries before the count belong to the list";
  EXPECT_FALSE(list.Contains(7));
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{0, 3, 2})) << "iteration covers the count only";
}

}  // namespace
