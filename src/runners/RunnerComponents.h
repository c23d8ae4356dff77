#pragma once
// The components of the runners, their block stacks, the stages and bridges, the ground
// check and the water. Plain records; references into the scene are weak handles, so a
// component that outlives its object reads null instead of dangling.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/Entity.h"
#include "engine/scene/Object.h"
#include "frame/LevelSettings.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Client {

class CharacterView;
class StageView;
class BlockView;
namespace View {
class StageBlockBridge;
}

// Height of one block: stacks, stage floors, ledges and bridge steps are counted in it.
inline constexpr float kBlockSizeY = 0.3f;

// Physics layers the blocks move between.
inline constexpr int kLayerFreeBlock = 8;    // a block lying free on a stage
inline constexpr int kLayerLooseBlock = 10;  // a block detached from a stack

// Tags of the scene objects a runner meets.
inline constexpr const char* kTagBox = "Box";        // a free block
inline constexpr const char* kTagFound = "Found";    // a block in, or taken from, a stack
inline constexpr const char* kTagPickUp = "PickUp";  // a runner's pick-up trigger
inline constexpr const char* kTagCrown = "Crown";    // the crown on the last stage

// ---------------------------------------------------------------------------------------
// Runner body and player control

// One per runner, the player's and every opponent's.
struct Character {
  engine::Ref<CharacterView> view;           // the runner's body; set once when the entity is made
  std::int32_t boxCount = 0;                 // blocks in the stack (changed only by the block systems)
  glm::vec3 prevGroundPosition{0};           // ground point of the last ground check; y = what the stack stands on
  bool isWinner = false;                     // touched the crown
  bool isDestroy = false;                    // to be removed by the next ground check
  float cachedPosY = 0;                      // body height right after the last stack change (ranking height)
  engine::Ref<engine::Collider> groundCollider;  // ground collider at the last change of ground
  engine::Ref<StageView> stage;              // the stage the runner stands on
  MaterialAsset blockMaterial;               // colour given to every block it picks up

  // `view`, `prevGroundPosition`, `isWinner` and `stage` keep what they held.
  static void AutoReset(Character& c) {
    c.boxCount = 0;
    c.cachedPosY = 0;
    c.groundCollider = engine::Ref<engine::Collider>();
    c.isDestroy = false;
    c.blockMaterial = MaterialAsset{};
  }
};

// Only on the player's runner.
struct Player {
  bool isHandledDie = false;  // the elimination was handled: the body sinks, steering stopped
  static void AutoReset(Player& p) { p.isHandledDie = false; }
};

// The player's runner is steered by the joystick (added at level start, removed at match end).
struct PlayerControl {};
// The runner is eliminated; never removed during a match.
struct DieFlag {};
// One-shot request on every runner when the match is over: stop steering.
struct Character_ClearControl {};
// The body follows its navigation agent in the horizontal plane (opponents).
struct NavAgentSync {};

// A name label kept turned away from the camera (on an entity of its own).
struct Nickname {
  engine::Ref<engine::Transform> transform;
};

// ---------------------------------------------------------------------------------------
// Block stack

// A block knocked off a stack that is still tumbling (on an entity of its own).
struct BlockFall {
  engine::Ref<engine::Rigidbody> rigidbody;
  float time = 0;  // accumulated seconds since the block fell
  static void AutoReset(BlockFall& b) { b.time = 0; }
};

// A picked-up block to be put back at its place later (on an entity of its own).
struct BlockRespawnCmd {
  glm::vec3 position{0};  // world position it had on its stage
  float angleY = 0;       // world heading about +y, degrees
  float timer = 0;        // seconds waited so far
  std::int32_t idStage = 0;  // index of its stage in StagesService::list
  static void AutoReset(BlockRespawnCmd& c) { c.timer = 0; }
};

// Blocks a runner touched this frame, in contact order (on the runner). Several writers in
// one frame append to the one component; duplicates and blocks taken meanwhile are sorted
// out when it is handled.
struct CharacterAddBoxCmd {
  std::vector<engine::Ref<engine::Transform>> transforms;
  static void AutoReset(CharacterAddBoxCmd& c) { c.transforms.clear(); }
};

// A request to take blocks off a runner's stack (on the runner). Writers set only the fields
// they care about; the others keep the reset values, so the later writer of a frame wins on
// the fields it sets and one removal happens.
struct CharacterDelBoxCmd {
  using Side = StackSide;  // Up: blocks nearest the body; Down: blocks nearest the ground

  bool needResult = false;           // report the removed blocks in CharacterDelBlocksResult
  bool needScatterBlocks = true;     // turn the removed blocks into loose physical blocks
  Side side = Side::Up;              // which end of the stack loses blocks
  std::int32_t amount = 0;           // how many (at most boxCount are removed)
  bool needUpdatePositionY = true;   // set the body to the new stack height afterwards

  static void AutoReset(CharacterDelBoxCmd& c) {
    c.needResult = false;
    c.needScatterBlocks = true;
    c.side = Side::Up;
    c.amount = 0;
    c.needUpdatePositionY = true;
  }
};

// The blocks a removal with needResult took off, in removal order (one-frame, on the runner).
struct CharacterDelBlocksResult {
  std::vector<engine::Ref<BlockView>> blocks;
  static void AutoReset(CharacterDelBlocksResult& r) {
    r.blocks.clear();
    if (r.blocks.capacity() < 4) r.blocks.reserve(4);
  }
};

// ---------------------------------------------------------------------------------------
// Stages and bridge structures

// Colliders that entered and left a trigger since the last update run (one-frame). Runner
// entities get it from their pick-up trigger, bridge entities from the bridge.
struct TriggerEvent {
  std::vector<engine::Ref<engine::Collider>> enter;  // in arrival order, duplicates kept
  std::vector<engine::Ref<engine::Collider>> exit;
  static void AutoReset(TriggerEvent& t) {
    t.enter.clear();
    t.exit.clear();
    if (t.enter.capacity() < 4) t.enter.reserve(4);
    if (t.exit.capacity() < 4) t.exit.reserve(4);
  }
};

// The runner's ground is examined every frame.
struct Character_GroundCheck {};

// The bridge's entity: who holds each step.
struct StageBlockBridge {
  // One step's record.
  struct Block {
    engine::ecs::PackedEntity owner;      // the runner that placed the step's block; empty while unclaimed
    engine::Ref<BlockView> blockView;     // the block shown on the step; null while unclaimed
  };

  engine::Ref<View::StageBlockBridge> view;  // the bridge behaviour
  std::vector<Block> blockOwner;             // indexed by step id; grows on demand

  // `view` keeps its value.
  static void AutoReset(StageBlockBridge& b) {
    b.blockOwner.clear();
    if (b.blockOwner.capacity() < 16) b.blockOwner.reserve(16);
  }
};

// Record operations over a bridge component. Step ids are never negative.
namespace EcsComponentExtension {
// The record of step `id`, or an empty one beyond the list.
StageBlockBridge::Block GetBlockData(const StageBlockBridge& c, int id);
// Grows the list with empty records until it holds step `id`, then stores `d` there.
void SetBlockData(StageBlockBridge& c, int id, const StageBlockBridge::Block& d);
// The owner of step `id`, or the empty handle beyond the list.
engine::ecs::PackedEntity GetBlockOwner(const StageBlockBridge& c, int id);
}  // namespace EcsComponentExtension

// ---------------------------------------------------------------------------------------
// Water and elimination

// Mark every opponent for removal (on an entity of its own).
struct CharactersDestroyCmd {};

// ---------------------------------------------------------------------------------------
// Ground check and stage changes

// The runner now stands on another stage (one-frame, on the runner).
struct CharacterNewStageEvent {
  engine::Ref<StageView> oldStageView;  // null for the first stage found
  engine::Ref<StageView> newStageView;
};

// ---------------------------------------------------------------------------------------
// Walking up bridges

// On a runner while it is inside a bridge's trigger.
struct Character_OnBlockBridge {
  std::int32_t subState = 0;              // the step logic runs only while it is 0
  engine::ecs::PackedEntity bridgeEntity; // the bridge the runner is on
  std::int32_t blockId = -1;              // the step last reached on this visit; on arrival the one below the
                                          // step under the runner's feet (-1 at the stair's foot)
  bool needDestroy = false;                // the runner left the bridge: remove this component
  bool needGiveBlock = false;             // a requested block waits to be laid on step blockId (not reset)
  bool isLastBlock = false;               // the step just claimed is the bridge's last one

  void Init(engine::ecs::PackedEntity bridge) { bridgeEntity = bridge; }

  static void AutoReset(Character_OnBlockBridge& c) {
    c.subState = 0;
    c.bridgeEntity = engine::ecs::PackedEntity{};
    c.blockId = -1;
    c.needDestroy = false;
    c.isLastBlock = false;
  }
};

}  // namespace Client
