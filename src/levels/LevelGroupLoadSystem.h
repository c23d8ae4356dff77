#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
struct LevelGroupConfig;
namespace Systems {
struct LevelState;

// Turns level requests into scene loads: next level (advancing the progress), the current
// level again, or a level position; every load asks for a save.
class LevelGroupLoadSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _nextFilter = nullptr;
  engine::ecs::Filter* _currentFilter = nullptr;
  engine::ecs::Filter* _loadFilter = nullptr;
  LevelState* _levelState = nullptr;
  const LevelGroupConfig* _levelGroupConfig = nullptr;
};

}  // namespace Systems
}  // namespace Client
