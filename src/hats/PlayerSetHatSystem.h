#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
class SkinService;
namespace Systems {

// Puts a requested hat on the player's runner when the hat is owned: it becomes the worn
// hat, and only its model under the runner's hats parent is shown.
class PlayerSetHatSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ShowHatModel(int id) const;

  engine::ecs::Filter* _filter = nullptr;
  SkinService* _skinService = nullptr;
  SceneData* _sceneData = nullptr;
};

}  // namespace Systems
}  // namespace Client
