#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
struct Config;
struct EnemiesParameters;
}  // namespace Client

namespace Client::Systems {

// Brings the level's ready-made opponents into the match. When the pipeline initialises it
// makes the one EnemiesParameters entity (the shuffled nickname pool and the base speed);
// then each EnemyInitCmd activates the body with that sibling index under
// SceneData::enemiesParent, names and colours it, sets its speed and gives it the entity
// that the runner mechanics and the opponent behaviours work on.
class EnemyInitSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  // Each opponent runs at the base speed plus a draw from this range (agent units).
  static constexpr float kSpeedSpreadMin = -0.7f;
  static constexpr float kSpeedSpreadMax = 0.6f;
  // The body colour's slot in the opponent's mesh renderer.
  static constexpr int kBodyMaterialSlot = 1;

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  // Makes opponent `id` live; false (with an error line) when its body cannot be found.
  bool Spawn(const EnemiesParameters& parameters, int id);

  SceneData* _sceneData = nullptr;
  const Config* _config = nullptr;
  engine::ecs::Filter* _parameters = nullptr;  // EnemiesParameters
  engine::ecs::Filter* _commands = nullptr;   // EnemyInitCmd
};

}  // namespace Client::Systems
