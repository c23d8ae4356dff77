#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Shows the back wall of every stage the player reaches (seen the frame after the change).
class PlayerNewStageSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _filter = nullptr;  // Player + CharacterNewStageEvent
};

}  // namespace Client::Systems
