#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Decides the match once the player is out: when an outcome check requested after an
// elimination falls due and the player no longer races, the runner that got highest (stage
// first, then stack) wins for its side.
class GameCheckWinSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  // Counts the requests down; true when at least one fell due this frame (those are removed).
  bool CountDownChecks();
  // The runner with the highest score, the first of equals; kNoEntity without runners.
  engine::ecs::Entity FindHighestRunner();

  engine::ecs::Filter* _checks = nullptr;         // GameCheckWinCmd
  engine::ecs::Filter* _characters = nullptr;     // Character
  engine::ecs::Filter* _livePlayers = nullptr;    // Player, without DieFlag
};

}  // namespace Client::Systems
