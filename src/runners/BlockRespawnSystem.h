#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
class StagesService;
struct BlockRespawnCmd;
}  // namespace Client

namespace Client::Systems {

// Puts a fresh block back where one was picked up, once the level's respawn period has
// passed, unless the water has reached that place by then.
class BlockRespawnSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void Spawn(const BlockRespawnCmd& respawn);

  SceneData* _sceneData = nullptr;
  StagesService* _stagesService = nullptr;
  engine::ecs::Filter* _commands = nullptr;  // BlockRespawnCmd
};

}  // namespace Client::Systems
