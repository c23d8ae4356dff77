#include "levels/LevelGroupLoadSystem.h"

#include <limits>
#include <string>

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

const std::string* LevelGroupLoadSystem::SceneOf(int position) const {
  int index = 0;
  const auto& group = _levelGroupConfig->GetGroupWithLevel(position, index);
  return &group.levels[static_cast<size_t>(index)];
}

bool LevelGroupLoadSystem::CanLoad(int position) const {
  return _levelGroupConfig->TotalLevels() > 0 && engine::SceneManager::Get().IsRegistered(*SceneOf(position));
}

void LevelGroupLoadSystem::AdvanceOrStay(engine::ecs::World& w) {
  const int current = _levelState->currentLevel;
  // The progress only grows and never wraps: at the largest number it stays there.
  const int next = current == std::numeric_limits<int>::max() ? current : current + 1;
  if (CanLoad(next) || _levelGroupConfig->TotalLevels() == 0) {
    w.Get<LevelLoadCmd>(w.NewEntity()).id = next;
    _levelState->currentLevel = next;
    return;
  }
  // Moving on to a level that cannot be loaded would leave the player stuck there at every
  // start: the progress stays, and the current level is played again.
  engine::Log::Error("Levels| level {} (\"{}\") cannot be loaded; the progress stays at {}", next, *SceneOf(next),
                     current);
  w.Get<LevelLoadCmd>(w.NewEntity()).id = current;
}

void LevelGroupLoadSystem::Load(int position) {
  const int total = _levelGroupConfig->TotalLevels();
  if (total == 0) {
    engine::Log::Error("Levels| the level group configuration holds no level");
    return;
  }
  // A level that cannot be loaded is reported, and the first loadable level after it in
  // the sequence is played instead, so the game never sits on an empty scene.
  for (int step = 0; step < total; ++step) {
    const int p = static_cast<int>((static_cast<long long>(position) + step) % total);
    if (!CanLoad(p)) continue;
    if (step > 0)
      engine::Log::Error("Levels| level {} (\"{}\") cannot be loaded; playing \"{}\" instead", position,
                         *SceneOf(position), *SceneOf(p));
    engine::SceneManager::Get().LoadScene(*SceneOf(p));
    return;
  }
  engine::Log::Error("Levels| no level of the level group configuration can be loaded");
}

void LevelGroupLoadSystem::Run() {
  if (!_levelState || !_levelGroupConfig) return;
  engine::ecs::World& w = *world;

  for (engine::ecs::Entity e : *_nextFilter) {
    AdvanceOrStay(w);
    w.DelEntity(e);
  }
  for (engine::ecs::Entity e : *_currentFilter) {
    w.Get<LevelLoadCmd>(w.NewEntity()).id = _levelState->currentLevel;
    w.DelEntity(e);
  }
  for (engine::ecs::Entity e : *_loadFilter) {
    Load(w.Get<LevelLoadCmd>(e).id);
    w.Get<GameSaveCmd>(w.NewEntity());
    w.DelEntity(e);
  }
}

}  // namespace Client::Systems
