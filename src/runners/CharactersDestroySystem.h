#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// On CharactersDestroyCmd: marks every opponent for removal; the next ground check
// deactivates its body and destroys its entity.
class CharactersDestroySystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _commands = nullptr;  // CharactersDestroyCmd
  engine::ecs::Filter* _runners = nullptr;   // Character
};

}  // namespace Client::Systems
