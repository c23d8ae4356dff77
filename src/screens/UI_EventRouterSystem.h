#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Routes the start screen's taps that open something: "start.skins" opens the hat shop,
// "start.showAdDebug" counts towards the ad mediation debugger. Each click is routed once.
class UI_EventRouterSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _clickFilter = nullptr;
};

}  // namespace Client::Systems
