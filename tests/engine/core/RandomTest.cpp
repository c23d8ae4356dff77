/*
 * Checks seeded random draws and the per-frame clock. Both keep their state behind static calls,
 * so each test seeds or resets first and then checks ranges, repeatability or the capped time
 * step.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <cmath>

namespace {

TEST(CoreRandomTest, IntegerRangeExcludesMaximumAndCoversTheRest) {
  engine::Random::Seed(1);
  int seen[5] = {};
  for (int i = 0; i < 5000; ++i) {
    const int v = engine::Random::Range(0, 5);
    ASSERT_GE(v, 0) << "a draw over (0, 5) never goes below 0";
    ASSERT_LT(v, 5) << "a draw over (0, 5) never yields 5";
    ++seen[v];
  }
  // 5000 draws over five values average 1000 each; 800 leaves room for chance while still catching
  // a value that comes up too rarely.
  for (int v = 0; v < 5; ++v) EXPECT_GT(seen[v], 800) << "value " << v << " should be drawn about 1000 times";
  EXPECT_EQ(engine::Random::Range(3, 3), 3) << "an empty range yields its minimum";
}

TEST(CoreRandomTest, FloatDrawsStayInTheClosedIntervalAndDiscPointsInTheDisc) {
  engine::Random::Seed(7);
  for (int i = 0; i < 5000; ++i) {
    const float v = engine::Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const glm::vec2 p = engine::Random::InsideUnitCircle();
    // The slack above 1 allows for float rounding at the rim.
    ASSERT_LE(std::hypot(p.x, p.y), 1.0001f) << "disc points lie inside the unit disc";
  }
}

TEST(CoreRandomTest, SameSeedGivesTheSameSequence) {
  engine::Random::Seed(42);
  const int a = engine::Random::Range(0, 1000000);
  const float b = engine::Random::Value();
  engine::Random::Seed(42);
  // The draws are repeated in the same order as above, since the place in the sequence decides
  // each result.
  EXPECT_EQ(engine::Random::Range(0, 1000000), a);
  EXPECT_EQ(engine::Random::Value(), b);
}

TEST(CoreTimeTest, FrameStepIsCappedAndSmoothedTimeFollows) {
  engine::Time::Reset();
  engine::Time::BeginFrame(1.0f / 60);
  EXPECT_FLOAT_EQ(engine::Time::smoothDeltaTime, 1.0f / 60) << "the first frame seeds the average";
  engine::Time::BeginFrame(5.0f);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime, engine::Time::maximumDeltaTime) << "a stall advances at most the cap";
  EXPECT_LT(engine::Time::smoothDeltaTime, engine::Time::deltaTime) << "the smoothed step lags a spike";
  EXPECT_EQ(engine::Time::frameCount, 2);
  // The clock is static, so this reset keeps the two frames out of later tests.
  engine::Time::Reset();
}

}  // namespace
