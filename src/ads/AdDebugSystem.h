#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class AdService;
}

namespace Client::Systems {

// Counts the taps on the hidden debug widget; every sixth opens the mediation debugger.
// The count lives on the ad service, so it carries over from level to level.
class AdDebugSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr int kTapsBeforeDebugger = 5;  // the tap after this many opens it

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  AdService* _adService = nullptr;
  engine::ecs::Filter* _filter = nullptr;
};

}  // namespace Client::Systems
