/*
 * Pins down the exact results of a weighted choice and a shuffle by scripting the random numbers
 * they draw. Each expected value follows from the script, so a change in the comparison, the
 * number of draws or their range shows up here. The script belongs to the whole process and is
 * cleared after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "kestrum/ListExtension.h"

namespace {

using Kestrum::ListExtension::ChooseId;
using Kestrum::ListExtension::Shuffle;

struct Weighted {
  float weight;
  // Reads the item passed in and not this object, so any element can serve to read the weight of
  // another.
  float Get(Weighted& item) { return item.weight; }
};

class KestrumListExtensionTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Random::ClearScript(); }
};

TEST_F(KestrumListExtensionTest, WeightedChoiceFollowsTheStrictComparisonRule) {
  // The draw is scaled by the sum of the weights. For {1, 0, 3} and 0.25 that is r = 1: not below
  // 1, so 1 is taken off; 0 is not below 0; 0 is below 3, which gives index 2.
  struct Case {
    std::vector<float> weights;
    float draw;
    int expected;
    const char* why;
  } cases[] = {
      {{1, 0, 3}, 0.0f, 0, "r = 0 is below the first weight"},
      {{0, 0, 2}, 0.0f, 2, "a zero weight is never chosen while a later one is not zero"},
      {{0, 0, 0}, 0.5f, 2, "all zeros fall through to the last index"},
      {{1, 0, 3}, 1.0f, 2, "a draw of exactly 1 falls through to the last index"},
      {{1, 0, 3}, 0.25f, 2, "r = 1 is not below weight 1 (strict), skips the zero and lands on 3"},
      {{2, 2}, 0.49f, 0, "just under the first half"},
      {{}, 0.3f, -1, "an empty list gives -1"},
  };
  for (const auto& c : cases) {
    engine::Random::ScriptValues({c.draw});
    EXPECT_EQ(ChooseId(c.weights), c.expected) << c.why;
    std::vector<Weighted> elements;
    for (float w : c.weights) elements.push_back({w});
    // The first call used up the scripted value, so it is set again for the second form.
    engine::Random::ScriptValues({c.draw});
    EXPECT_EQ(ChooseId(elements), c.expected) << "array form: " << c.why;
  }
}

TEST_F(KestrumListExtensionTest, ShuffleDrawsFromTheWholeRangeForEveryIndex) {
  // Draws 2, 2, 2 over (0, 3): i=0 swaps with 2, i=1 with 2, i=2 with itself.
  // A Fisher-Yates shuffle could never swap index 1 with a draw outside 1..2 this way, and
  // would make only 2 draws.
  std::vector<std::string> v{"a", "b", "c"};
  engine::Random::ScriptInts({2, 2, 2});
  const long long before = engine::Random::IntDrawCount();
  Shuffle(v);
  EXPECT_EQ(engine::Random::IntDrawCount() - before, 3) << "exactly n draws";
  // The steps are a b c, then c b a after swapping 0 and 2, then c a b after swapping 1 and 2; the
  // last swap changes nothing.
  EXPECT_EQ(v, (std::vector<std::string>{"c", "a", "b"}));

  std::vector<int> w{1, 2, 3, 4};
  engine::Random::ScriptInts({0, 0, 0, 0});
  Shuffle(w);
  EXPECT_EQ(w, (std::vector<int>{4, 1, 2, 3})) << "index 0 is a valid target for every later index";
}

TEST_F(KestrumListExtensionTest, ShuffleOfTinyInputs) {
  std::vector<int> one{7};
  // The counter runs on across tests, so only the difference from this start is compared.
  const long long before = engine::Random::IntDrawCount();
  Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_EQ(engine::Random::IntDrawCount() - before, 1) << "one element, one draw";
  std::vector<int> none;
  Shuffle(none);
  EXPECT_EQ(engine::Random::IntDrawCount() - before, 1) << "an empty input makes no draw";
}

}  // namespace
