/*
 * Turns save requests and unsaved changes into at most one write per run, with a last write at
 * teardown for changes still pending. Run decides whether to write, Write reports the outcome, and
 * the commands are removed only after Run has seen a success or found saving blocked.
 */
#include "frame/GameSaveSystem.h"

#include "engine/core/Log.h"
#include "frame/GameSaveCmd.h"
#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"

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
  // With no request and changes pending, a durable run goes on to write; a non-durable one returns
  // here.
  if (!requested && (!Kestrum::SaveBin::Durable() || !_gameSaves->HasUnsavedChanges())) return;
  if (!Write()) return;
  if (requested) engine::Log::Info("Saves| execute");
  RemoveCommands();
}

// Only unsaved changes count here; a leftover command alone causes no write.
void GameSaveSystem::Destroy() {
  if (_gameSaves && _gameSaves->CanSave() && _gameSaves->HasUnsavedChanges()) Write();
}

bool GameSaveSystem::Write() {
  const Kestrum::SaveResult saved = _gameSaves->Save();
  if (!saved) {
    ReportFailure(saved.error);
    return false;
  }
  _lastFailure.clear();
  return true;
}

void GameSaveSystem::RemoveCommands() {
  for (const engine::ecs::Entity e : *_filter) world->Del<GameSaveCmd>(e);
}

void GameSaveSystem::ReportFailure(const std::string& reason) {
  // A failing disk would otherwise add the same line every frame.
  if (reason == _lastFailure) return;
  // Only the latest reason is remembered, so failures A, B, A log three lines, while A, A logs
  // one.
  _lastFailure = reason;
  engine::Log::Error("Saves| error save {}: {}", GameSaves::kSaveName, reason);
}

}  // namespace Client::Systems
