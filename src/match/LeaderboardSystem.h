#pragma once
#include "engine/ecs/Entity.h"
#include "engine/ecs/Systems.h"

namespace Client {
class LeaderboardService;
}

namespace Client::Systems {

// Ranks every runner when the ranking is asked for: a runner that touched the crown first,
// then by the outcome check's measure (stage, then blocks carried), equal ones in filter
// order; the decided outcome always stands (a win is first place, a loss never is).
class LeaderboardSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  int FindPlace(const engine::ecs::PackedEntity& player) const;
  void KeepToTheOutcome(LeaderboardService& board) const;

  LeaderboardService* _leaderboardService = nullptr;
  engine::ecs::Filter* _characters = nullptr;  // Character
  engine::ecs::Filter* _wins = nullptr;        // GameWinCmd
  engine::ecs::Filter* _fails = nullptr;       // GameFailCmd
};

}  // namespace Client::Systems
