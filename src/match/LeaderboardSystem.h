#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class LeaderboardService;
}

namespace Client::Systems {

// Ranks every runner when the ranking is asked for: a runner that touched the crown first,
// then by stage, then by body height.
class LeaderboardSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  LeaderboardService* _leaderboardService = nullptr;
  engine::ecs::Filter* _characters = nullptr;  // Character
};

}  // namespace Client::Systems
