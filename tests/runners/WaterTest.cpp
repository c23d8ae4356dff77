/*
 * Runs the level frame by frame to check how the water eliminates runners, when picked blocks
 * return and how the water rises during a race. The elimination check runs on accumulated time
 * with a period of 0.33 s, so tests choose frame lengths that put a check in a known frame. A
 * runner found below the water gets DieFlag, and a GameCheckWinCmd is queued for it. Block
 * respawns wait as BlockRespawnCmd entities until their period is over. The water moves only while
 * a GameState is in its Run state, and it moves before the check of the same frame.
 */
#include "RunnerTestSupport.h"
#include "engine/render/ParticleSystem.h"
#include "match/MatchComponents.h"
#include "runners/WaterRiseSystem.h"

namespace runnertest {
namespace {

using Client::DieFlag;
using Client::GameCheckWinCmd;

class WaterTest : public RunnerLevel {
 protected:
  void SetWater(float y) { sceneData->waterView->transform()->SetPosition(glm::vec3(0, y, 0)); }
  // Counts the player too, so 1 means that no opponent is left when the player stands dry.
  int Live() { return world.Filter<Client::Character>().Exc<DieFlag>().End().Count(); }
};

TEST_F(WaterTest, TheCheckRunsOnAccumulatedTimeWithTheRemainderCarriedOver) {
  AddStage(0, {0, 0}, {30, 30});
  AddStage(5, {40, 0});
  AddPlayer({40, 5, 0});  // high and dry
  SetWater(1);
  Start();
  // Frames of 0.2 s: checks when the sum reaches 0.4 (then 0.07 left), 0.47 (0.14), 0.34 (0.01),
  // 0.41 (0.08), 0.48 (0.15), 0.35 (0.02).
  const std::vector<int> expected = {2, 4, 5, 7, 9, 10};
  std::vector<int> checked;
  // Every frame brings a new runner standing at height 0 under water at 1, so a count of 1 can
  // only come from a check in this very frame. In frame 3 the sum is 0.07 + 0.2 = 0.27, below the
  // period: the new runner lives on and the frame is not recorded.
  for (int frame = 1; frame <= 10; ++frame) {
    SpawnOpponent(AddRunner("R" + std::to_string(frame), {frame - 5.0f, 0, 0}));  // one more drowning runner
    Frames(1, 0.2f);
    if (Live() == 1) checked.push_back(frame);  // only the player is left: a check has run
  }
  EXPECT_EQ(checked, expected) << "a long frame makes one check and its remainder counts toward the next";
}

TEST_F(WaterTest, ALongFrameMakesOneCheckNotTwo) {
  AddStage(0, {0, 0}, {30, 30});
  AddStage(5, {40, 0});
  AddPlayer({40, 5, 0});
  SetWater(1);
  Start();
  // 0.329 s, then a long frame bringing the sum to 0.6623 (two periods), then a short one.
  const float frames[] = {0.329f, 0.3333f, 0.001f};
  std::vector<int> checked;
  // The second frame brings the sum to 0.6623 and must take off both periods, leaving 0.0023. Were
  // only one taken off, 0.3323 would remain and the third frame would make a check of its own.
  for (int i = 0; i < 3; ++i) {
    SpawnOpponent(AddRunner("R" + std::to_string(i), {i - 2.0f, 0, 0}));
    Frames(1, frames[i]);
    if (Live() == 1) checked.push_back(i + 1);
  }
  EXPECT_EQ(checked, std::vector<int>{2}) << "the remainder after two periods is tiny: no second check right after";
}

TEST_F(WaterTest, OnlyGroundBelowTheWaterEliminates) {
  struct Case {
    const char* name;
    float waterAboveGround;
    int blocks;
    bool out;
  } cases[] = {
      {"water exactly at the ground", 0, 0, false},
      {"water a hair above the ground", 0.001f, 0, true},
      {"water below the ground", -0.5f, 0, false},
      {"a tall stack does not help", 0.01f, 10, true},
  };
  // This stage only carries the player. The runners of the cases stand at x 60, and their ground
  // height of 3 is given by hand.
  AddStage(20, {0, 0});
  AddPlayer({0, 20, 0});  // far above every water level of the cases
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float ground = 3;
    Client::CharacterView* view = AddRunner(c.name, {60, ground, 20});
    const Entity e = SpawnOpponent(view);
    world.Del<Client::Character_GroundCheck>(e);  // no floor here: the ground is set by hand
    GiveBlocks(e, c.blocks);
    // Stands for the runner's ground. Its x and z come back in the splash position expected below,
    // with the water's height in place of the ground's.
    view->pickUpTransform->SetPosition(glm::vec3(60, ground, 20));
    view->splashFx = GameObject::Create("SplashFx", view->transform())->AddComponent<engine::ParticleSystem>();
    SetWater(ground + c.waterAboveGround);
    // Commands of earlier cases stay in the world, so only the difference across this frame
    // belongs to the current runner.
    const int commands = Count<GameCheckWinCmd>();
    // Longer than the check period of 0.33 s, so this single frame is sure to contain a check
    // whatever remainder the previous case left.
    Frames(1, 0.34f);
    EXPECT_EQ(world.Has<DieFlag>(e), c.out) << "eliminated exactly when the water is above its ground";
    EXPECT_EQ(view->splashFx->isPlaying(), c.out) << "the water splashes where a runner goes under, and only then";
    if (c.out) {
      EXPECT_NEAR(glm::distance(view->splashFx->transform()->position(), glm::vec3(60, ground + c.waterAboveGround, 20)),
                  0, 1e-4f)
          << "on the surface over the runner's ground";
    }
    EXPECT_EQ(Count<GameCheckWinCmd>() - commands, c.out ? 1 : 0) << "one outcome check per eliminated runner";
    // Removes the runner before the next case changes the water level, so that one only ever finds
    // its own runner at this place.
    world.DelEntity(e);
    view->gameObject()->SetActive(false);
  }
}

TEST_F(WaterTest, RunnersDrowningTogetherAreEachEliminatedOnceAndNeverLookedAtAgain) {
  AddStage(0, {0, 0}, {30, 30});
  AddStage(5, {40, 0});
  AddPlayer({40, 5, 0});
  Start();
  const Entity a = SpawnOpponent(AddRunner("A", {-2, 0, 0}));
  const Entity b = SpawnOpponent(AddRunner("B", {2, 0, 0}));
  Frames(1);
  SetWater(0.5f);
  Frames(1, 0.34f);
  EXPECT_TRUE(world.Has<DieFlag>(a) && world.Has<DieFlag>(b)) << "both are out in the same check";
  ASSERT_EQ(Count<GameCheckWinCmd>(), 2) << "one outcome check each";
  for (const Entity e : world.Filter<GameCheckWinCmd>().End())
    EXPECT_FLOAT_EQ(world.Get<GameCheckWinCmd>(e).time, 0.3f) << "the check waits 0.3 s";
  // Each of these frames is long enough for another check while both runners are still under
  // water. A check that did not leave out runners with DieFlag would raise the count above 2.
  Frames(3, 0.34f);
  EXPECT_EQ(Count<GameCheckWinCmd>(), 2) << "an eliminated runner is not examined again";
  EXPECT_FALSE(world.Has<DieFlag>(PlayerEntity())) << "the dry runner is still in";
}

// ---- respawning blocks ------------------------------------------------------------------

struct RespawnCase {
  // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
  // underscores and needs each to be unique.
  const char* name;
  float water;  // relative to the picked block's centre height
  bool back;
};

// RunnerLevel already brings the GoogleTest fixture base, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class WaterRespawnTest : public RunnerLevel, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(WaterRespawnTest, APickedBlockComesBackAfterThePeriodUnlessTheWaterIsThere) {
  const RespawnCase& c = GetParam();
  sceneData->blockRespawnPeriod = 5;
  Client::StageView* stage = AddStage(0, {0, 0}, {30, 30});
  AddPlayer({0, 0, 0});
  Start();
  GameObject* block = AddBlock(stage, {6, 0, 4}, 30);
  // Hands the block to the player through the same command a pickup uses, without walking there.
  // Get() adds the component when the entity lacks it.
  world.Get<Client::CharacterAddBoxCmd>(PlayerEntity()).transforms = {block->transform()};
  // 0.15 is the height of the block's centre once it lies on a floor at 0, so the case's offset is
  // measured from there.
  sceneData->waterView->transform()->SetPosition(glm::vec3(0, 0.15f + c.water, 0));
  // Taken while the block still lies on the stage. Being picked up takes it out of blocksParent,
  // hence the `before - 1` until it returns.
  const int before = stage->blocksParent->childCount();
  // Steps of 0.25 add up exactly in floating point, so the twentieth frame lands on 5 s and not
  // slightly below it.
  Frames(19, 0.25f);  // 4.75 s
  EXPECT_EQ(stage->blocksParent->childCount(), before - 1) << "nothing comes back before the period";
  EXPECT_EQ(Count<Client::BlockRespawnCmd>(), 1) << "the respawn waits";
  Frames(1, 0.25f);  // 5 s
  // The command is used up in the wet cases as well: a block whose place is flooded is dropped and
  // not tried again later.
  EXPECT_EQ(Count<Client::BlockRespawnCmd>(), 0) << "the respawn is over once the period has passed";
  ASSERT_EQ(stage->blocksParent->childCount(), before - 1 + (c.back ? 1 : 0)) << "a block is back exactly when dry";
  if (!c.back) return;
  // A returning block is appended, so it is the last child; the assertion above has made sure that
  // it exists.
  engine::Transform* fresh = stage->blocksParent->GetChild(stage->blocksParent->childCount() - 1);
  EXPECT_NEAR(glm::distance(fresh->position(), glm::vec3(6, 0.15f, 4)), 0, 1e-4f) << "at its old place";
  EXPECT_NEAR(fresh->eulerAngles().y, 30, 1e-3f) << "with its old heading";
  EXPECT_EQ(fresh->gameObject()->tag, Client::kTagBox) << "as a free block";
  EXPECT_TRUE(fresh->gameObject()->activeInHierarchy()) << "visible";
  EXPECT_NEAR(glm::distance(sceneData->spawnBlockFx->transform()->position(), glm::vec3(6, 0.15f, 4)), 0, 1e-4f)
      << "the spawn effect plays there";
  EXPECT_TRUE(sceneData->spawnBlockFx->isPlaying()) << "the spawn effect plays";
}

INSTANTIATE_TEST_SUITE_P(Respawn, WaterRespawnTest,
                         ::testing::Values(RespawnCase{"dry_place", -0.01f, true}, RespawnCase{"water_at_the_place", 0, false},
                                           RespawnCase{"water_over_the_place", 0.5f, false}),
                         [](const ::testing::TestParamInfo<RespawnCase>& info) { return std::string(info.param.name); });

TEST_F(WaterTest, BlocksRespawningTogetherShareTheOneSpawnEffect) {
  sceneData->blockRespawnPeriod = 1;
  AddStage(0, {0, 0}, {30, 30});
  AddPlayer({0, 0, 0});
  Start();
  const glm::vec3 places[] = {{3, 0.15f, 3}, {-4, 0.15f, 2}};
  for (const glm::vec3& place : places) {
    // Queues the respawns directly, with no block picked up first, so the stage starts with no
    // blocks and both commands come due in the same frame. idStage is the index into the stage
    // list.
    Client::BlockRespawnCmd& respawn = world.Get<Client::BlockRespawnCmd>(world.NewEntity());
    respawn.position = place;
    respawn.idStage = 0;
  }
  Frames(55);  // a little past the period (fifty frames of 0.02 may add up to a hair less)
  EXPECT_EQ(stagesService.list[0]->blocksParent->childCount(), 2) << "both blocks are back";
  EXPECT_NEAR(glm::distance(sceneData->spawnBlockFx->transform()->position(), places[1]), 0, 1e-4f)
      << "the one effect ends up at the last of them";
}

// ---- the rise -----------------------------------------------------------------------------

TEST(WaterRiseScheduleTest, HeightsFollowTheDelaySpeedKeysAndCap) {
  struct Case {
    const char* name;
    Client::WaterRise rise;
    float time;
    float height;
  };
  using Key = Client::WaterRise::Key;
  // The members are the delay, the speed, the highest level and the keys, each key being a time
  // and a height. All cases start from height -1. At time 4 the speed schedule has risen for 4 - 2
  // = 2 s at 0.5, giving -1 + 1 = 0.
  Client::WaterRise bySpeed{2, 0.5f, 3, {}};
  Client::WaterRise byKeys{1, 0, 100, {Key{3, 2}, Key{5, 4}}};
  // Past the last key the speed takes over from that key's height: at time 6 it is 1 + (6 - 2) *
  // 0.25 = 2.
  Client::WaterRise keysThenSpeed{0, 0.25f, 100, {Key{2, 1}}};
  const Case cases[] = {
      {"still during the delay", bySpeed, 1.5f, -1},
      {"rising at speed after the delay", bySpeed, 4, 0},
      {"capped", bySpeed, 100, 3},
      {"from the start height at the end of the delay to the first key", byKeys, 2, 0.5f},
      {"at a key", byKeys, 3, 2},
      {"between keys", byKeys, 4, 3},
      {"after the last key without speed it stays", byKeys, 50, 4},
      {"after the last key at speed", keysThenSpeed, 6, 2},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.rise.HeightAt(c.time, -1), c.height, 1e-5f) << c.name;
}

TEST_F(WaterTest, TheWaterRisesOnlyWhileTheRaceRuns) {
  AddStage(0, {0, 0}, {30, 30});
  AddPlayer({0, 0, 0});
  SetWater(-2);
  sceneData->waterView->rise.speed = 1;
  Start();
  Frames(10);
  EXPECT_FLOAT_EQ(sceneData->waterView->Height(), -2) << "no race yet: the start screen and the lobby keep it still";
  const Entity race = world.NewEntity();
  world.Get<Client::GameState>(race);  // the race's record arrives in Init
  Frames(10);
  EXPECT_FLOAT_EQ(sceneData->waterView->Height(), -2) << "still before the race runs";
  world.Get<Client::GameState>(race).SetState(Client::GameState::State::Run);
  // 51 frames of 0.02 s, of which the first counts as time 0, leave 50 * 0.02 = 1 s of rise: from
  // -2 to -1.
  Frames(51);  // the first frame of the race is its time 0
  EXPECT_NEAR(sceneData->waterView->Height(), -1, 1e-3f) << "one unit per second for one second of race";
  world.Get<Client::GameState>(race).SetState(Client::GameState::State::GameOver);
  Frames(50);
  EXPECT_NEAR(sceneData->waterView->Height(), -1, 1e-3f) << "the water stops when the race is over";
}

// The water rises before the check of the same frame reads it: a runner is out in the very
// check that first finds the water above its ground, not one check later.
TEST_F(WaterTest, TheCheckReadsTheWaterWhereItRoseInTheSameFrame) {
  AddStage(0, {0, 0}, {30, 30});
  AddStage(5, {40, 0});
  AddPlayer({40, 5, 0});  // high and dry
  const Entity low = SpawnOpponent(AddRunner("Low", {0, 0, 0}));
  SetWater(-0.1f);
  sceneData->waterView->rise.speed = 1;
  Start();
  world.Get<Client::GameState>(world.NewEntity()).SetState(Client::GameState::State::Run);
  Frames(1, 0.34f);  // race time 0: the water at -0.1, and a check
  ASSERT_FALSE(world.Has<DieFlag>(low)) << "dry at the race's start";
  Frames(1, 0.34f);  // a third of a second later (the clock caps a frame there): the water rises
  // The capped frame lifts the water from -0.1 to about 0.233, over the ground at 0. If the check
  // ran before the rise it would still read -0.1, and the runner would survive this frame.
  ASSERT_GT(sceneData->waterView->Height(), 0.2f) << "above the runner's ground now";
  EXPECT_TRUE(world.Has<DieFlag>(low)) << "the check of the frame sees the water of the frame";
}

TEST_F(WaterTest, ADawdlingPlayerIsCaughtByTheRisingWater) {
  AddStage(0, {0, 0}, {30, 30});
  AddPlayer({0, 0, 0});
  SetWater(-1);
  sceneData->waterView->rise.delay = 1;
  sceneData->waterView->rise.speed = 0.5f;
  Start();
  world.Get<Client::GameState>(world.NewEntity()).SetState(Client::GameState::State::Run);
  Frames(50 * 3);  // 3 s: the water is at 0, the ground's height
  EXPECT_FALSE(world.Has<DieFlag>(PlayerEntity())) << "water at the ground's height is survived";
  // Another second at 0.5 per second puts the water about half a unit above the ground and spans
  // several check periods, so at least one check sees it there.
  Frames(50);
  EXPECT_TRUE(world.Has<DieFlag>(PlayerEntity())) << "once above the ground, the player standing still is out";
}

}  // namespace
}  // namespace runnertest
