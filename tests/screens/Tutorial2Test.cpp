/*
 * Checks when a stage's direction effect plays as a climbing hint for the player. The fixture
 * builds a tower of three stages and places one runner on it; the tests move the runner, run a
 * frame and compare the effects that play with the hint's own record of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/InterfaceTestSupport.h"

namespace {

using Client::Tutorial2;

// Three stages; stage 1 is climbable from 2.0, stage 2 from 4.0.
class ScreensClimbHintTest : public uitest::InterfaceLevel {
 protected:
  void BuildTower() {
    Build(uitest::LevelOptions::WithStageHeights({0, 2, 4}));
    runner = world.NewEntity();
    world.Add<Client::Player>(runner);
    world.Add<Client::Character>(runner).view = player;
    Stand(0, 1);
  }
  // Sets the stage and the height independently, so a runner can belong to stage 0 while being
  // higher than stage 1 begins.
  void Stand(int stage, float y) {
    world.Get<Client::Character>(runner).stage = stages.list[static_cast<size_t>(stage)];
    player->transform()->SetPosition(glm::vec3(0, y, 0));
  }
  // Which stages' effects play, as "0 1 ", and whether the record agrees.
  std::string Playing() {
    // Needs `hint` to be set and a frame to have run since, because at() throws if the record does
    // not yet have an entry for each stage.
    std::string out;
    const auto& t = world.Get<Tutorial2>(hint);
    for (size_t i = 0; i < stages.list.size(); ++i) {
      const bool playing = stages.list[i]->playerDirectionFx->isPlaying();
      EXPECT_EQ(playing, t.isFxActive.at(i)) << "the record of stage " << i << " matches its effect";
      if (playing) out += std::to_string(i) + " ";
    }
    return out;
  }

  uitest::Entity runner = engine::ecs::kNoEntity;
  uitest::Entity hint = engine::ecs::kNoEntity;
};

TEST_F(ScreensClimbHintTest, TheStandingStagesEffectPlaysWhileTheRunnerIsAboveTheNextStage) {
  struct Step {
    const char* what;
    int stage;
    float y;
    const char* playing;
  };
  // The order matters, as each step starts from the state the last one left. A height of exactly
  // 2.0 appears twice with different results: coming from 2.5 the effect goes on playing, coming
  // from 1.5 it stays off. Only going above the height starts it, and only going below stops it.
  const Step steps[] = {
      {"below the next stage", 0, 1.0f, ""},
      {"higher than stage 1", 0, 2.5f, "0 "},
      {"exactly at stage 1's height keeps it", 0, 2.0f, "0 "},
      {"back below", 0, 1.5f, ""},
      {"exactly at the height does not start it", 0, 2.0f, ""},
      {"up again", 0, 2.5f, "0 "},
      {"onto stage 1: stage 0's effect stops at once", 1, 2.5f, ""},
      {"at stage 2's height", 1, 4.0f, ""},
      {"higher than stage 2", 1, 4.5f, "1 "},
      {"onto the last stage", 2, 4.5f, ""},
      {"high on the last stage: it has no next stage", 2, 20.0f, ""},
  };
  BuildTower();
  hint = world.NewEntity();
  world.Add<Tutorial2>(hint);
  for (const Step& s : steps) {
    Stand(s.stage, s.y);
    Frames(1);
    EXPECT_EQ(Playing(), s.playing) << s.what;
  }
  EXPECT_EQ(world.Get<Tutorial2>(hint).isFxActive.size(), 3u) << "one entry per stage";
}

TEST_F(ScreensClimbHintTest, EveryEffectStopsOnceThePlayersRunnerIsGone) {
  BuildTower();
  hint = world.NewEntity();
  world.Add<Tutorial2>(hint);
  Stand(1, 4.5f);
  Frames(1);
  ASSERT_EQ(Playing(), "1 ");
  // Deletes the runner while its effect plays, so the effect has to be stopped without a player to
  // look at.
  world.DelEntity(runner);
  Frames(1);
  EXPECT_EQ(Playing(), "") << "without the player no stage is the player's";
}

TEST_F(ScreensClimbHintTest, WithoutTheHintRecordTheEffectsAreLeftAlone) {
  BuildTower();
  // Both effects are set against what the hint would do here: with a record, a runner on stage 1
  // at 4.5 would stop stage 0's effect and start stage 1's.
  stages.list[0]->playerDirectionFx->Play();
  Stand(1, 4.5f);
  Frames(3);
  EXPECT_TRUE(stages.list[0]->playerDirectionFx->isPlaying()) << "a level without the hint never touches the effects";
  EXPECT_FALSE(stages.list[1]->playerDirectionFx->isPlaying());
}

}  // namespace
