#include "frame/GameSaveSystem.h"

#include "engine/core/Log.h"
#include "frame/GameSaveCmd.h"
#include "frame/GameSaves.h"

namespace Client::Systems {

void GameSaveSystem::Inject(const engine::ecs::Injector& in) {
  _gameSaves = in.Get<GameSaves>();
  _filter = &world->Filter<GameSaveCmd>().End();
}

void GameSaveSystem::Run() {
  if (!_filter) _filter = &world->Filter<GameSaveCmd>().End();
  for (const engine::ecs::Entity e : *_filter) {
    if (!_gameSaves) {
      ReportFailure("no save record was given to the level world");
      return;
    }
    const Kestrum::SaveResult saved = _gameSaves->Save();
    if (!saved) {
      ReportFailure(saved.error);
      return;
    }
    _lastFailure.clear();
    engine::Log::Info("Saves| execute");
    world->Del<GameSaveCmd>(e);
  }
}

void GameSaveSystem::ReportFailure(const std::string& reason) {
  // A failing disk would otherwise add the same line every frame.
  if (reason == _lastFailure) return;
  _lastFailure = reason;
  engine::Log::Error("Saves| error save {}: {}", GameSaves::kSaveName, reason);
}

}  // namespace Client::Systems
