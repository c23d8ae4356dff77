#include "levels/LevelGroupLoadSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "frame/GameSaveCmd.h"
#include "levels/LevelComponents.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelState.h"

namespace Client::Systems {

void LevelGroupLoadSystem::Inject(const engine::ecs::Injector& in) {
  _levelState = in.Get<LevelState>();
  _levelGroupConfig = in.Get<LevelGroupConfig>();
  // Filters made before any command exists list commands in the order they were made.
  _nextFilter = &world->Filter<LevelNextCmd>().End();
  _currentFilter = &world->Filter<LevelLoadCurrentCmd>().End();
  _loadFilter = &world->Filter<LevelLoadCmd>().End();
}

void LevelGroupLoadSystem::Run() {
  if (!_levelState || !_levelGroupConfig) return;
  engine::ecs::World& w = *world;

  for (engine::ecs::Entity e : *_nextFilter) {
    w.Get<LevelLoadCmd>(w.NewEntity()).id = _levelState->currentLevel + 1;
    _levelState->currentLevel += 1;
    w.DelEntity(e);
  }
  for (engine::ecs::Entity e : *_currentFilter) {
    w.Get<LevelLoadCmd>(w.NewEntity()).id = _levelState->currentLevel;
    w.DelEntity(e);
  }
  for (engine::ecs::Entity e : *_loadFilter) {
    const int id = w.Get<LevelLoadCmd>(e).id;
    if (_levelGroupConfig->TotalLevels() == 0) {
      engine::Log::Error("Levels| the level group configuration holds no level");
    } else {
      int index = 0;
      const auto& group = _levelGroupConfig->GetGroupWithLevel(id, index);
      engine::SceneManager::Get().LoadScene(group.levels[static_cast<size_t>(index)]);
    }
    w.Get<GameSaveCmd>(w.NewEntity());
    w.DelEntity(e);
  }
}

}  // namespace Client::Systems
