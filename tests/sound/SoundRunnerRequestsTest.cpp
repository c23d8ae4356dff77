/*
 * Runs the level's update pipeline with the sound player behind it and compares two counts: how
 * often a sound was requested of the SoundService, and how often the audio engine played its
 * effect. Tests lay out the stage and the player first, then call StartWithSound, then run frames
 * and read the counts. The water test reads the target gain of a loop instead.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "runners/RunnerTestSupport.h"
#include "sound/SoundPlaySystem.h"
#include "sound/SoundService.h"
#include "sound/WaterAmbienceSystem.h"

namespace runnertest {
namespace {

using Client::SoundId;

// The runner rows of the level's pipeline with the sound player after them: what a bump or a
// fall into the water asks to hear, and whether it is heard from where the player stands.
class SoundRunnerRequestsTest : public RunnerLevel {
 protected:
  void StartWithSound() {
    Start();
    sound_ = std::make_unique<Client::SoundService>("");  // no settings file: the defaults
    systems->Inject(sound_.get());
    systems->Add<Client::Systems::SoundPlaySystem>();
  }
  // The engine counts plays per effect, and services share their effects, so plays from an earlier
  // test in the same process may be included. Compare a difference, not the bare number.
  int Heard(SoundId id) const { return engine::Audio::PlayCount(sound_->Effect(id)); }
  std::unique_ptr<Client::SoundService> sound_;
};

// Two opponents meet at the origin, the richer losing three blocks, with the player standing
// `playerX` along the floor.
class SoundKnockOffTest : public SoundRunnerRequestsTest, public ::testing::WithParamInterface<float> {};

TEST_P(SoundKnockOffTest, KnockedOffBlocksAreHeardNearThePlayerOnly) {
  const float playerX = GetParam();
  sceneData->characterCollisionDelBlockType = Client::CharacterCollisionDelBlockType::Aling;
  sceneData->characterSideDelBlock = Client::StackSide::Up;
  AddStage(0, {-20, 0}, {60, 20});
  AddPlayer({playerX, 0, 6});
  Client::CharacterView* poor = AddRunner("Poor", {0, 0, 0});
  Client::CharacterView* rich = AddRunner("Rich", {6, 0, 0});
  StartWithSound();
  const Entity a = SpawnOpponent(poor);
  const Entity b = SpawnOpponent(rich);
  Frames(1);
  // 1 against 4 makes b the richer of the two; losing three leaves 4 - 3 = 1, the count asserted
  // below.
  GiveBlocks(a, 1);
  GiveBlocks(b, 4);
  const int heardBefore = Heard(SoundId::BlocksKnockedOff);
  Teleport(rich, 0.8f, 0);
  Frames(3);
  ASSERT_EQ(CharacterOf(b).boxCount, 1) << "the richer opponent lost three blocks";
  EXPECT_EQ(sound_->Requests(SoundId::BlocksKnockedOff), 1) << "one clatter requested for the one meeting";
  // -10 only tells the two parameters apart, -3 being near and -40 far; it is not the hearing
  // range.
  const bool near = playerX > -10;
  EXPECT_EQ(Heard(SoundId::BlocksKnockedOff) - heardBefore, near ? 1 : 0)
      << (near ? "a few steps from the player it is heard" : "40 units away it is not");
  EXPECT_EQ(Count<Client::SoundCmd>(), 0) << "every request was handled and its entity removed";
}

INSTANTIATE_TEST_SUITE_P(PlayerNearAndFar, SoundKnockOffTest, ::testing::Values(-3.0f, -40.0f));

TEST_F(SoundRunnerRequestsTest, DrowningRunnersSplashAndThePlayerDrowns) {
  AddStage(0, {0, 0}, {30, 30});
  AddPlayer({-4, 0, 0});
  SpawnOpponent(AddRunner("A", {2, 0, 0}));
  sceneData->waterView->transform()->SetPosition(glm::vec3(0, 1, 0));  // over everyone's ground
  StartWithSound();
  SpawnOpponent(AddRunner("B", {4, 0, 0}));
  // The water stays up for many frames, so counts of 1 and 2 also show that no request is repeated
  // frame by frame.
  Frames(30);
  EXPECT_EQ(sound_->Requests(SoundId::Drown), 1) << "the player goes under once";
  EXPECT_EQ(sound_->Requests(SoundId::WaterSplash), 2) << "each of the two opponents falls in with a splash";
}

TEST_F(SoundRunnerRequestsTest, DelayedRequestsWaitTheirTime) {
  AddStage(0, {0, 0}, {10, 10});
  AddPlayer({0, 0, 0});
  StartWithSound();
  Client::EcsSoundExtension::PlaySound(world, SoundId::WinSting).delay = 0.4f;
  Frames(5, 0.0625f);  // 0.3125 s
  EXPECT_EQ(sound_->Requests(SoundId::WinSting), 0) << "not before its delay";
  // With 1/16 s frames the sixth ends at 0.375 s and the seventh at 0.4375 s, so the seventh is
  // the first past 0.4 s.
  Frames(2, 0.0625f);  // 0.4375 s
  EXPECT_EQ(sound_->Requests(SoundId::WinSting), 1) << "played once the delay has passed";
  EXPECT_EQ(Count<Client::SoundCmd>(), 0);
}

TEST_F(SoundRunnerRequestsTest, TheWaterGrowsLouderAsItRisesUnderThePlayer) {
  AddStage(0, {0, 0}, {10, 10});
  AddPlayer({0, 0, 0});
  StartWithSound();
  systems->Add<Client::Systems::WaterAmbienceSystem>();
  // Below zero, so the first and deepest water passes even if its gain is 0.
  float last = -1;
  for (const float water : {-20.0f, -6.0f, -3.0f, -0.5f}) {
    sceneData->waterView->transform()->SetPosition(glm::vec3(0, water, 0));
    Frames(1);
    const float gain = engine::Audio::LoopTarget(sound_->waterLoop());
    EXPECT_GT(gain, last) << "water at " << water << " is louder than lower water";
    last = gain;
  }
  EXPECT_NEAR(last, Client::Systems::WaterAmbienceSystem::kTopGain, 0.1f) << "water at the feet is near full";
  // The water stays at -0.5, so the drop comes from the flag this call puts on the player.
  world.Get<Client::DieFlag>(PlayerEntity());
  Frames(1);
  EXPECT_FLOAT_EQ(engine::Audio::LoopTarget(sound_->waterLoop()), Client::Systems::WaterAmbienceSystem::kAfterGain)
      << "once the player is out the water quietens";
}

}  // namespace
}  // namespace runnertest
