#pragma once
#include <string>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"

namespace Client {
struct LevelGroupConfig;
namespace Systems {
struct LevelState;

// Turns level requests into scene loads: next level (advancing the progress), the current
// level again, or a level position; every load asks for a save. The progress is not moved
// onto a level whose scene cannot be loaded, and a position whose scene cannot be loaded
// plays the next loadable level of the sequence instead, both with an error line.
class LevelGroupLoadSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  const std::string* SceneOf(int position) const;
  bool CanLoad(int position) const;
  void AdvanceOrStay(engine::ecs::World& w);
  void Load(int position);

  engine::ecs::Filter* _nextFilter = nullptr;
  engine::ecs::Filter* _currentFilter = nullptr;
  engine::ecs::Filter* _loadFilter = nullptr;
  LevelState* _levelState = nullptr;
  const LevelGroupConfig* _levelGroupConfig = nullptr;
};

}  // namespace Systems
}  // namespace Client
