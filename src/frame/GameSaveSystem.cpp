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
  const bool requested = _filter->Count() > 0;
  if (!_gameSaves) {
    if (requested) ReportFailure("no save record was given to the level world");
    return;
  }
  if (!_gameSaves->CanSave()) {
    RemoveCommands();
    return;
  }
  if (!requested && !_gameSaves->HasUnsavedChanges()) return;
  const Kestrum::SaveResult saved = _gameSaves->Save();
  if (!saved) {
    ReportFailure(saved.error);
    return;
  }
  _lastFailure.clear();
  if (requested) engine::Log::Info("Saves| execute");
  RemoveCommands();
}

void GameSaveSystem::RemoveCommands() {
  for (const engine::ecs::Entity e : *_filter) world->Del<GameSaveCmd>(e);
}

void GameSaveSystem::ReportFailure(const std::string& reason) {
  // A failing disk would otherwise add the same line every frame.
  if (reason == _lastFailure) return;
  _lastFailure = reason;
  engine::Log::Error("Saves| error save {}: {}", GameSaves::kSaveName, reason);
}

}  // namespace Client::Systems
