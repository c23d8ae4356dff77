#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// When the match is over (Character_ClearControl on a runner), an opponent stops for good:
// its behaviour, ground check and navigation sync are taken away, its agent is switched off
// and its run animation reset.
class EnemyClearAiSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _filter = nullptr;  // Character + Enemy + Character_ClearControl
};

}  // namespace Client::Systems
