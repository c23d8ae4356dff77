/*
 * Drives the ground check of a running level frame by frame and asserts what the floor under a
 * runner changes: its block count, height, current stage, stage event, pick-up trigger and back
 * walls. Each test lays stages side by side, starts the pipeline, then teleports a runner onto
 * another floor and runs a frame, since the rules act only inside a frame. A parameterised suite
 * covers rises and drops under a stack. The other tests cover stage events, ground without a
 * stage, removal of a runner, name labels and the end of the match.
 */
#include "RunnerTestSupport.h"
#include "engine/core/MathUtil.h"

namespace runnertest {
namespace {

using Client::CharacterNewStageEvent;

// One row describes a runner with a stack on startFloor that is moved sideways over nextFloor. A
// block is 0.3 high, so the feet start at startFloor + blocks * 0.3, and bodyY is compared with
// that height after the move.
struct LedgeCase {
  const char* name;
  int blocks;
  float startFloor;  // the floor the runner starts on
  float nextFloor;   // the floor it is moved over
  int cut;           // blocks cut off the bottom
  float bodyY;       // the body's height afterwards
  float groundY;     // prevGroundPosition.y afterwards
  const char* log;   // the obstacle line, or nullptr
};

class GroundCheckLedgeTest : public RunnerLevel, public ::testing::WithParamInterface<LedgeCase> {};

// The runner is teleported from the stage at x 0 to the one at x 10, and a single frame must
// settle the cut, the body's height and the remembered ground together.
TEST_P(GroundCheckLedgeTest, TheGroundUnderTheStackDecidesCutsAndHeights) {
  const LedgeCase& c = GetParam();
  AddStage(c.startFloor, {0, 0});
  Client::StageView* next = AddStage(c.nextFloor, {10, 0});
  Client::CharacterView* player = AddPlayer({-2, c.startFloor, 0});
  // Put inside a ledge, a simulated body would be pushed out; only the rules move it here.
  player->rb->SetKinematic(true);
  Start();
  Frames(1);
  GiveBlocks(PlayerEntity(), c.blocks);
  // Taken before the move, because the frame that cuts blocks changes the child list. The
  // surviving blocks must be its first entries: with 5 blocks and 3 cut, before[0] and before[1]
  // stay.
  const std::vector<engine::Transform*> before = player->boxParent->children();
  const float feetBefore = Feet(player).y;
  // Created before the teleport so that it exists when the next frame logs the obstacle.
  engine::LogCapture log;

  Teleport(player, 10, 0);
  Frames(1);

  const Client::Character& character = CharacterOf(PlayerEntity());
  EXPECT_EQ(character.boxCount, c.blocks - c.cut) << "blocks cut by the ledge";
  EXPECT_EQ(Count<Client::BlockFall>(), c.cut) << "the cut blocks are scattered";
  for (int k = 0; k < c.blocks - c.cut; ++k)
    EXPECT_EQ(player->boxParent->GetChild(k), before[k]) << "the cut blocks come off the bottom of the stack";
  // A rise leaves the body where it was, at 1.5 for five blocks, even when ground plus remaining
  // stack differs slightly: 0.31 + 4 * 0.3 is 1.51. Only the drop lowers it, from 1.2 + 0.6 = 1.8
  // to 0.6.
  EXPECT_NEAR(Feet(player).y, c.bodyY, 1e-3f) << "the body's height";
  EXPECT_NEAR(character.prevGroundPosition.y, c.groundY, 1e-3f) << "the ground the stack stands on";
  // The row with the 1.8 ledge keeps its ground at 0, equal to startFloor, so the runner has not
  // changed stage and these two checks do not apply to it.
  if (c.groundY != c.startFloor) {
    EXPECT_EQ(character.stage.get(), next) << "standing on the other stage's floor puts the runner on it";
    EXPECT_NEAR(player->pickUpTransform->position().y, c.groundY, 1e-3f) << "the pick-up trigger is kept at ground level";
  }
  if (c.log) {
    EXPECT_EQ(log.Count(c.log), 1) << "the obstacle is logged with its block count and rise";
  } else {
    EXPECT_FALSE(log.Contains("find obstacle")) << "no obstacle is found";
  }
  // Checks the premise of the table: five blocks on floor 0 put the feet at 1.5, two blocks on
  // floor 1.2 put them at 1.8.
  EXPECT_NEAR(feetBefore, c.startFloor + c.blocks * 0.3f, 1e-4f) << "the runner started on top of its stack";
}

// The rows sit around the limits of the rule. A rise of 0.9 takes 0.9 / 0.3 = 3 blocks, a rise of
// exactly 0.3 takes none and 0.31 takes one. A floor at 1.8 lies above feet at 1.5 and is not
// taken as ground.
INSTANTIATE_TEST_SUITE_P(
    Ledges, GroundCheckLedgeTest,
    ::testing::Values(LedgeCase{"ledge_0_9_cuts_three", 5, 0, 0.9f, 3, 1.5f, 0.9f, "Character| find obstacle c:3, deltaY0.9"},
                      LedgeCase{"ledge_1_8_is_above_the_feet", 5, 0, 1.8f, 0, 1.5f, 0, nullptr},
                      LedgeCase{"rise_of_one_block_cuts_nothing", 5, 0, 0.3f, 0, 1.5f, 0.3f, nullptr},
                      LedgeCase{"rise_of_0_31_cuts_one", 5, 0, 0.31f, 1, 1.5f, 0.31f,
                                "Character| find obstacle c:1, deltaY0.31"},
                      LedgeCase{"walking_off_a_1_2_drop", 2, 1.2f, 0, 0, 0.6f, 0, nullptr}),
    [](const ::testing::TestParamInfo<LedgeCase>& info) { return std::string(info.param.name); });

class GroundCheckTest : public RunnerLevel {};

// The event and its visible effect are one frame apart: the ground check raises the event in one
// frame, and the wall appears in the next, when the event is already gone.
TEST_F(GroundCheckTest, TheFirstGroundRaisesTheStageEventAndShowsTheBottomBackWall) {
  Client::StageView* bottom = AddStage(0);
  Client::StageView* upper = AddStage(0.9f, {10, 0});
  Client::CharacterView* player = AddPlayer({0, 0, 0});
  Start();
  EXPECT_TRUE(bottom->stageBackWall->gameObject()->activeSelf() == false) << "back walls start hidden";

  Frames(1);
  const Entity p = PlayerEntity();
  const auto* event = world.TryGet<CharacterNewStageEvent>(p);
  // A fatal assertion, because the lines below read through the pointer.
  ASSERT_NE(event, nullptr) << "the first ground found raises a stage event";
  EXPECT_EQ(event->oldStageView.get(), nullptr) << "with no old stage";
  EXPECT_EQ(event->newStageView.get(), bottom) << "and the stage under the runner as the new one";
  EXPECT_EQ(CharacterOf(p).stage.get(), bottom) << "the runner is on the bottom stage";
  EXPECT_FALSE(bottom->stageBackWall->gameObject()->activeSelf()) << "the wall shows in the frame after the event";

  Frames(1);
  EXPECT_TRUE(bottom->stageBackWall->gameObject()->activeSelf()) << "the player has reached the bottom stage";
  EXPECT_EQ(world.TryGet<CharacterNewStageEvent>(p), nullptr) << "the event lasts one pipeline run";
  Frames(1);
  EXPECT_EQ(world.TryGet<CharacterNewStageEvent>(p), nullptr) << "the same ground raises no new event";

  // Three blocks lift the feet to 3 * 0.3 = 0.9, level with the upper floor. Without them that
  // floor would be above the feet and would not count as ground.
  GiveBlocks(p, 3);
  Teleport(player, 10, 0);
  Frames(1);
  // Looked up again because the component seen earlier has been removed since; the old pointer
  // must not be reused.
  event = world.TryGet<CharacterNewStageEvent>(p);
  ASSERT_NE(event, nullptr) << "stepping onto the upper stage raises an event";
  EXPECT_EQ(event->oldStageView.get(), bottom) << "old stage";
  EXPECT_EQ(event->newStageView.get(), upper) << "new stage";
  Frames(1);
  EXPECT_TRUE(upper->stageBackWall->gameObject()->activeSelf()) << "the upper stage's wall shows once reached";
  EXPECT_TRUE(bottom->stageBackWall->gameObject()->activeSelf()) << "walls of stages left behind stay up";
}

TEST_F(GroundCheckTest, GroundOfNoStageIsReportedOnceAndLeavesTheStage) {
  Client::StageView* bottom = AddStage(0);
  GameObject* loose = GameObject::Create("LooseGround");
  // The box is 1 high and centred at -0.5, so its top is at 0, level with the stage. The runner
  // changes collider without changing height.
  loose->transform()->SetPosition(glm::vec3(20, -0.5f, 0));
  loose->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(6, 1, 6));
  Client::CharacterView* player = AddPlayer({0, 0, 0});
  Start();
  Frames(1);
  engine::LogCapture log;
  Teleport(player, 20, 0);
  // Three frames over the same collider must still give a single report.
  Frames(3);
  EXPECT_EQ(log.Count("set 'stage' parent for LooseGround"), 1) << "reported once per change of ground collider";
  EXPECT_EQ(CharacterOf(PlayerEntity()).stage.get(), bottom) << "the stage stays as it was";
}

TEST_F(GroundCheckTest, ARunnerMarkedForRemovalDisappearsInTheNextGroundCheck) {
  AddStage(0);
  AddPlayer({0, 0, 0});
  Client::CharacterView* other = AddRunner("Other", {3, 0, 0});
  Start();
  const Entity opponent = SpawnOpponent(other);
  Frames(1);
  // Setting the flag does nothing by itself; the ground check in the next frame deactivates the
  // body and destroys the entity.
  CharacterOf(opponent).isDestroy = true;
  Frames(1);
  EXPECT_FALSE(other->gameObject()->activeSelf()) << "the body is deactivated";
  EXPECT_FALSE(world.IsAlive(opponent)) << "the entity is destroyed";
  EXPECT_EQ(world.Filter<Client::Character>().End().Count(), 1) << "only the player is left in the filters";
}

TEST_F(GroundCheckTest, NameLabelsTurnAwayFromTheCamera) {
  AddStage(0);
  Client::CharacterView* player = AddPlayer({3, 0, 4});
  Start();
  Frames(1);
  const glm::vec3 label = player->nicknameTransform->position();
  const glm::vec3 away = glm::normalize(label - sceneData->cameraTransform->position());
  // A dot product of unit vectors above 0.9999 allows an angle of less than one degree.
  EXPECT_GT(glm::dot(player->nicknameTransform->forward(), away), 0.9999f)
      << "the label's forward axis points from the camera through the label";
}

TEST_F(GroundCheckTest, AfterTheMatchEndsTheGroundIsNoLongerWatched) {
  AddStage(0);
  AddStage(0.9f, {10, 0});
  Client::CharacterView* player = AddPlayer({0, 0, 0});
  Start();
  Frames(1);
  // Five blocks meeting a 0.9 ledge would lose three while the ground check runs, so an unchanged
  // count shows that it has stopped.
  GiveBlocks(PlayerEntity(), 5);
  // Get adds the component when the entity lacks it, which is how the request is placed. It needs
  // a frame of its own before the teleport, so that the ground check is already off when the floor
  // changes.
  world.Get<Client::Character_ClearControl>(PlayerEntity());
  Frames(1);
  EXPECT_FALSE(world.Has<Client::Character_GroundCheck>(PlayerEntity())) << "the match end stops the ground check";
  EXPECT_FALSE(world.Has<Client::PlayerControl>(PlayerEntity())) << "and the steering";
  EXPECT_FALSE(world.Has<Client::Character_ClearControl>(PlayerEntity())) << "the request is consumed";
  Teleport(player, 10, 0);
  Frames(1);
  EXPECT_EQ(CharacterOf(PlayerEntity()).boxCount, 5) << "a ledge no longer cuts anything";
  EXPECT_NEAR(CharacterOf(PlayerEntity()).prevGroundPosition.y, 0, 1e-4f) << "the ground stays where it was";
}

}  // namespace
}  // namespace runnertest
