/*
 * Takes a lobby from its first frame to the start of the race. Each step hands on by changing the
 * lobby's state or sub-state, so the next one waits for the next run: show the screen, choose how
 * the opponents join, request them, start the race. Opponents are only requested here, through new
 * entities with an EnemyInitCmd. Deleting the lobby entity ends the sequence.
 */
#include "match/GameWaitPlayersSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "match/Visibility.h"
#include "opponents/OpponentComponents.h"

namespace Client::Systems {

using State = GameWaitPlayers::State;

void GameWaitPlayersSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _sceneData = in.Get<SceneData>();
  _config = in.Get<Config>();
  _lobbies = &world->Filter<GameWaitPlayers>().End();
}

void GameWaitPlayersSystem::Run() {
  for (const engine::ecs::Entity e : *_lobbies) {
    GameWaitPlayers& lobby = world->Get<GameWaitPlayers>(e);
    lobby.stateTime += engine::Time::deltaTime;
    switch (lobby.state) {
      case State::Init:
        ShowLobby(lobby);
        break;
      case State::ConnectedOtherPlayers:
        ConnectOtherPlayers(lobby);
        break;
      case State::Countdown:
        if (lobby.subState == 0) StartRace(e);
        break;
      case State::None:
        break;
    }
  }
}

void GameWaitPlayersSystem::ShowLobby(GameWaitPlayers& lobby) {
  if (_canvasView) {
    _canvasView->DisableAllScreens();
    if (WaitOtherPlayerScreen* screen = _canvasView->waitOtherPlayersScreen) {
      Visibility::SetShown(screen, true);
      screen->DisableAllStates();
      Visibility::SetShown(screen->state1, true);
    }
  }
  // Done even without a canvas, so a match with no interface still gets its opponents and its
  // race.
  lobby.SetState(State::ConnectedOtherPlayers);
}

void GameWaitPlayersSystem::ConnectOtherPlayers(GameWaitPlayers& lobby) {
  const int count = EnemyCount();
  const float duration = _config ? _config->lobby.durationConnectedOtherPlayers : 0;
  switch (lobby.subState) {
    case 0:
      if (_canvasView) Visibility::SetShown(_canvasView->playerCounterPopup, true);
      // AutoReset leaves spawnCount alone, so a reused record could otherwise start with an old
      // count and skip opponents.
      lobby.spawnCount = 0;
      // Only a duration above 0 leads to the gradual branch, which divides by it.
      lobby.subState = duration > 0 ? subId_LongLastingEnemiesSpawn : subId_InstantaneousEnemiesSpawn;
      break;
    case subId_InstantaneousEnemiesSpawn:
      SpawnEnemies(0, count);
      lobby.SetState(State::Countdown);
      break;
    case subId_LongLastingEnemiesSpawn: {
      // Opponent i joins once (i + 1) / count of the duration has passed (multiplied first, so
      // that a time of exactly that fraction is not lost to rounding).
      const int target = std::min(count, static_cast<int>(lobby.stateTime * count / duration));
      // With 4 opponents over 2 s, a stateTime of 1.0 gives target 2 and requests ids 0 and 1. A
      // long frame ending at 3.0 gives 6, cut to 4.
      SpawnEnemies(lobby.spawnCount, target);
      lobby.spawnCount = target;
      if (lobby.stateTime >= duration) lobby.SetState(State::Countdown);
      break;
    }
    default:
      break;
  }
}

void GameWaitPlayersSystem::StartRace(engine::ecs::Entity lobbyEntity) {
  engine::ecs::World& w = *world;
  if (_canvasView) {
    Visibility::SetShown(_canvasView->goLabel, true);
    _canvasView->DisableAllScreens();
  }
  w.Get<UI_DragToMovePopup>(w.NewEntity());
  w.Get<GameState>(w.NewEntity());
  // Keeps the race from being started again on the next run; the caller's lobby reference must not
  // be used afterwards.
  w.DelEntity(lobbyEntity);
}

void GameWaitPlayersSystem::SpawnEnemies(int from, int to) {
  for (int i = from; i < to; ++i) world->Get<EnemyInitCmd>(world->NewEntity()).id = i;
}

int GameWaitPlayersSystem::EnemyCount() const {
  return _sceneData && _sceneData->enemiesParent ? _sceneData->enemiesParent->childCount() : 0;
}

}  // namespace Client::Systems
