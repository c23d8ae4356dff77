#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Every physics step: an opponent's body follows its navigation agent across the floor; its
// height stays with the stack and the ground check. The body cannot rise by walking, so it
// never follows its agent onto ground well above its feet (up a stair it has no blocks for,
// toward the floor above): the agent is put back under the body instead and its path ends,
// which tells the behaviour to choose again.
class Character_NavAgentSync_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // The navmesh lies about a cell above the floor and runs up a stair as a ramp: ground up to
  // this much above the feet is still walkable for the body.
  static constexpr float kMaxRiseAboveFeet = 0.45f;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _filter = nullptr;  // Character + NavAgentSync
};

}  // namespace Client::Systems
