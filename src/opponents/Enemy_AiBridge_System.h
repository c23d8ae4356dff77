#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"
#include "runners/NearestBlockIndex.h"

namespace Client {
class SceneData;
class StagesService;
struct Character;
struct Enemy;
struct Enemy_AiBridge;
}  // namespace Client

namespace Client::Systems {

// The bridge-climbing opponent: on each stage it picks one of the stage's bridges and a
// number of blocks it wants (5 to 9), collects that many from spots of the stage (nearest or
// random, as the level's enemyFindBlockType says), walks up the bridge (which spends them
// step by step) and starts again on the next stage; on the top stage it stops. It starts as
// soon as it is spawned. At most one step per opponent per frame.
//
// Every wait has a way out, so that no climber stands still for the rest of a race: a spot
// taken by someone else, unreachable or not reached in time is given up for another; the
// stair's top counts as reached once the runner stands on the next stage, and each climber
// aims at its own point there; a climber that stays on its stage after the climb collects
// again; on a stair climbers walk through each other rather than block it head-on. With no
// free block on its stage a climber waits where the next block comes back.
class Enemy_AiBridge_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // The agent has arrived when less than this is left of its path...
  static constexpr float kArrivedDistance = 0.1f;
  // ...and its path really ended at the goal (within this, across the floor): a path that
  // stops short of an unreachable goal is no arrival.
  static constexpr float kGoalReach = 0.75f;
  // A block spot is also done with once the agent stands still (slower than
  // kStandstillSpeed) with less than kStandstillDistance left: other runners crowd it.
  static constexpr float kStandstillDistance = 1.0f;
  static constexpr float kStandstillSpeed = 0.1f;
  // Standing at a spot this long with its block still lying there gives the spot up.
  static constexpr float kAtSpotSeconds = 0.5f;
  // A spot not reached in kSpotSeconds plus twice the straight walk is given up.
  static constexpr float kSpotSeconds = 3.0f;
  // A walking climber that has not moved kProgressDistance in kStillSeconds plans again.
  static constexpr float kProgressDistance = 0.3f;
  static constexpr float kStillSeconds = 2.0f;
  // Seconds a climber waits at the stair's top for the ground to become the next stage.
  static constexpr float kTopSeconds = 3.0f;
  // Seconds in UpdateStage on the same stage before it collects for the same bridge again.
  static constexpr float kSameStageSeconds = 1.0f;
  // Climbers spread over the stair's top: up to this far to either side of its middle line
  // and up to kTopSpreadAhead farther than the bridge's own point.
  static constexpr float kTopSpreadSide = 0.6f;
  static constexpr float kTopSpreadAhead = 2.0f;
  // The blocks an opponent collects before heading for the bridge: a draw from [min, max].
  static constexpr int kMinBlocksForBridge = 5;
  static constexpr int kMaxBlocksForBridge = 9;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void UpdateStage(Character& character, Enemy_AiBridge& ai);
  void CollectBlocks(engine::ecs::Entity e, const Character& character, Enemy_AiBridge& ai);
  int BlocksWanted(engine::ecs::Entity e, const Enemy_AiBridge& ai) const;
  void GoToBridge(engine::ecs::Entity e, const Character& character, Enemy_AiBridge& ai);
  // An eliminated opponent sinks like any other and its state machine ends.
  void Sink(Character& character, Enemy& enemy, Enemy_AiBridge& ai);
  // Counts the seconds the body has not moved while it should be walking.
  static void WatchProgress(const Character& character, Enemy_AiBridge& ai, float dt);
  // True when the runner's ground is a stage above the one it works on.
  bool IsAboveWorkStage(const Character& character, const Enemy_AiBridge& ai) const;

  const glm::vec3* NextRespawnSpot(const Enemy_AiBridge& ai) const;

  SceneData* _sceneData = nullptr;
  NearestBlockIndex _blockGrid;  // the free blocks of the stages by place
  StagesService* _stagesService = nullptr;   // optional: where blocks come back
  engine::ecs::Filter* _filter = nullptr;    // Character + Enemy + Enemy_AiBridge
  engine::ecs::Filter* _respawns = nullptr;  // BlockRespawnCmd
};

}  // namespace Client::Systems
