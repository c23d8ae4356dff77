#pragma once
#include <memory>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/scene/Component.h"

namespace Client {

struct Config;
struct LevelGroupConfig;

// Boot scene behaviour: a one-system world whose only job is to load the current level.
class EcsStartup_AppInit : public engine::Component {
 public:
  const Config* config = nullptr;
  const LevelGroupConfig* levelGroupConfig = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<engine::ecs::World> _world;
  std::unique_ptr<engine::ecs::Systems> _systems;
};

}  // namespace Client
