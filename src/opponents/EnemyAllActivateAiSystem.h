#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// The race has started (EnemyAllActivateAiCmd): every opponent is put into Init at once, so
// its behaviour starts on its next turn. One command is consumed per frame.
class EnemyAllActivateAiSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _commands = nullptr;  // EnemyAllActivateAiCmd
  engine::ecs::Filter* _enemies = nullptr;   // Enemy
};

}  // namespace Client::Systems
