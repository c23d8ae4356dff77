#pragma once
// The components of the computer-controlled opponents: their spawning, the default
// behaviour's state machine and the bridge-climbing behaviour. Plain records; references
// into the scene are weak handles, so a component that outlives its object reads null.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Object.h"
#include "opponents/EnemyType.h"

namespace engine {
class Transform;
}

namespace Client {

class EnemyView;
class StageView;
class StageTransitionPoint;
namespace View {
class StageBlockBridge;
}

// ---------------------------------------------------------------------------------------
// Spawning

// The match's opponent settings (one entity per world, made when the pipeline initialises).
struct EnemiesParameters {
  std::vector<std::string> nicknames;  // shuffled pool: opponent k is called nicknames[k]
  float defaultSpeed = 0;              // base running speed of every opponent (agent units)

  static void AutoReset(EnemiesParameters& p) {
    if (p.nicknames.capacity() < 64) p.nicknames.reserve(64);
    p.nicknames.clear();
    p.defaultSpeed = 0;
  }
};

// Bring opponent `id` into the match (on an entity of its own; issued by the lobby).
struct EnemyInitCmd {
  std::int32_t id = 0;  // sibling index of its body under SceneData::enemiesParent
};

// The last few blocks an opponent gave up on (out of its reach, crowded by others): it does
// not choose them again while other blocks lie about.
struct SkippedBlocks {
  static constexpr int kSize = 4;
  std::array<engine::Ref<engine::Transform>, kSize> blocks;
  int next = 0;

  void Add(const engine::Ref<engine::Transform>& block) {
    blocks[static_cast<size_t>(next)] = block;
    next = (next + 1) % kSize;
  }
  bool Contains(const engine::Transform* block) const {
    for (const auto& b : blocks)
      if (b.get() == block) return true;
    return false;
  }
  bool Empty() const {
    for (const auto& b : blocks)
      if (b) return false;
    return true;
  }
  void Clear() {
    for (auto& b : blocks) b = engine::Ref<engine::Transform>{};
  }
};

// What the default behaviour is doing (Enemy::aiState) or is asked to do next (newAiState).
enum class EnemyAiState : std::int32_t {
  None = 0,                   // before activation; as newAiState: no change requested
  FindBox = 1,                // decide what to do next on the current stage
  MoveToBox = 2,              // run to the chosen block
  Idle = 3,                   // never entered
  MoveToCharacter = 4,        // chase a runner in sight
  Die = 5,                    // sinking after elimination; final
  MoveToNextStage = 6,        // climbing from a ledge's start point toward its end point
  Init = 7,                   // set on activation; prepares the stage fields
  MoveToTransitionPoint = 8,  // run to the start point of the nearest ledge
};

// One per opponent entity.
struct Enemy {
  EnemyAiState newAiState = EnemyAiState::None;  // applied at the start of the next turn
  EnemyAiState aiState = EnemyAiState::None;
  engine::Ref<EnemyView> view;
  engine::Ref<engine::Transform> targetBox;         // the block it heads for
  bool isMoveState = false;                         // the agent is steered toward destinationPoint
  engine::Ref<engine::Transform> destinationPoint;  // current navigation target
  float destinationDistance = 0;                    // pick-up point to destinationPoint; 0 while not moving
  bool isLookState = false;                         // the body turns toward lookPoint
  engine::Ref<engine::Transform> lookPoint;
  EnemyType enemyType = EnemyType::Calm;
  bool isSwitchTypeActive = false;  // takes part in the periodic type switching
  float switchTypePeriod = 0;       // seconds counted toward the next type switch
  std::int32_t currentStageId = 0;  // index into StagesService::list
  engine::Ref<StageView> currentStage;
  engine::Ref<StageView> nextStage;                   // null on the top stage
  engine::Ref<StageTransitionPoint> transitionPoint;  // the ledge it climbs
  bool needUpdateStage = false;  // currentStage and nextStage must be read again from currentStageId
  // Ways out of a stall: the state's age, the block and ledge given up on (not chosen again
  // next), how long the body has stood still while it should be moving, and how long it
  // leaves runners alone after a chase that got nowhere.
  float stateTime = 0;
  SkippedBlocks skippedBoxes;
  engine::Ref<StageTransitionPoint> skippedTransitionPoint;
  glm::vec3 stillAnchor{0};
  float stillTime = 0;
  float chaseCooldown = 0;

  // The references and flags not named here keep what they held.
  static void AutoReset(Enemy& e) {
    e.newAiState = EnemyAiState::None;
    e.aiState = EnemyAiState::None;
    e.enemyType = EnemyType::Calm;
    e.isSwitchTypeActive = false;
    e.switchTypePeriod = 0;
    e.currentStageId = 0;
  }
};

// Marks the opponents driven by the default behaviour (EnemyAiSystem).
struct EnemyAiDefault {};

// Start every opponent (empty command on an entity of its own; issued when the race starts).
struct EnemyAllActivateAiCmd {};

// ---------------------------------------------------------------------------------------
// Bridge-climbing behaviour

// The state machine of an opponent that collects a bridge's worth of blocks and climbs it.
struct Enemy_AiBridge {
  enum class State : std::int32_t { None = 0, Init = 1, CollectBlocks = 2, GoToBridge = 3, UpdateStage = 4 };

  State state = State::Init;
  std::int32_t subState = 0;                        // step within the state; 0 on entering it
  engine::Ref<StageView> stageView;                 // the stage it works on
  engine::Ref<View::StageBlockBridge> bridgeView;   // the bridge it will climb
  std::int32_t blocksCountForGoToBridge = 0;        // carried blocks at which it heads for the bridge
  // Ways out of a stall.
  float stateTime = 0;                              // seconds in the current state and step
  engine::Ref<engine::Transform> targetBlock;       // the block spot it walks to
  SkippedBlocks skippedBlocks;                      // spots it gave up on: not chosen again soon
  glm::vec3 destination{0};                         // where its agent was sent
  glm::vec3 stillAnchor{0};                         // where it last made progress
  float stillTime = 0;                              // seconds without progress while walking

  void SetState(State s) {
    state = s;
    SetSubState(0);
  }
  void SetSubState(std::int32_t s) {
    subState = s;
    stateTime = 0;
    stillTime = 0;
  }

  // A fresh component has no stage and no bridge; a recycled one keeps them.
  static void AutoReset(Enemy_AiBridge& b) {
    b.state = State::Init;
    b.subState = 0;
    b.stateTime = 0;
    b.stillTime = 0;
  }
};

}  // namespace Client
