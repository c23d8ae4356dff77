#pragma once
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
// the match.
class CharacterCollisionSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void OnRunnerContact(engine::ecs::Entity a, engine::Collider& other);
  void OnCrownContact(engine::ecs::Entity a, engine::Collider& crown);
  void PlayCollisionFeedback(engine::ecs::Entity a, engine::ecs::Entity b);

  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _runners = nullptr;  // Character + TriggerEvent
};

}  // namespace Client::Systems
