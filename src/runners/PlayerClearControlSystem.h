#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// At the end of the match: the player's runner stops being steered and its ground check
// stops; the run animation is switched off.
class PlayerClearControlSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _filter = nullptr;  // Character + Player + Character_ClearControl
};

}  // namespace Client::Systems
