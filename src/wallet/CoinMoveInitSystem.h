#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
namespace Systems {

// Sets up the level's flying-coin mover from the scene's coin settings; key G asks for a
// test reward flight from a point of the level.
class CoinMoveInitSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  SceneData* _sceneData = nullptr;
};

}  // namespace Systems
}  // namespace Client
