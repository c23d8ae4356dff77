#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
struct Character;
struct Enemy;
struct Enemy_AiBridge;
}  // namespace Client

namespace Client::Systems {

// The bridge-climbing opponent: on each stage it picks one of the stage's bridges and a
// number of blocks it wants (5 to 9), collects that many from random spots of the stage,
// walks up the bridge (which spends them step by step) and starts again on the next stage;
// on the top stage it stops. It starts as soon as it is spawned. At most one step per
// opponent per frame.
class Enemy_AiBridge_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // The agent has arrived when less than this is left of its path.
  static constexpr float kArrivedDistance = 0.1f;
  // A block spot is also done with once the agent stands still (slower than
  // kStandstillSpeed) with less than kStandstillDistance left: other runners crowd it.
  static constexpr float kStandstillDistance = 1.0f;
  static constexpr float kStandstillSpeed = 0.1f;
  // The blocks an opponent collects before heading for the bridge: a draw from [min, max].
  static constexpr int kMinBlocksForBridge = 5;
  static constexpr int kMaxBlocksForBridge = 9;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void UpdateStage(Character& character, Enemy_AiBridge& ai);
  void CollectBlocks(const Character& character, Enemy_AiBridge& ai);
  void GoToBridge(engine::ecs::Entity e, const Character& character, Enemy_AiBridge& ai);
  // An eliminated opponent sinks like any other and its state machine ends.
  void Sink(Character& character, Enemy& enemy, Enemy_AiBridge& ai);

  engine::ecs::Filter* _filter = nullptr;  // Character + Enemy + Enemy_AiBridge
};

}  // namespace Client::Systems
