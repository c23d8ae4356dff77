#pragma once
#include "engine/ecs/Systems.h"

namespace engine {
class Collider;
}

namespace Client::Systems {

// Turns a bridge's trigger contacts into the runners' bridge component: a runner that
// entered is on this bridge from the next frame's step logic on, one that left is taken off.
class StageBlockBridge_Trigger_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  // The runner entity that a collider belongs to, or -1.
  engine::ecs::Entity RunnerOf(const engine::Collider* collider) const;

  engine::ecs::Filter* _bridges = nullptr;  // StageBlockBridge + TriggerEvent
};

}  // namespace Client::Systems
