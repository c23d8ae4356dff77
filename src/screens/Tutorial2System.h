#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class StagesService;
struct Tutorial2;
namespace Systems {

// The climbing hint of the levels that have one: the stage the player stands on plays its
// direction effect while the player's runner is higher than the next stage's climb height;
// every other stage's effect is stopped.
class Tutorial2System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  // Records the effect's state of stage `i` and plays or stops it.
  static void SetFxActive(Tutorial2& t, int i, bool v, StagesService& stagesService);

  engine::ecs::Filter* _tutorialFilter = nullptr;
  engine::ecs::Filter* _playerFilter = nullptr;
  StagesService* _stagesService = nullptr;
};

}  // namespace Systems
}  // namespace Client
