#pragma once
#include <memory>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/scene/Component.h"

namespace engine {
class EcsUiEmitter;
}

namespace Client {

class SceneData;
class CanvasView;
struct Config;

// The level scene's world: builds the update and fixed-update pipelines (the tables of
// frame/LevelPipeline.cpp) when the scene starts, runs them each frame and each physics step, and tears them down with the scene.
class EcsStartup : public engine::Component {
 public:
  SceneData* sceneData = nullptr;
  CanvasView* canvasView = nullptr;
  const Config* config = nullptr;
  engine::EcsUiEmitter* ecsUiEmitter = nullptr;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The level world (null before the scene started and after teardown).
  engine::ecs::World* world() { return _world.get(); }
  engine::ecs::Systems* updateSystems() { return _systems.get(); }
  engine::ecs::Systems* fixedUpdateSystems() { return _fixedUpdateSystems.get(); }

 private:
  void InjectUpdateSystems(engine::ecs::Systems& s);

  std::unique_ptr<engine::ecs::World> _world;
  std::unique_ptr<engine::ecs::Systems> _systems;
  std::unique_ptr<engine::ecs::Systems> _fixedUpdateSystems;
  // Per-level services: new for every level world, gone with it.
  struct LevelServices;
  std::shared_ptr<LevelServices> _levelServices;
};

}  // namespace Client
