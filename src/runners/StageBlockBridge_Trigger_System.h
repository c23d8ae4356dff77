#pragma once
#include "engine/ecs/Systems.h"

namespace engine {
class Collider;
}

namespace Client {
struct Character_OnBlockBridge;
struct StageBlockBridge;
}  // namespace Client

namespace Client::Systems {

// Turns a bridge's trigger contacts into the runners' bridge component: a runner that
// entered is on this bridge from the next frame's step logic on, starting at the step under
// its feet; one that left is taken off.
class StageBlockBridge_Trigger_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  // The runner entity that a collider belongs to, or -1.
  engine::ecs::Entity RunnerOf(const engine::Collider* collider) const;
  // Sets a runner that just arrived on the bridge to the step below the one under its feet.
  void StartAtStepUnderFeet(engine::ecs::Entity runner, Character_OnBlockBridge& onBridge,
                            const StageBlockBridge& bridge) const;

  engine::ecs::Filter* _bridges = nullptr;  // StageBlockBridge + TriggerEvent
};

}  // namespace Client::Systems
