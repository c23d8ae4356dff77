/*
 * Checks the static counters Haptics keeps for light, medium, muted and rumble taps. That state is
 * shared by the whole process, so the fixture resets it before and after a test, which keeps the
 * exact counts independent of test order. The rumble check also relies on no gamepad being
 * connected.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/sdk/Haptics.h"

namespace {

using engine::Haptics;

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Haptics::Reset(); }
  void TearDown() override { Haptics::Reset(); }
};

TEST_F(HapticsTest, TapsAreCountedByKindAndSilentWithoutAGamepad) {
  ASSERT_EQ(engine::Input::GameController(), nullptr) << "the test runs without a gamepad";
  Haptics::LightTap();
  EXPECT_EQ(Haptics::LightTapCount(), 1) << "one light tap was played";
  EXPECT_EQ(Haptics::MediumTapCount(), 0) << "a light tap is not a medium one";
  Haptics::MediumTap();
  Haptics::MediumTap();
  EXPECT_EQ(Haptics::MediumTapCount(), 2) << "each medium tap counts";
  EXPECT_EQ(Haptics::LightTapCount(), 1) << "medium taps leave the light count alone";
  EXPECT_EQ(Haptics::RumbleCount(), 0) << "without a gamepad nothing reaches a motor";
}

TEST_F(HapticsTest, SwitchedOffTapsDoNothing) {
  EXPECT_TRUE(Haptics::IsEnabled()) << "haptics start switched on";
  Haptics::SetEnabled(false);
  Haptics::LightTap();
  Haptics::MediumTap();
  // The two counts are summed because either kind slipping through would make the total nonzero;
  // the muted counter then shows that the requests did arrive.
  EXPECT_EQ(Haptics::LightTapCount() + Haptics::MediumTapCount(), 0) << "no tap plays while switched off";
  EXPECT_EQ(Haptics::MutedTapCount(), 2) << "both requests were muted";
  Haptics::SetEnabled(true);
  Haptics::LightTap();
  EXPECT_EQ(Haptics::LightTapCount(), 1) << "switched back on, taps play again";
}

}  // namespace
