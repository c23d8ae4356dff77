#include "frame/DevShortcuts.h"
#include "RunnerTestSupport.h"

namespace runnertest {
namespace {

using Client::Character_OnBlockBridge;
using Client::CharacterDelBoxCmd;
using Client::StageBlockBridge;
using namespace Client::EcsComponentExtension;

class BridgeTest : public RunnerLevel {
 protected:
  // A 10-step bridge whose foot is at z = 2, climbing toward +z over a flat floor.
  void Build(int playerBlocks) {
    stage = AddStage(0, {0, 5}, {10, 30});
    bridge = AddBridge(stage, {0, 0, 2}, 10);
    player = AddPlayer({0, 0, 0});
    Start();
    Frames(1);
    GiveBlocks(PlayerEntity(), playerBlocks);
  }

  StageBlockBridge& BridgeComponent() { return world.Get<StageBlockBridge>(bridge->GetEntity()); }
  Character_OnBlockBridge* OnBridge(Entity runner) { return world.TryGet<Character_OnBlockBridge>(runner); }

  // Moves the runner to world z in one frame.
  void StepTo(Client::CharacterView* view, float z) {
    Teleport(view, 0, z);
    Frames(1);
  }
  // Walks the runner to world z, a quarter unit per frame, then lets two more frames pass.
  void WalkTo(Client::CharacterView* view, float z) {
    float at = Feet(view).z;
    while (at < z) {
      at = std::min(at + 0.25f, z);
      StepTo(view, at);
    }
    while (at > z) {
      at = std::max(at - 0.25f, z);
      StepTo(view, at);
    }
    Frames(2);
  }

  Client::StageView* stage = nullptr;
  Client::View::StageBlockBridge* bridge = nullptr;
  Client::CharacterView* player = nullptr;
};

TEST_F(BridgeTest, StepIdsAreTheNearestWholeLocalZ) {
  Build(0);
  bridge->transform()->SetPosition(glm::vec3(5, 1, 5));
  struct Case {
    float localZ;
    int id;
  } cases[] = {{-0.3f, 0}, {0, 0}, {0.49f, 0}, {0.5f, 1}, {2.49f, 2}, {2.5f, 3}, {9.7f, 10}};
  for (const Case& c : cases) {
    const glm::vec3 point = glm::vec3(5.4f, 1.7f, 5 + c.localZ);
    EXPECT_EQ(bridge->GetBlockId(point), c.id) << "local z " << c.localZ;
  }
  // A bridge turned to climb toward +x measures along its own axis.
  bridge->transform()->SetEulerAngles(glm::vec3(0, 90, 0));
  EXPECT_EQ(bridge->GetBlockId(glm::vec3(5 + 2.3f, 1, 5.4f)), 2) << "2.3 along a turned bridge is step 2";
  EXPECT_EQ(bridge->GetBlockId(glm::vec3(5 + 2.7f, 1, 5.4f)), 3) << "2.7 along a turned bridge is step 3";
  EXPECT_EQ(bridge->GetBlockId(glm::vec3(5.2f, 1, 5 + 4)), 0) << "sideways is not up the stair";
  EXPECT_EQ(Client::View::StageBlockBridge::GetBlockLocalPosition(3), glm::vec3(0, 0, 3.5f)) << "a step's block sits mid-step";
  const glm::vec3 destination = bridge->GetDestinationForAi();
  EXPECT_NEAR(glm::distance(destination, glm::vec3(5 + 11, 1, 5)), 0, 1e-4f) << "one unit past the top of the stair";
}

TEST_F(BridgeTest, ThreeBlocksPayForThreeStepsFromTheBottomThenTheWallStands) {
  Build(3);
  const Entity p = PlayerEntity();
  const std::vector<engine::Transform*> stack = player->boxParent->children();
  WalkTo(player, 2 + 6.3f);  // well past step 3

  EXPECT_EQ(CharacterOf(p).boxCount, 0) << "one block per step, three steps";
  const StageBlockBridge& b = BridgeComponent();
  for (int step = 0; step < 3; ++step) {
    const StageBlockBridge::Block record = GetBlockData(b, step);
    EXPECT_EQ(record.owner, world.Pack(p)) << "step " << step << " belongs to the runner that paid for it";
    ASSERT_TRUE(record.blockView) << "step " << step << " shows its block";
    EXPECT_EQ(record.blockView->transform(), stack[2 - step]) << "each step takes the block nearest the ground";
    EXPECT_EQ(record.blockView->transform()->parent(), bridge->blocksParent) << "the block is laid on the bridge";
    EXPECT_EQ(record.blockView->transform()->localPosition(), glm::vec3(0, 0, step + 0.5f)) << "mid-step";
    EXPECT_TRUE(record.blockView->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic())
        << "a bridge block stays kinematic";
    EXPECT_FALSE(record.blockView->gameObject()->GetComponent<engine::BoxCollider>()->enabled())
        << "and collider-less";
  }
  EXPECT_EQ(GetBlockOwner(b, 3), engine::ecs::PackedEntity{}) << "step 3 stays unclaimed";
  EXPECT_TRUE(bridge->playerWall->gameObject()->activeSelf()) << "the runner without blocks meets the wall";
  EXPECT_EQ(bridge->playerWall->localPosition(), glm::vec3(0, 0, 3)) << "at the start of the step it cannot pay for";
  EXPECT_EQ(Count<Client::BlockFall>(), 0) << "blocks paid to a bridge are not scattered";
  EXPECT_NEAR(Feet(player).y, 0, 1e-4f) << "the body stands on what is left of its stack";
  ASSERT_NE(OnBridge(p), nullptr);
  EXPECT_EQ(OnBridge(p)->blockId, 2) << "the last step reached on this visit";

  WalkTo(player, 0);  // off the bridge again
  EXPECT_EQ(OnBridge(p), nullptr) << "leaving the trigger removes the bridge component";
  EXPECT_TRUE(bridge->playerWall->gameObject()->activeSelf()) << "the wall stays up after the blocked runner left";
}

TEST_F(BridgeTest, OwnStepsAreFreeOnALaterVisit) {
  Build(3);
  const Entity p = PlayerEntity();
  WalkTo(player, 2 + 2.3f);  // pays steps 0, 1 and 2
  ASSERT_EQ(CharacterOf(p).boxCount, 0);
  WalkTo(player, 0);
  GiveBlocks(p, 1);
  WalkTo(player, 2 + 2.3f);
  EXPECT_EQ(CharacterOf(p).boxCount, 1) << "walking up its own steps costs nothing";
  ASSERT_NE(OnBridge(p), nullptr);
  EXPECT_EQ(OnBridge(p)->blockId, 2) << "the own steps count as reached";
  StepTo(player, 2 + 2.6f);
  Frames(1);
  EXPECT_EQ(CharacterOf(p).boxCount, 0) << "the next step, not yet its own, costs the block";
  EXPECT_EQ(GetBlockOwner(BridgeComponent(), 3), world.Pack(p)) << "and is now its own";
}

TEST_F(BridgeTest, AtMostOneStepIsClaimedPerFrame) {
  Build(5);
  const Entity p = PlayerEntity();
  StepTo(player, 2.3f);  // inside the trigger: the component arrives
  ASSERT_NE(OnBridge(p), nullptr) << "entering the trigger puts the runner on the bridge";
  Teleport(player, 0, 2 + 4.2f);  // four steps further in one move
  for (int expected = 0; expected < 5; ++expected) {
    Frames(1);
    EXPECT_EQ(OnBridge(p)->blockId, expected) << "one step per frame, however far the runner moved";
  }
  Frames(2);
  EXPECT_EQ(CharacterOf(p).boxCount, 0) << "five steps, five blocks";
}

TEST_F(BridgeTest, TheLastStepIsFlaggedAndPassingItDropsTheWall) {
  Build(10);
  const Entity p = PlayerEntity();
  WalkTo(player, 2 + 9.2f);  // on step 9
  ASSERT_NE(OnBridge(p), nullptr);
  EXPECT_EQ(OnBridge(p)->blockId, 9) << "all ten steps claimed";
  EXPECT_TRUE(OnBridge(p)->isLastBlock) << "claiming step 9 of 10 is claiming the last one";
  EXPECT_EQ(CharacterOf(p).boxCount, 0) << "ten steps, ten blocks";
  bridge->SetPlayerWallActive(true);
  StepTo(player, 2 + 9.6f);  // past the last step (id 10)
  Frames(1);
  EXPECT_FALSE(bridge->playerWall->gameObject()->activeSelf()) << "walking past the last step hides the wall";
}

TEST_F(BridgeTest, ClaimingAnotherRunnersStepHidesItsBlock) {
  Build(2);
  Client::CharacterView* other = AddRunner("Other", {0, 0, 0});
  Teleport(player, 4, 0);  // out of the opponent's way: the two must not meet
  const Entity opponent = SpawnOpponent(other);
  Frames(1);
  GiveBlocks(opponent, 1);
  WalkTo(other, 2.3f);  // the opponent pays step 0
  const StageBlockBridge::Block taken = GetBlockData(BridgeComponent(), 0);
  ASSERT_EQ(taken.owner, world.Pack(opponent)) << "the opponent holds step 0";
  WalkTo(other, -3);
  Teleport(other, 4, -3);
  Teleport(player, 0, 0);
  Frames(1);

  const Entity p = PlayerEntity();
  WalkTo(player, 2.3f);
  const StageBlockBridge::Block now = GetBlockData(BridgeComponent(), 0);
  EXPECT_EQ(now.owner, world.Pack(p)) << "paying again takes the step over";
  EXPECT_EQ(CharacterOf(p).boxCount, 1) << "at the price of a block";
  EXPECT_FALSE(taken.blockView->gameObject()->activeSelf()) << "the earlier owner's block is hidden";
  EXPECT_TRUE(now.blockView->gameObject()->activeSelf()) << "the new owner's block shows";
}

// A runner walking diagonally off the stair: its exit is reported while it is still short of
// a step boundary, and in the next frame, already beside the stair, it crosses the boundary.
TEST_F(BridgeTest, ARunnerThatHasLeftClaimsNoStepAndLosesNoBlock) {
  Build(3);
  const Entity p = PlayerEntity();
  const std::vector<engine::Transform*> stack = player->boxParent->children();
  WalkTo(player, 2.3f);  // pays step 0
  ASSERT_EQ(CharacterOf(p).boxCount, 2);
  Teleport(player, 1.6f, 2.4f);  // beside the stair, still short of step 1
  Frames(1);
  ASSERT_NE(OnBridge(p), nullptr);
  ASSERT_TRUE(OnBridge(p)->needDestroy) << "the exit has been reported";
  Teleport(player, 1.6f, 2.6f);  // past the boundary of step 1, off the stair
  Frames(3);

  EXPECT_EQ(OnBridge(p), nullptr) << "the runner is off the bridge";
  EXPECT_EQ(CharacterOf(p).boxCount, 2) << "a step it never stood on costs nothing";
  EXPECT_EQ(GetBlockOwner(BridgeComponent(), 1), engine::ecs::PackedEntity{}) << "step 1 stays unclaimed";
  for (size_t k = 0; k < stack.size(); ++k) {
    const engine::Transform* parent = stack[k]->parent();
    EXPECT_TRUE(parent == player->boxParent || parent == bridge->blocksParent)
        << "block " << k << " is in the stack or on a step, not left hanging in the air";
  }
  EXPECT_EQ(player->boxParent->childCount(), 2) << "two blocks stay in the stack";
}

TEST_F(BridgeTest, TheBridgeIsTheLastRemovalWriterOfTheFrame) {
  Client::ScopedDevShortcuts shortcuts;
  Build(5);
  const Entity p = PlayerEntity();
  StepTo(player, 2.3f);
  ASSERT_NE(OnBridge(p), nullptr);
  ASSERT_EQ(OnBridge(p)->blockId, -1) << "no step claimed yet";
  // In the next frame the keyboard shortcut asks to drop 32 blocks and the bridge asks for one.
  engine::Input::FeedKeyPress(engine::Key::Alpha1);
  Frames(1);
  EXPECT_EQ(OnBridge(p)->blockId, 0) << "the bridge claimed step 0";
  EXPECT_EQ(CharacterOf(p).boxCount, 4) << "the two requests act as one: the later writer's single block";
  EXPECT_EQ(Count<Client::BlockFall>(), 0) << "the block goes to the bridge, not to the floor";
  Frames(1);
  EXPECT_TRUE(GetBlockData(BridgeComponent(), 0).blockView) << "the block is laid on the step in the next frame";
}

TEST_F(BridgeTest, AnExitWithoutABridgeComponentAddsNone) {
  Build(0);
  const Entity p = PlayerEntity();
  world.Get<Client::TriggerEvent>(bridge->GetEntity()).exit.emplace_back(player->pickUpTransform->gameObject()->GetComponent<engine::SphereCollider>());
  Frames(1);
  EXPECT_EQ(OnBridge(p), nullptr) << "a runner that is on no bridge stays on none";
}

// Stepping onto the stair anywhere but its foot: from the side halfway up, or down from the
// top. The runner pays for the step under its feet, not for the ones below it.
struct EntryCase {
  const char* name;
  float localZ;         // where the runner steps into the trigger, along the stair
  int claimedStep;      // the one step it pays for, or -1
};

class BridgeEntryTest : public BridgeTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(BridgeEntryTest, ARunnerEnteringTheStairClaimsFromTheStepUnderItsFeet) {
  const EntryCase& c = GetParam();
  Build(9);
  const Entity p = PlayerEntity();
  StepTo(player, 2 + c.localZ);  // from off the stair into it in one move
  ASSERT_NE(OnBridge(p), nullptr) << "the runner is on the bridge";
  Frames(12);  // time enough to pay one block per frame for every step below

  const int paid = c.claimedStep >= 0 ? 1 : 0;
  EXPECT_EQ(CharacterOf(p).boxCount, 9 - paid) << "only the step under its feet is paid for";
  for (int step = 0; step < 10; ++step) {
    const bool claimed = step == c.claimedStep;
    EXPECT_EQ(GetBlockOwner(BridgeComponent(), step) == world.Pack(p), claimed) << "step " << step;
  }
  if (c.claimedStep >= 0) {
    EXPECT_EQ(OnBridge(p)->blockId, c.claimedStep) << "the step reached";
    EXPECT_TRUE(GetBlockData(BridgeComponent(), c.claimedStep).blockView) << "its block is laid";
  }
  EXPECT_NEAR(Feet(player).y, (9 - paid) * Client::kBlockSizeY, 1e-4f) << "the body stays on what is left of its stack";
}

INSTANTIATE_TEST_SUITE_P(Entry, BridgeEntryTest,
                         ::testing::Values(EntryCase{"at_the_foot", 0.3f, 0}, EntryCase{"from_the_side_at_step_4", 4.2f, 4},
                                           EntryCase{"at_the_top_step", 9.2f, 9}, EntryCase{"past_the_top", 9.8f, -1}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, StepRecordsGrowOnDemand) {
  StageBlockBridge b;
  StageBlockBridge::AutoReset(b);
  world.NewEntity();
  const Entity owner = world.NewEntity();
  SetBlockData(b, 4, {world.Pack(owner), nullptr});
  ASSERT_EQ(b.blockOwner.size(), 5u) << "setting step 4 on an empty list appends five records";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.blockOwner[i].owner, engine::ecs::PackedEntity{}) << "record " << i << " is empty";
  EXPECT_EQ(GetBlockOwner(b, 4), world.Pack(owner)) << "step 4 has its owner";
  EXPECT_EQ(GetBlockOwner(b, 9), engine::ecs::PackedEntity{}) << "beyond the list there is no owner";
  EXPECT_FALSE(GetBlockData(b, 9).blockView) << "and no block";
}

}  // namespace
}  // namespace runnertest
