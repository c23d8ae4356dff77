#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
class StagesService;
}  // namespace Client

namespace Client::Systems {

// Registers the level's stages when the pipeline initialises: fills StagesService::list from
// the children of SceneData::stagesParent, collects each stage's transition points, hides
// the back walls and gives every block bridge an entity with its StageBlockBridge.
class StagesInitSystem : public engine::ecs::System, public engine::ecs::IInitSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;

 private:
  SceneData* _sceneData = nullptr;
  StagesService* _stagesService = nullptr;
};

}  // namespace Client::Systems
