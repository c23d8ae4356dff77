/*
 * Holds a level on its start screen until the start tap, then hands over to the match. Init
 * creates a GameFirstClick entity that marks the wait and keeps packed handles to the settings and
 * skin button entities. While it exists, Run looks for an allowed tap; StartMatch posts the start
 * records and deletes it, so later taps do nothing.
 */
#include "match/GameFirstClickSystem.h"

#include "engine/core/Time.h"
#include "engine/ui/EcsUiEvents.h"
#include "frame/CanvasView.h"
#include "frame/SceneData.h"
#include "match/GameSession.h"
#include "match/MatchComponents.h"
#include "hats/HatPopup.h"
#include "match/Visibility.h"

namespace Client::Systems {

void GameFirstClickSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _gameSession = in.Get<GameSession>();
  _sceneData = in.Get<SceneData>();
  _clicks = &world->Filter<engine::EcsUiClickEvent>().End();
  _firstClicks = &world->Filter<GameFirstClick>().End();
}

void GameFirstClickSystem::Init() {
  engine::ecs::World& w = *world;
  const engine::ecs::Entity waiting = w.NewEntity();
  GameFirstClick& firstClick = w.Get<GameFirstClick>(waiting);

  const engine::ecs::Entity settings = w.NewEntity();
  w.Get<UISettingsPopup>(settings);
  firstClick.settingPopupEntity = w.Pack(settings);

  const engine::ecs::Entity skinButton = w.NewEntity();
  w.Get<UISkinButton>(skinButton);
  firstClick.skinButtonEntity = w.Pack(skinButton);

  // No handle is kept for this entity, so StartMatch leaves it in the world.
  w.Get<UILevelGroupPopup>(w.NewEntity());

  if (_canvasView) {
    // Hiding comes first, or it would take the start screen down again.
    _canvasView->DisableAllScreens();
    Visibility::SetShown(_canvasView->startScreen, true);
  }
}

void GameFirstClickSystem::Run() {
  for (const engine::ecs::Entity e : *_firstClicks) {
    if (IsStartAllowed() && IsStartClicked()) StartMatch(e);
  }
}

bool GameFirstClickSystem::IsStartAllowed() const {
  // Without a canvas no screen can block the start.
  if (!_canvasView) return true;
  return !Visibility::IsShown(_canvasView->tutorialScreen) && !Visibility::IsShown(_canvasView->hatPopup);
}

bool GameFirstClickSystem::IsStartClicked() {
  bool clicked = false;
  for (const engine::ecs::Entity e : *_clicks) {
    // Several start clicks in one frame count as one.
    if (world->Get<engine::EcsUiClickEvent>(e).widgetName == kStartWidget) clicked = true;
  }
  return clicked;
}

void GameFirstClickSystem::StartMatch(engine::ecs::Entity firstClick) {
  engine::ecs::World& w = *world;
  if (_sceneData && _sceneData->tutorial2View) w.Get<Tutorial2>(w.NewEntity());
  w.Get<GameWaitPlayers>(w.NewEntity());
  w.Get<GameStartEvent>(w.NewEntity());
  if (_gameSession) _gameSession->startLevelTime = engine::Time::time;

  // Copied by value, so the handles stay readable while entities are deleted below.
  const GameFirstClick records = w.Get<GameFirstClick>(firstClick);
  engine::ecs::Entity e = engine::ecs::kNoEntity;
  // An entity that no longer unpacks is skipped.
  if (w.Unpack(records.settingPopupEntity, e)) w.DelEntity(e);
  if (w.Unpack(records.skinButtonEntity, e)) w.DelEntity(e);
  w.DelEntity(firstClick);
}

}  // namespace Client::Systems
