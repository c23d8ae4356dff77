/*
 * Checks the wallet's arithmetic and its dirty flag without a level or frames. Changes to the
 * balance must raise the flag that asks for a label refresh, a refused take must leave both
 * untouched, and sums beyond the 32-bit range must stop at its ends.
 */
#include "wallet/MoneyService.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Client::MoneyService;

// Writing the balance raises the flag, so it is lowered here; a test can then tell whether its own
// call raised it.
MoneyService WithBalance(int amount) {
  MoneyService m;
  m.amount(amount);
  m.isDirty = false;
  return m;
}

TEST(MoneyServiceTest, NewWalletIsEmptyAndClean) {
  const MoneyService m;
  EXPECT_EQ(m.amount(), 0);
  EXPECT_FALSE(m.isDirty) << "nothing changed yet";
  EXPECT_TRUE(m.IsZero());
}

TEST(MoneyServiceTest, EveryChangeMarksTheWalletDirty) {
  struct Case {
    const char* what;
    void (*change)(MoneyService&);
    int expected;
  };
  // Expected values start from 100. A plain take has no lower bound at zero: 100 - 130 gives -30.
  const Case cases[] = {
      {"write", [](MoneyService& m) { m.amount(40); }, 40},
      {"add", [](MoneyService& m) { m.Add(15); }, 115},
      {"take", [](MoneyService& m) { m.Take(30); }, 70},
      {"take more than there is", [](MoneyService& m) { m.Take(130); }, -30},
  };
  for (const auto& c : cases) {
    // A fresh wallet per case, as a flag raised by one change would hide a missing one in the
    // next.
    MoneyService m = WithBalance(100);
    c.change(m);
    EXPECT_EQ(m.amount(), c.expected) << c.what;
    EXPECT_TRUE(m.isDirty) << c.what << " should mark the labels for refresh";
  }
}

TEST(MoneyServiceTest, SufficesComparesWithTheBalance) {
  const MoneyService m = WithBalance(500);
  EXPECT_TRUE(m.IsSuffices(500)) << "exactly the balance suffices";
  EXPECT_FALSE(m.IsSuffices(501));
  EXPECT_FALSE(m.IsZero());
}

TEST(MoneyServiceTest, TakeIfSufficesTakesExactlyTheBalanceButNoMore) {
  MoneyService m = WithBalance(500);
  // The refusal comes first, while the flag is still down and the balance full.
  EXPECT_FALSE(m.TakeIfIsSuffices(501)) << "one coin more than the balance fails";
  EXPECT_EQ(m.amount(), 500) << "a failed take changes nothing";
  EXPECT_FALSE(m.isDirty) << "a failed take leaves the labels alone";
  EXPECT_TRUE(m.TakeIfIsSuffices(500)) << "exactly the balance succeeds";
  EXPECT_EQ(m.amount(), 0);
  EXPECT_TRUE(m.isDirty);
}

TEST(MoneyServiceTest, BalanceStopsAtItsLimitsInsteadOfWrapping) {
  // Only 10 below the maximum, so adding 100 would overshoot by 90.
  MoneyService m = WithBalance(std::numeric_limits<std::int32_t>::max() - 10);
  m.Add(100);
  EXPECT_EQ(m.amount(), std::numeric_limits<std::int32_t>::max()) << "a huge reward must not turn the balance negative";
  MoneyService n = WithBalance(std::numeric_limits<std::int32_t>::min() + 1);
  n.Take(5);
  EXPECT_EQ(n.amount(), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
