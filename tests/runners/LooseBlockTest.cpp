/*
 * Follows loose blocks from the moment they are watched until the level's rule takes them out of
 * play or turns them back into free blocks. A watch is an entity whose BlockFall points at the
 * block's rigidbody; the system checks it at intervals, adds up its time and destroys the entity
 * once the block has settled or fallen far below the lowest stage. The tests set the rule in
 * sceneData, make a block, watch it and run frames of 0.02 s. What happens to the block is judged
 * separately from the end of its watch, since a removed block stays hidden for 10 s before it is
 * destroyed.
 */
#include "RunnerTestSupport.h"
#include "runners/BlockFallSystem.h"

namespace runnertest {
namespace {

using Client::BlockFall;

// Keeps a block rolling.
class Roller : public engine::Cloneable<Roller> {
 public:
  // Sets the velocity again in each physics step, so friction cannot bring the block below the
  // rest speed. It has to be disabled before the block can stop.
  void FixedUpdate() override { gameObject()->GetComponent<engine::Rigidbody>()->SetVelocity(glm::vec3(1, 0, 0)); }
};

class LooseBlockTest : public RunnerLevel {
 protected:
  // The stage spans 10 units to each side of the origin, with the player in a corner away from the
  // test blocks. Start is left to the tests, so they can add stages or set the rule first.
  void SetUp() override {
    stage = AddStage(0, {0, 0}, {20, 20});
    AddPlayer({-8, 0, -8});
  }
  // A block lying loose on the floor at rest, as one knocked off a stack ends up.
  GameObject* LooseBlock(glm::vec3 at) {
    GameObject* block = MakeBlockObject("Loose", nullptr);
    block->tag = Client::kTagFound;
    block->SetLayer(Client::kLayerLooseBlock);
    block->transform()->SetPosition(at);
    block->GetComponent<engine::BoxCollider>()->SetTrigger(false);
    auto* body = block->GetComponent<engine::Rigidbody>();
    body->SetKinematic(false);
    body->SetUseGravity(true);
    // Set to true so that the later check for false proves that laying the block back cleared it.
    block->GetComponent<Client::BlockView>()->needRespawn = true;
    return block;
  }
  Entity Watch(GameObject* block) {
    const Entity e = world.NewEntity();
    // Get adds BlockFall to the new entity, and from then on the system watches the block. Its
    // time starts with the watch, not with the block.
    world.Get<BlockFall>(e).rigidbody = block->GetComponent<engine::Rigidbody>();
    return e;
  }
  Client::StageView* stage = nullptr;
};

TEST_F(LooseBlockTest, ASettledBlockIsRemovedOrLaidBackByTheLevelsRule) {
  struct Case {
    Client::BlockDelType type;
    glm::vec3 at;
    bool backOnStage;
    bool hidden;
    const char* log;
  } cases[] = {
      {Client::BlockDelType::Destroy, {2, 0.15f, 2}, false, true, nullptr},
      {Client::BlockDelType::RepeatedUse, {2, 0.15f, 2}, true, false, nullptr},
      {Client::BlockDelType::RepeatedUse, {40, 0.15f, 40}, false, true, "Fail find stage for block parent"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The rule is changed while the same pipeline keeps running, so each case depends on the
    // system reading it when it deals with the block.
    sceneData->blockDelType = c.type;
    GameObject* block = LooseBlock(c.at);
    block->GetComponent<engine::Rigidbody>()->SetUseGravity(c.at.x < 20);  // over the void it would fall for ever
    const Entity watch = Watch(block);
    engine::LogCapture log;
    // The reference turns false when the object is destroyed, while the plain pointer would be
    // left dangling. After the long waits only the handle may be asked.
    engine::Ref<GameObject> handle(block);
    Frames(50);  // one second: settled and looked at
    EXPECT_FALSE(world.IsAlive(watch)) << "a settled block is no longer watched";
    EXPECT_EQ(!block->activeSelf(), c.hidden) << "hidden or not";
    if (c.backOnStage) {
      EXPECT_EQ(block->tag, Client::kTagBox) << "a free block again";
      EXPECT_EQ(block->transform()->parent(), stage->blocksParent) << "among the blocks of the stage under it";
      EXPECT_EQ(block->layer(), Client::kLayerFreeBlock) << "on the free-block layer";
      EXPECT_TRUE(block->GetComponent<engine::Rigidbody>()->isKinematic()) << "kinematic, as a fresh free block";
      EXPECT_TRUE(block->GetComponent<engine::Collider>()->isTrigger()) << "a trigger that pick-ups see";
      EXPECT_FALSE(block->GetComponent<Client::BlockView>()->needRespawn) << "a laid-back block does not respawn";
      EXPECT_EQ(block->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name, "Block") << "in the free colour";
    }
    if (c.log) {
      EXPECT_EQ(log.Count(c.log), 1) << "a block over no stage is reported";
    }
    if (c.type == Client::BlockDelType::Destroy) {
      // The block settles at about 0.6 s, so it is due to be destroyed at about 10.6 s. After 50 +
      // 450 frames, 10 s, it must still exist; 60 frames more make 11.2 s and it must be gone.
      Frames(50 * 9);
      EXPECT_TRUE(handle) << "a removed block lingers hidden";
      Frames(60);
      EXPECT_FALSE(handle) << "and is destroyed 10 s later";
    }
  }
}

TEST_F(LooseBlockTest, ABlockThatFellOffTheLevelIsTakenOutOfPlayOnceFarBelowTheLowestStage) {
  using System = Client::Systems::BlockFallSystem;
  AddStage(6, {0, 0}, {20, 20});  // a second stage higher up: the lowest one (at 0) counts
  Start();
  for (const Client::BlockDelType type : {Client::BlockDelType::Destroy, Client::BlockDelType::RepeatedUse}) {
    SCOPED_TRACE(static_cast<int>(type));
    sceneData->blockDelType = type;
    GameObject* block = LooseBlock({40, 0.15f, 40});  // beside the stages, over the void
    const Entity watch = Watch(block);
    engine::LogCapture log;
    engine::Ref<GameObject> handle(block);
    Frames(50);  // one second of falling: 5 m down, still above the fall-out depth
    // Guards the premise of the next checks: if the block were already below the depth, an ended
    // watch would be correct. The depth is compared with height 0, the floor of the lowest stage.
    ASSERT_GT(block->transform()->position().y, -System::kFallOutDepth);
    EXPECT_TRUE(world.IsAlive(watch)) << "a block still falling above the depth keeps its watch";
    EXPECT_TRUE(block->activeSelf()) << "and stays in play";
    // The distance fallen grows with the square of the time, so three seconds give about nine
    // times the first 5 m.
    Frames(100);  // two more seconds: far below the depth
    EXPECT_FALSE(world.IsAlive(watch)) << "a block that fell off the level is no longer watched";
    EXPECT_FALSE(block->activeSelf()) << "it is taken out of play instead of falling for ever";
    EXPECT_EQ(log.Count("Fail find stage for block parent"), 0) << "no stage is looked for under it";
    EXPECT_EQ(Count<BlockFall>(), 0);
    // 510 frames are 10.2 s, counted from a point after the removal, so the 10 s delay has run out
    // for certain.
    Frames(50 * 10 + 10);
    EXPECT_EQ(static_cast<bool>(handle), type == Client::BlockDelType::RepeatedUse)
        << "destroyed 10 s later where the level destroys blocks, kept hidden where it reuses them";
  }
}

// Long frames are needed to show the difference. With frames of 0.02 s the collected time exceeds
// the 0.3 s period by no more than about one frame, and both ways of counting would pass.
TEST_F(LooseBlockTest, EachCheckAddsTheWholeAccumulatedInterval) {
  sceneData->blockDelType = Client::BlockDelType::Destroy;
  Start();
  GameObject* block = LooseBlock({2, 0.15f, 2});  // lying on the floor, at rest
  const Entity watch = Watch(block);  // watched from the first frame: the system's clock is at 0
  // Frames of 0.29 s: the first check comes after two frames with 0.58 s collected, more than
  // the half second a block needs; one period taken off per check would give only 0.3.
  Frames(1, 0.29f);
  EXPECT_TRUE(world.IsAlive(watch)) << "no check before 0.3 s";
  Frames(1, 0.29f);
  EXPECT_FALSE(world.IsAlive(watch)) << "the first check counts all 0.58 s and finds it settled";
  EXPECT_FALSE(block->activeSelf()) << "and removes it";
}

TEST_F(LooseBlockTest, ARollingBlockStaysWatched) {
  Start();
  GameObject* block = LooseBlock({-4, 0.15f, 2});
  block->AddComponent<Roller>();
  const Entity watch = Watch(block);
  Frames(100);
  EXPECT_TRUE(world.IsAlive(watch)) << "a block faster than the rest speed keeps its watch";
  // Time is added only at checks, so the value can lag the real 2 s by up to one 0.3 s period. The
  // tolerance of 0.35 covers that lag.
  EXPECT_NEAR(world.Get<BlockFall>(watch).time, 2, 0.35f) << "its time keeps adding up";
  EXPECT_TRUE(block->activeSelf()) << "and it stays";
  // The roller goes first, otherwise its next FixedUpdate would set the speed back to 1. The
  // collected time is already past half a second, so the first check at rest ends the watch, and
  // 50 frames hold several checks.
  block->GetComponent<Roller>()->SetEnabled(false);
  block->GetComponent<engine::Rigidbody>()->SetVelocity(glm::vec3(0));
  Frames(50);
  EXPECT_FALSE(world.IsAlive(watch)) << "once it rests it is settled at the next check";
}

TEST_F(LooseBlockTest, KnockedOffBlocksFallSettleAndComeBackAsFreeBlocks) {
  sceneData->blockDelType = Client::BlockDelType::RepeatedUse;
  Start();
  Teleport(sceneData->playerView, 0, 0);  // mid-floor, so that the scattered blocks stay on it
  Frames(1);
  GiveBlocks(PlayerEntity(), 3);
  // Places a request to drop all three blocks; the next frame carries it out and creates one watch
  // per block.
  world.Get<Client::CharacterDelBoxCmd>(PlayerEntity()).amount = 3;
  Frames(1);
  ASSERT_EQ(Count<BlockFall>(), 3) << "three loose blocks";
  Frames(50 * 4);
  EXPECT_EQ(Count<BlockFall>(), 0) << "all three come to rest within a few seconds";
  // The stage starts with no free blocks of its own, so the three children are the dropped ones. A
  // block 0.3 high resting on floor 0 has its centre at 0.15.
  EXPECT_EQ(stage->blocksParent->childCount(), 3) << "and lie on the stage as free blocks";
  for (engine::Transform* block : stage->blocksParent->children())
    EXPECT_NEAR(block->position().y, 0.15f, 0.05f) << "resting on the floor";
}

}  // namespace
}  // namespace runnertest
