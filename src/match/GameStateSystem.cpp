#include "match/GameStateSystem.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/render/TextLabel.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/UiLabel.h"
#include "engine/scene/Transform.h"
#include "frame/CanvasView.h"
#include "frame/SceneData.h"
#include "match/LeaderboardService.h"
#include "match/MatchComponents.h"
#include "match/MatchEvents.h"
#include "match/PedestalView.h"
#include "match/Visibility.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/WaterView.h"

namespace Client::Systems {

using State = GameState::State;

namespace {
constexpr int kPodiumPlaces = 3;
// The moment's camera stands this much closer to the winner than the race camera did.
constexpr float kMomentCloseUp = 0.55f;
// How far the podium's foot stands above the water when the water has risen over it.
constexpr float kPodiumFreeboard = 0.3f;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void GameStateSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _sceneData = in.Get<SceneData>();
  _leaderboardService = in.Get<LeaderboardService>();
  _races = &world->Filter<GameState>().End();
  _wins = &world->Filter<GameWinCmd>().End();
  _fails = &world->Filter<GameFailCmd>().End();
  _characters = &world->Filter<Character>().End();
}

void GameStateSystem::Run() {
  for (const engine::ecs::Entity e : *_races) {
    GameState& race = world->Get<GameState>(e);
    race.stateTime += engine::Time::deltaTime;
    switch (race.state) {
      case State::Init:
        StartRace(race);
        break;
      case State::Run:
        WatchOutcome(race);
        break;
      case State::GameOver:
        GameOver(race);
        break;
    }
  }
}

void GameStateSystem::StartRace(GameState& race) {
  if (_canvasView) {
    _canvasView->DisableAllScreens();
    Visibility::SetShown(_canvasView->gameScreen, true);
  }
  world->Get<EnemyAllActivateAiCmd>(world->NewEntity());
  race.SetState(State::Run);
}

void GameStateSystem::WatchOutcome(GameState& race) {
  if (!_wins->Empty()) {
    race.isWin = true;
    race.SetState(State::GameOver);
  }
  // Checked second: a loss reported in the same frame as a win overrides it.
  if (!_fails->Empty()) {
    race.isWin = false;
    race.SetState(State::GameOver);
  }
}

void GameStateSystem::GameOver(GameState& race) {
  switch (race.subState) {
    case 0:
      StopRace(race);
      if (momentSeconds > 0) {
        StartMoment(race);
      } else {
        ShowPodium();
      }
      race.stateTime = 0;
      race.subState = 1;
      break;
    case 1:
      if (race.stateTime < momentSeconds) break;
      if (momentSeconds > 0) ShowPodium();
      PlaceOnPodium();
      race.stateTime = 0;
      race.subState = 2;
      break;
    case 2:
      if (race.stateTime > kPodiumSeconds) {
        OpenResults(race);
        race.subState = 3;
      }
      break;
    default:
      break;  // the results screen has taken over
  }
}

void GameStateSystem::StopRace(const GameState& race) {
  if (_sceneData) Visibility::SetShown(_sceneData->levelArrow, false);
  // The runner counter belongs to the race; the moment and the podium are not counted.
  if (_canvasView) Visibility::SetShown(_canvasView->playerCounterPopup, false);
  for (const engine::ecs::Entity e : *_characters) world->Get<Character_ClearControl>(e);
  if (_leaderboardService) _leaderboardService->SetNeedUpdate();
  EcsWorldExtension::LogLevelFinishEvent(*world, race.isWin);
}

void GameStateSystem::ShowPodium() {
  if (_canvasView && _canvasView->gameScreen && _canvasView->gameScreen->momentLabel)
    Visibility::SetShown(_canvasView->gameScreen->momentLabel->gameObject(), false);
  if (!_sceneData) return;
  LiftPodiumAboveWater();
  if (PedestalView* podium = _sceneData->pedestalView) {
    Visibility::SetShown(podium, true);
    podium->PlayFx();
  }
  if (_sceneData->gameOverCamera) _sceneData->gameOverCamera->priority = kGameOverCameraPriority;
}

void GameStateSystem::LiftPodiumAboveWater() const {
  PedestalView* podium = _sceneData->pedestalView;
  if (!podium || !_sceneData->waterView) return;
  // A race lost to the water can end with the surface over the podium's foot; the podium
  // and its camera then stand on the water instead of under it (the water is still now).
  const float lift = _sceneData->waterView->Height() + kPodiumFreeboard - podium->transform()->position().y;
  if (lift <= 0) return;
  const glm::vec3 up{0, lift, 0};
  podium->transform()->SetPosition(podium->transform()->position() + up);
  if (engine::VirtualCamera* camera = _sceneData->gameOverCamera)
    camera->transform()->SetPosition(camera->transform()->position() + up);
}

void GameStateSystem::WatchFromAboveWater(const CharacterView& body) const {
  engine::VirtualCamera* camera = engine::VirtualCamera::Live();
  if (!camera) return;
  // The race camera stops following and looks down at the body going under, from its usual
  // offset above the surface rather than from wherever the sinking body dragged it.
  camera->follow = nullptr;
  camera->lookAt = body.transform();
  glm::vec3 at = body.transform()->position() + camera->followOffset;
  if (_sceneData && _sceneData->waterView)
    at.y = std::max(at.y, _sceneData->waterView->Height() + camera->followOffset.y);
  camera->transform()->SetPosition(at);
}

void GameStateSystem::StartMoment(const GameState& race) {
  const CharacterView* winner = nullptr;
  const CharacterView* sunkPlayer = nullptr;
  for (const engine::ecs::Entity e : *_characters) {
    const Character& c = world->Get<Character>(e);
    if (c.isWinner && c.view) winner = c.view.get();
    if (world->Has<Player>(e) && world->Has<DieFlag>(e) && c.view) sunkPlayer = c.view.get();
  }
  std::string text;
  if (winner) {
    // The race camera closes in on the winner's dance (the crown contact started it).
    if (engine::VirtualCamera* camera = engine::VirtualCamera::Live()) {
      camera->follow = winner->transform();
      camera->lookAt = winner->transform();
      camera->followOffset *= kMomentCloseUp;
    }
    const std::string name = winner->nicknameLabel ? winner->nicknameLabel->text : "";
    text = race.isWin ? "CROWN!" : Upper(name.empty() ? "A rival" : name) + "\nTOOK THE CROWN";
  } else if (sunkPlayer) {
    WatchFromAboveWater(*sunkPlayer);
    text = "SPLASH!\nTHE WATER GOT YOU";
  } else {
    text = race.isWin ? "YOU WIN!" : "RACE OVER";
  }
  if (_canvasView && _canvasView->gameScreen && _canvasView->gameScreen->momentLabel) {
    _canvasView->gameScreen->momentLabel->SetText(text);
    Visibility::SetShown(_canvasView->gameScreen->momentLabel->gameObject(), true);
  }
}

void GameStateSystem::PlaceOnPodium() {
  const PedestalView* podium = _sceneData ? _sceneData->pedestalView : nullptr;
  if (!podium || !_leaderboardService) return;
  // A level has at least three runners; with fewer, the places left over stay empty.
  const int places = std::min({kPodiumPlaces, static_cast<int>(_leaderboardService->list.size()),
                               static_cast<int>(podium->characterPoints.size())});
  for (int k = 0; k < places; ++k) {
    engine::ecs::Entity e = engine::ecs::kNoEntity;
    const engine::Transform* point = podium->characterPoints[k];
    if (!point || !world->Unpack(_leaderboardService->list[k].entity, e)) continue;
    const Character* character = world->TryGet<Character>(e);
    CharacterView* view = character ? character->view.get() : nullptr;
    if (!view) continue;
    // A drowned runner still ranks: its body, sinking or already put away, is brought back
    // (the sinking tween would carry it off the podium, the pending hide would empty its place).
    engine::Tween::Kill(view->transform());
    view->StopAllRoutines();
    view->gameObject()->SetActive(true);
    view->transform()->SetPositionAndRotation(point->position(), point->rotation());
    if (view->boxParent) Visibility::SetShown(view->boxParent->gameObject(), false);
  }
}

void GameStateSystem::OpenResults(const GameState& race) {
  FinalStatsScreen& screen = world->Get<FinalStatsScreen>(world->NewEntity());
  screen.isWin = race.isWin;
  screen.reward = race.isWin ? kWinReward : kFailReward;
}

}  // namespace Client::Systems
