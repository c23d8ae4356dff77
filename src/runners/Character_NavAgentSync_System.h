#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Every physics step: an opponent's body follows its navigation agent across the floor; its
// height stays with the stack and the ground check.
class Character_NavAgentSync_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _filter = nullptr;  // Character + NavAgentSync
};

}  // namespace Client::Systems
