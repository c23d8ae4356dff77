#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"

namespace engine {
class Collider;
}

namespace Client {
class SceneData;
}

namespace Client::Systems {

// Sorts what each runner's pick-up trigger touched this frame: a free block is picked up,
// another runner is a collision that costs blocks under the level's rule, the crown ends
// the match. When several runners reach the crown in one frame, the nearest takes it.
class CharacterCollisionSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void OnRunnerContact(engine::ecs::Entity a, engine::Collider& other);
  void AwardCrowns();
  glm::vec3 ReachPoint(engine::ecs::Entity runner) const;
  void OnCrownContact(engine::ecs::Entity a, engine::Collider& crown);
  void PlayCollisionFeedback(engine::ecs::Entity a, engine::ecs::Entity b);

  // A runner that reached a crown this frame (the crown is awarded after all contacts).
  struct CrownContact {
    engine::ecs::Entity runner;
    engine::Collider* crown;
  };
  static constexpr float kCrownTie = 1e-4f;  // distances this close are a tie

  SceneData* _sceneData = nullptr;
  std::vector<CrownContact> _crownContacts;
  engine::ecs::Filter* _runners = nullptr;  // Character + TriggerEvent
};

}  // namespace Client::Systems
