/*
 * Takes the player back from a refused level by resetting the progress held in the saves and
 * asking for the scene to return to.
 */
#include "levels/RefusedLevelView.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "levels/LevelState.h"

namespace Client {

void RefusedLevelView::GoBack() {
  if (backLevel.empty()) return;
  GameSaves* saves = Kestrum::Service<GameSaves>::Get(false);
  // A negative position leaves the progress alone, yet backLevel is still loaded.
  if (saves && saves->levelState && backPosition >= 0) saves->levelState->currentLevel = backPosition;
  engine::Log::Info("Level| back from the refused {} to {}", level, backLevel);
  engine::SceneManager::Get().LoadScene(backLevel);
}

}  // namespace Client
