/*
 * Checks how a runner's block stack grows, shrinks and keeps the body at the right height. A test
 * builds a stack with GiveBlocks, puts an add or removal command on the runner's entity (or lays
 * blocks under its pick-up trigger), runs frames, then reads back the children of boxParent,
 * boxCount and the records the pipeline left. Slots count downward: child 0 is just under the feet
 * and child k is centred at local y -(0.15 + 0.3k), so n blocks hold the body at ground + 0.3n.
 * Commands are consumed by the frame that handles them, so all setup has to be done before that
 * frame runs.
 */
#include <algorithm>
#include <set>

#include "RunnerTestSupport.h"

namespace runnertest {
namespace {

using Client::BlockFall;
using Client::BlockRespawnCmd;
using Client::Character;
using Client::CharacterAddBoxCmd;
using Client::CharacterDelBlocksResult;
using Client::CharacterDelBoxCmd;

// Fixture with one stage whose floor is at y 0 and the player at x = -3, so expected heights are
// simply 0.3 times the block count.
class StackTest : public RunnerLevel {
 protected:
  // The player has to be added before Start, because its entity is made while the pipeline
  // initialises; before that PlayerEntity() has no entity to give.
  void SetUp() override {
    stage = AddStage(0);
    player = AddPlayer({-3, 0, 0});
    Start();
    Frames(1);  // the first ground check puts the runner's ground under it
  }

  // Returns the list by value, so a caller can destroy or detach the blocks while looping over it
  // without disturbing the iteration.
  std::vector<engine::Transform*> Children(const Client::CharacterView* view) {
    return view->boxParent->children();
  }

  Client::StageView* stage = nullptr;
  Client::CharacterView* player = nullptr;
};

// Uses the real trigger path instead of a hand-written command: the blocks lie within 0.32 of the
// runner's axis, inside the 0.5 radius of its pick-up sphere.
TEST_F(StackTest, BlocksTouchedInOneFrameStackUnderTheFeetWithOneTap) {
  GiveBlocks(PlayerEntity(), 2);
  const glm::vec3 feet = Feet(player);
  GameObject* touched[] = {AddBlock(stage, {feet.x, 0, 0.2f}), AddBlock(stage, {feet.x + 0.3f, 0, -0.1f}),
                           AddBlock(stage, {feet.x - 0.3f, 0, -0.1f})};
  // The tap counter is read before and after, so the check depends only on the taps of this
  // pick-up.
  const int tapsBefore = engine::Haptics::LightTapCount();

  int frame = 0;
  // Trigger callbacks may need a few frames, so this waits for the first change, at most 5 frames.
  // It stops as soon as the count leaves 2: had the blocks arrived one by one, the count would be
  // 3 here and the check for 5 would fail.
  while (CharacterOf(PlayerEntity()).boxCount == 2 && frame < 5) {
    Frames(1);
    ++frame;
  }
  const Character& c = CharacterOf(PlayerEntity());
  ASSERT_EQ(c.boxCount, 5) << "the three blocks under the runner's pick-up trigger arrive together, in one frame";

  // The order in which the three blocks arrive is not fixed, so their slots are gathered in a set
  // and each height is checked against the block's own index. Slot 2, for example, sits at -(0.15
  // + 0.6) = -0.75.
  std::set<int> slots;
  for (GameObject* block : touched) {
    ASSERT_EQ(block->transform()->parent(), player->boxParent) << "a touched block becomes a child of the stack";
    const int slot = block->transform()->GetSiblingIndex();
    slots.insert(slot);
    EXPECT_NEAR(block->transform()->localPosition().y, -(0.15f + slot * 0.3f), 1e-5f)
        << "child " << slot << " sits at local y -(0.15 + k x 0.3)";
    EXPECT_EQ(block->tag, Client::kTagFound) << "a stacked block is tagged Found";
    EXPECT_TRUE(block->GetComponent<engine::Rigidbody>()->isKinematic()) << "a stacked block is carried, not simulated";
    EXPECT_FALSE(block->GetComponent<engine::BoxCollider>()->enabled()) << "a stacked block has no collider";
    EXPECT_EQ(block->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name, "PlayerBlock")
        << "a stacked block takes the runner's block colour";
  }
  EXPECT_EQ(slots, (std::set<int>{2, 3, 4})) << "the new blocks take the slots after the two carried ones";
  EXPECT_NEAR(Feet(player).y, 1.5f, 1e-4f) << "five blocks lift the body to ground + 1.5";
  EXPECT_NEAR(c.cachedPosY, 1.5f, 1e-4f) << "the height after the change is cached for the ranking";
  EXPECT_EQ(engine::Haptics::LightTapCount() - tapsBefore, 1) << "one light tap per pick-up, however many blocks";
  EXPECT_EQ(Count<BlockRespawnCmd>(), 3) << "each picked-up block from a stage is scheduled to come back";
}

// Commands are written by hand here, and the blocks lie at z = 4, out of reach of both pick-up
// triggers, so nothing else can add them.
TEST_F(StackTest, DuplicatesAndBlocksTakenByAnotherRunnerEarlierInTheFrameArePlacedOnce) {
  Client::CharacterView* other = AddRunner("Other", {3, 0, 0});
  const Entity opponent = SpawnOpponent(other);
  // Gives the opponent its own ground check; its expected height is measured from that ground.
  Frames(1);
  GiveBlocks(PlayerEntity(), 2);
  GameObject* b0 = AddBlock(stage, {0, 0, 4});
  GameObject* b1 = AddBlock(stage, {1, 0, 4});
  GameObject* b2 = AddBlock(stage, {2, 0, 4});
  const int tapsBefore = engine::Haptics::LightTapCount();

  // The player comes first in the filter, so it takes b1 before the opponent looks at it.
  world.Get<CharacterAddBoxCmd>(PlayerEntity()).transforms = {b0->transform(), b0->transform(), b1->transform()};
  world.Get<CharacterAddBoxCmd>(opponent).transforms = {b1->transform(), b2->transform()};
  Frames(1);

  struct Expect {
    GameObject* block;
    engine::Transform* parent;
    int slot;
  } expected[] = {{b0, player->boxParent, 2}, {b1, player->boxParent, 3}, {b2, other->boxParent, 0}};
  // The player's list b0, b0, b1 fills slots 2 and 3, since the repeat uses up no slot. The
  // opponent's list b1, b2 loses b1 to the player, so b2 starts at slot 0.
  for (const Expect& e : expected) {
    EXPECT_EQ(e.block->transform()->parent(), e.parent) << e.block->name << " goes to the runner that took it first";
    EXPECT_EQ(e.block->transform()->GetSiblingIndex(), e.slot) << "the blocks after a skipped one take consecutive slots";
    EXPECT_NEAR(e.block->transform()->localPosition().y, -(0.15f + e.slot * 0.3f), 1e-5f) << "slot height";
  }
  EXPECT_EQ(CharacterOf(PlayerEntity()).boxCount, 4) << "the duplicate counts once";
  EXPECT_EQ(CharacterOf(opponent).boxCount, 1) << "the block already taken is skipped";
  EXPECT_EQ(Count<BlockRespawnCmd>(), 3) << "every block is scheduled to come back once";
  EXPECT_EQ(Count<CharacterAddBoxCmd>(), 0) << "both commands are consumed";
  EXPECT_EQ(engine::Haptics::LightTapCount() - tapsBefore, 1) << "only the player feels the pick-up";
  EXPECT_NEAR(Feet(other).y, 0.3f, 1e-4f) << "the opponent stands on its one block";
}

// The block lies on the second stage while the player stands on the first, so an idStage of 1 can
// only come from the block's own stage. The expected height is the floor at 0.9 plus half a block,
// 1.05.
TEST_F(StackTest, RespawnRecordKeepsThePlaceHeadingAndStageOfThePickedBlock) {
  Client::StageView* upper = AddStage(0.9f, {20, 0});
  GameObject* block = AddBlock(upper, {21, 0.9f, 2}, 90);
  world.Get<CharacterAddBoxCmd>(PlayerEntity()).transforms = {block->transform()};
  Frames(1);
  ASSERT_EQ(Count<BlockRespawnCmd>(), 1) << "the pick-up schedules one respawn";
  const Entity e = *world.Filter<BlockRespawnCmd>().End().begin();
  const BlockRespawnCmd& respawn = world.Get<BlockRespawnCmd>(e);
  EXPECT_NEAR(glm::distance(respawn.position, glm::vec3(21, 1.05f, 2)), 0, 1e-4f) << "the block's world position";
  EXPECT_NEAR(respawn.angleY, 90, 1e-3f) << "its heading in degrees";
  EXPECT_EQ(respawn.idStage, 1) << "the index of the stage it lay on";
}

// Runs a table of removals on a fresh stack of four. Indices in the table are child positions
// before the removal: 0 is under the feet, 3 is on the ground. Down lists {3, 2} because it
// removes from the ground upward, and an amount above the count stops at the count.
TEST_F(StackTest, RemovalSelectsTheNamedEndReLaysTheRestAndSetsTheHeight) {
  struct Case {
    const char* name;
    CharacterDelBoxCmd::Side side;
    int amount;
    bool needResult;
    bool scatter;
    bool updateY;
    std::vector<int> removed;    // original child indices, in removal order
    std::vector<int> remaining;  // original child indices, in their new order
  } cases[] = {
      {"Up takes the blocks nearest the body", CharacterDelBoxCmd::Side::Up, 2, true, true, true, {0, 1}, {2, 3}},
      {"Down takes the blocks nearest the ground", CharacterDelBoxCmd::Side::Down, 2, true, true, true, {3, 2}, {0, 1}},
      {"more than carried removes what there is", CharacterDelBoxCmd::Side::Up, 7, true, true, true, {0, 1, 2, 3}, {}},
      {"amount 0 removes nothing but still sets height and collider", CharacterDelBoxCmd::Side::Up, 0, true, true, true,
       {}, {0, 1, 2, 3}},
      {"needUpdatePositionY false keeps the body's height", CharacterDelBoxCmd::Side::Down, 3, true, true, false, {3, 2, 1},
       {0}},
      {"a block handed over stays kinematic and collider-less", CharacterDelBoxCmd::Side::Down, 1, true, false, true, {3},
       {0, 1, 2}},
  };
  // AddRunner leaves blocksCollider unset, so this test supplies one to see it resized.
  auto* stackCollider = GameObject::Create("StackCollider", player->transform())->AddComponent<engine::CapsuleCollider>();
  stackCollider->SetTrigger(true);
  player->blocksCollider = stackCollider;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Entity p = PlayerEntity();
    // Clears what the previous case left. The count must be zeroed together with the children,
    // because GiveBlocks places new blocks by boxCount.
    for (engine::Transform* child : Children(player)) GameObject::DestroyImmediate(child->gameObject());
    CharacterOf(p).boxCount = 0;
    GiveBlocks(p, 4);
    // Remembers the blocks by their original index, since removal detaches some and renumbers the
    // others.
    const std::vector<engine::Transform*> before = Children(player);
    player->transform()->SetPosition(glm::vec3(-3, 9, 0));  // a wrong height that only an update corrects
    // A height of 0 matches no expected result, so the check below passes only if the removal sets
    // the collider again, even with amount 0.
    stackCollider->SetHeight(0);
    const int fallsBefore = Count<BlockFall>();

    CharacterDelBoxCmd& cmd = world.Get<CharacterDelBoxCmd>(p);
    cmd.side = c.side;
    cmd.amount = c.amount;
    cmd.needResult = c.needResult;
    cmd.needScatterBlocks = c.scatter;
    cmd.needUpdatePositionY = c.updateY;
    Frames(1);

    const Character& character = CharacterOf(p);
    const int left = static_cast<int>(c.remaining.size());
    EXPECT_EQ(character.boxCount, left) << "boxCount follows the removal";
    ASSERT_EQ(player->boxParent->childCount(), left) << "the stack keeps as many children as boxCount";
    // After Up removes two, old child 2 becomes child 0 and moves from -0.75 to -0.15.
    for (int k = 0; k < left; ++k) {
      EXPECT_EQ(player->boxParent->GetChild(k), before[c.remaining[k]]) << "remaining block order";
      EXPECT_NEAR(player->boxParent->GetChild(k)->localPosition().y, -(0.15f + k * 0.3f), 1e-5f)
          << "remaining child " << k << " is re-laid into its slot";
    }
    // The result is expected even when nothing was removed; its list is then empty.
    const auto* result = world.TryGet<CharacterDelBlocksResult>(p);
    ASSERT_NE(result, nullptr) << "a removal with needResult reports its blocks";
    ASSERT_EQ(result->blocks.size(), c.removed.size()) << "one entry per removed block";
    for (size_t i = 0; i < c.removed.size(); ++i) {
      engine::Transform* removed = before[c.removed[i]];
      EXPECT_EQ(result->blocks[i]->transform(), removed) << "the result lists the blocks in removal order";
      EXPECT_EQ(removed->parent(), nullptr) << "a removed block leaves the stack";
      EXPECT_EQ(removed->gameObject()->layer(), Client::kLayerLooseBlock) << "a removed block goes to the loose layer";
      EXPECT_EQ(removed->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic(), !c.scatter)
          << "only scattered blocks are simulated";
      EXPECT_EQ(removed->gameObject()->GetComponent<engine::BoxCollider>()->enabled(), c.scatter)
          << "only scattered blocks get their collider back";
      if (c.scatter) {
        EXPECT_FALSE(removed->gameObject()->GetComponent<engine::BoxCollider>()->isTrigger()) << "a scattered block is solid";
        EXPECT_TRUE(removed->gameObject()->GetComponent<engine::Rigidbody>()->useGravity()) << "a scattered block falls";
      }
    }
    EXPECT_EQ(Count<BlockFall>() - fallsBefore, c.scatter ? static_cast<int>(c.removed.size()) : 0)
        << "each scattered block is watched until it settles";
    if (c.updateY) {
      EXPECT_NEAR(Feet(player).y, left * 0.3f, 1e-4f) << "the body stands on the shortened stack";
      EXPECT_NEAR(character.cachedPosY, left * 0.3f, 1e-4f) << "and that height is cached";
    } else {
      EXPECT_NEAR(Feet(player).y, 9, 1e-4f) << "the body keeps its height";
    }
    // Two blocks left give 2 + 0.6 = 2.6, and none left gives 2.
    EXPECT_NEAR(stackCollider->height(), 2 + left * 0.3f, 1e-4f) << "the stack collider fits the new count";
    EXPECT_EQ(Count<CharacterDelBoxCmd>(), 0) << "the command is consumed";
    // Removed blocks are no longer under boxParent, so the clearing at the top of the loop would
    // miss them. Their BlockFall entities go too, before another frame runs, so that none outlives
    // its block.
    for (int id : c.removed) GameObject::DestroyImmediate(before[id]->gameObject());
    for (const Entity e : world.Filter<BlockFall>().End()) world.DelEntity(e);
  }
}

// The pick-up point is a child of the body, so a drop of 3.6 would carry it to y = -3.6 unless its
// local position is corrected in the same frame.
TEST_F(StackTest, ABodyThatLosesItsStackKeepsItsPickUpPointOnTheGround) {
  const Entity p = PlayerEntity();
  GiveBlocks(p, 12);
  Frames(1);
  ASSERT_NEAR(Feet(player).y, 3.6f, 1e-4f);
  ASSERT_NEAR(player->pickUpTransform->position().y, 0, 1e-4f) << "the ground check puts the pick-up point on the floor";

  // The fields not set here keep their defaults, and the test relies on a default removal updating
  // the body's height.
  CharacterDelBoxCmd& knock = world.Get<CharacterDelBoxCmd>(p);  // knocked off by a runner with none
  knock.side = CharacterDelBoxCmd::Side::Down;
  knock.amount = 12;
  Frames(1);
  EXPECT_NEAR(Feet(player).y, 0, 1e-4f) << "the body is back on the floor";
  EXPECT_NEAR(player->pickUpTransform->position().y, 0, 1e-4f)
      << "the pick-up point stays on the floor, not 3.6 under it, before the next ground check";
  const glm::vec3 body = player->transform()->position();
  EXPECT_NEAR(player->pickUpTransform->position().x, body.x, 1e-4f) << "and under the body";
  EXPECT_NEAR(player->pickUpTransform->position().z, body.z, 1e-4f);
}

// Scripts the two random draws so that the push is known: r1 steers x and r2 steers z. Draws of 1
// and 0.5 give (0.5, 0, 0.01), which scaled to length 6 is about (6, 0, 0.12).
TEST_F(StackTest, ScatteredBlocksArePushedAlongTheDrawnDirection) {
  struct Case {
    float r1, r2;
  } cases[] = {{0.5f, 0.49f}, {1, 0.5f}, {0, 0}, {0.75f, 1}};
  for (const Case& c : cases) {
    const Entity p = PlayerEntity();
    GiveBlocks(p, 1);
    // Taken before the frame, because the block is no longer a child of the stack afterwards.
    engine::Transform* block = player->boxParent->GetChild(0);
    engine::Random::ScriptValues({c.r1, c.r2});
    world.Get<CharacterDelBoxCmd>(p).amount = 1;
    Frames(1);
    glm::vec3 expected(c.r1 - 0.5f, 0, c.r2 - 0.5f + 0.01f);
    // Draws of 0.5 and 0.49 cancel to a zero vector, which cannot be normalised; the block is then
    // expected to get no sideways push.
    if (glm::length(expected) > 1e-5f) expected = glm::normalize(expected) * 6.0f;
    else expected = glm::vec3(0);
    const glm::vec3 v = block->gameObject()->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, expected.x, 0.15f) << "impulse of 6 along (r1 - 0.5, 0, r2 - 0.49), r1=" << c.r1 << " r2=" << c.r2;
    EXPECT_NEAR(v.z, expected.z, 0.15f) << "impulse of 6 along (r1 - 0.5, 0, r2 - 0.49), r1=" << c.r1 << " r2=" << c.r2;
    // Clears the loose block and its watcher so the next draw starts with neither.
    GameObject::DestroyImmediate(block->gameObject());
    for (const Entity e : world.Filter<BlockFall>().End()) world.DelEntity(e);
  }
}

// From children 0, 1, 2 the removal takes 0 and 1, old child 2 becomes slot 0, and the new block
// lands in slot 1 at -(0.15 + 0.3).
TEST_F(StackTest, ARemovalAndAPickUpInOneFrameRemoveFirstThenFillTheShortenedStack) {
  const Entity p = PlayerEntity();
  GiveBlocks(p, 3);
  engine::Transform* kept = player->boxParent->GetChild(2);
  GameObject* fresh = AddBlock(stage, {0, 0, 4});
  world.Get<CharacterDelBoxCmd>(p).amount = 2;  // Up: the two blocks under the feet
  world.Get<CharacterAddBoxCmd>(p).transforms = {fresh->transform()};
  Frames(1);
  EXPECT_EQ(CharacterOf(p).boxCount, 2) << "3 - 2 + 1 blocks";
  EXPECT_EQ(kept->GetSiblingIndex(), 0) << "the block left after the removal moves up to slot 0";
  EXPECT_EQ(fresh->transform()->GetSiblingIndex(), 1) << "the picked-up block takes the next slot of the shortened stack";
  EXPECT_NEAR(fresh->transform()->localPosition().y, -0.45f, 1e-5f) << "slot 1 sits at -0.45";
  EXPECT_NEAR(Feet(player).y, 0.6f, 1e-4f) << "the body stands on two blocks";
}

// A ledge cuts from below while the runner picks a block up: the cut takes the blocks the
// runner stood on, never the block it has just picked up.
TEST_F(StackTest, ACutFromBelowAndAPickUpInOneFrameCutTheOldBlocksAndKeepTheNewOne) {
  // Cutting from below makes the order visible. Were the pick-up handled first, the new block
  // would sit in slot 3 at the bottom, and a cut of two would take it along with old child 2.
  const Entity p = PlayerEntity();
  GiveBlocks(p, 3);
  engine::Transform* top = player->boxParent->GetChild(0);
  GameObject* fresh = AddBlock(stage, {0, 0, 4});
  CharacterDelBoxCmd& cut = world.Get<CharacterDelBoxCmd>(p);
  cut.side = Client::StackSide::Down;
  cut.amount = 2;
  world.Get<CharacterAddBoxCmd>(p).transforms = {fresh->transform()};
  Frames(1);
  EXPECT_EQ(CharacterOf(p).boxCount, 2) << "3 - 2 + 1 blocks";
  EXPECT_EQ(fresh->transform()->parent(), player->boxParent) << "the block picked up in this frame is not cut";
  EXPECT_EQ(top->GetSiblingIndex(), 0) << "the top block stays at the top";
  EXPECT_EQ(Count<BlockFall>(), 2) << "the two old bottom blocks fall";
}

// A wrong tag must not stop the removal; otherwise boxCount and the children would keep a block
// the command asked to drop.
TEST_F(StackTest, AStackedBlockWithoutTheFoundTagIsReportedAndStillRemoved) {
  const Entity p = PlayerEntity();
  GiveBlocks(p, 1);
  player->boxParent->GetChild(0)->gameObject()->tag = "Box";
  // Capture has to start before the frame that handles the command, as the report is logged during
  // it.
  engine::LogCapture log;
  world.Get<CharacterDelBoxCmd>(p).amount = 1;
  Frames(1);
  EXPECT_EQ(log.Count("Invalid Block| c:Player tag:Box"), 1) << "the odd block is reported with runner and tag";
  EXPECT_EQ(CharacterOf(p).boxCount, 0) << "and removed like any other";
}

}  // namespace
}  // namespace runnertest
