#include "screens/UI_RaceHudSystem.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "frame/CanvasView.h"
#include "hats/HatPopup.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelState.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"

namespace Client::Systems {
namespace {

// A way up is shown once the player comes this close to its start (world units).
constexpr float kNeedRange = 9;
// Two name labels closer than this on screen (canvas units) crowd each other.
constexpr float kCrowdDistance = 150;
constexpr float kFadedAlpha = 0.22f;

bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

void SetShown(engine::GameObject* o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Where a world point lies on the canvas (units from its top-left), or false when behind the camera.
bool CanvasPoint(const engine::Canvas& canvas, const glm::vec3& world, glm::vec2& out) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  const glm::vec3 v = camera->WorldToViewportPoint(world);
  if (v.z <= 0) return false;
  const glm::vec2 size = canvas.size();
  out = {v.x * size.x, (1 - v.y) * size.y};
  return true;
}

// Puts a badge's centre at a canvas point (the badge is pinned to its screen's top-left).
void Place(engine::GameObject* badge, glm::vec2 point) {
  if (auto* rect = badge ? badge->GetComponent<engine::UiRect>() : nullptr) rect->anchoredPosition = point;
}

}  // namespace

void UI_RaceHudSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _levelGroupConfig = in.Get<LevelGroupConfig>();
  _levelState = in.Get<LevelState>();
  _stagesService = in.Get<StagesService>();
  _playerFilter = &world->Filter<Character>().Inc<Player>().Exc<DieFlag>().End();
  _characterFilter = &world->Filter<Character>().End();
  _stateFilter = &world->Filter<GameState>().End();
  _finalFilter = &world->Filter<FinalStatsScreen>().End();
}

void UI_RaceHudSystem::Init() { ShowLevel(); }

void UI_RaceHudSystem::ShowLevel() {
  GameScreen* screen = _canvasView ? _canvasView->gameScreen : nullptr;
  if (!screen || !screen->levelLabel || !_levelState) return;
  std::string text = "LEVEL " + std::to_string(_levelState->currentLevel + 1);
  if (_levelGroupConfig && !_levelGroupConfig->groups.empty()) {
    int index = 0;
    text += "\n" + Upper(_levelGroupConfig->GetGroupWithLevel(_levelState->currentLevel, index).name);
  }
  screen->levelLabel->SetText(text);
}

bool UI_RaceHudSystem::RaceOver() const {
  for (const engine::ecs::Entity e : *_stateFilter)
    if (world->Get<GameState>(e).state == GameState::State::GameOver) return true;
  return false;
}

bool UI_RaceHudSystem::Racing() const {
  for (const engine::ecs::Entity e : *_stateFilter)
    if (world->Get<GameState>(e).state == GameState::State::Run) return true;
  return false;
}

// The race is covered by the results screen or by any popup.
bool UI_RaceHudSystem::Covered() const {
  if (!_canvasView) return false;
  if (!_finalFilter->Empty()) return true;
  const CanvasView& v = *_canvasView;
  return Shown(v.finalStatsScreen ? v.finalStatsScreen->gameObject() : nullptr) ||
         Shown(v.hatPopup ? v.hatPopup->gameObject() : nullptr) ||
         Shown(v.settingsPopup ? v.settingsPopup->gameObject() : nullptr) || Shown(v.pausePopup);
}

void UI_RaceHudSystem::Run() {
  const bool racing = Racing();
  const bool covered = Covered();
  if (_canvasView && _canvasView->gameScreen) SetShown(_canvasView->gameScreen->pauseButton, racing);
  // A drag hint still up when the race ends has nothing left to ask for.
  if (_canvasView && RaceOver()) SetShown(_canvasView->dragToMovePopup, false);
  // Headless, nothing shows where the badges and labels would sit over the 3D scene.
  if (engine::Screen::drawn) UpdateBadges(racing && !covered);
  UpdateNameLabels(covered);
}

void UI_RaceHudSystem::UpdateBadges(bool show) {
  GameScreen* screen = _canvasView ? _canvasView->gameScreen : nullptr;
  if (!screen) return;
  const auto* canvas = screen->gameObject()->GetComponentInParent<engine::Canvas>();
  bool stackShown = false, needShown = false;
  if (show && canvas && Shown(screen->gameObject()))
    for (const engine::ecs::Entity e : *_playerFilter) {
      const Character& c = world->Get<Character>(e);
      const CharacterView* body = c.view.get();
      if (!body) continue;
      glm::vec2 point;
      // Beside the runner's waist, on its right.
      if (CanvasPoint(*canvas, body->transform()->position() + glm::vec3(0, 0.9f, 0), point)) {
        Place(screen->stackBadge, point + glm::vec2(150, 0));
        if (screen->stackLabel) screen->stackLabel->SetText(std::to_string(c.boxCount));
        stackShown = true;
      }
      int need = 0;
      glm::vec3 at(0);
      if (NearestNeed(e, c, need, at) && need > 0 && CanvasPoint(*canvas, at + glm::vec3(0, 1.2f, 0), point)) {
        Place(screen->needBadge, point);
        if (screen->needLabel) screen->needLabel->SetText(std::to_string(need));
        needShown = true;
      }
    }
  SetShown(screen->stackBadge, stackShown);
  SetShown(screen->needBadge, needShown);
}

bool UI_RaceHudSystem::NearestNeed(engine::ecs::Entity player, const Character& c, int& need, glm::vec3& at) const {
  const StageView* stage = c.stage.get();
  const CharacterView* body = c.view.get();
  if (!stage || !body || !_stagesService) return false;
  const glm::vec3 feet = body->transform()->position();
  float best = kNeedRange * kNeedRange;
  bool found = false;
  // The nearest way up by its start.
  auto consider = [&](const glm::vec3& start, const glm::vec3& end, int blocks) {
    const glm::vec2 d(start.x - feet.x, start.z - feet.z);
    const float distance = glm::dot(d, d);
    if (distance >= best) return;
    best = distance;
    need = blocks;
    // Of its two ends the one away from the runner, so the badge never covers it.
    const glm::vec2 e(end.x - feet.x, end.z - feet.z);
    at = glm::dot(e, e) >= distance ? end : start;
    found = true;
  };
  // A stair: one block per step that is not the player's yet.
  const engine::ecs::PackedEntity self = world->Pack(player);
  for (const View::StageBlockBridge* bridge : stage->blockBridges) {
    if (!bridge) continue;
    int owned = 0;
    engine::ecs::Entity be = engine::ecs::kNoEntity;
    const int entity = bridge->GetEntity();
    if (entity >= 0) be = entity;
    if (be != engine::ecs::kNoEntity)
      if (const auto* record = world->TryGet<StageBlockBridge>(be))
        for (const auto& step : record->blockOwner) owned += step.owner == self ? 1 : 0;
    consider(bridge->transform()->position(), bridge->GetDestinationForAi(), std::max(0, bridge->length - owned));
  }
  // A ledge: the blocks that lift the player to the next floor.
  for (const StageTransitionPoint* point : stage->transitionPoints) {
    if (!point || !point->startPoint || !point->endPoint) continue;
    const float rise = point->endPoint->position().y - c.prevGroundPosition.y;
    const int blocks = static_cast<int>(std::ceil(rise / CharacterView::boxSizeY - 1e-3f)) - c.boxCount;
    consider(point->startPoint->position(), point->endPoint->position(), std::max(0, blocks));
  }
  return found;
}

void UI_RaceHudSystem::UpdateNameLabels(bool covered) {
  struct Seen {
    engine::TextLabel* label;
    glm::vec2 point;
    float distance;
  };
  if (!engine::Screen::drawn) {  // only whether a label is hidden matters without a picture
    for (const engine::ecs::Entity e : *_characterFilter) {
      const CharacterView* body = world->Get<Character>(e).view.get();
      engine::TextLabel* label = body ? body->nicknameLabel : nullptr;
      if (label && label->enabled() == covered) label->SetEnabled(!covered);
    }
    return;
  }
  std::vector<Seen> seen;
  const engine::Camera* camera = engine::Camera::main();
  const engine::Canvas* canvas =
      _canvasView && _canvasView->gameScreen ? _canvasView->gameScreen->gameObject()->GetComponentInParent<engine::Canvas>() : nullptr;
  for (const engine::ecs::Entity e : *_characterFilter) {
    const CharacterView* body = world->Get<Character>(e).view.get();
    engine::TextLabel* label = body ? body->nicknameLabel : nullptr;
    if (!label) continue;
    if (label->enabled() == covered) label->SetEnabled(!covered);
    label->color.a = 1;
    glm::vec2 point;
    if (!covered && camera && canvas && CanvasPoint(*canvas, label->transform()->position(), point))
      seen.push_back({label, point, glm::distance(camera->transform()->position(), label->transform()->position())});
  }
  // The nearer label of two that meet stays clear; the farther one fades.
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = 0; j < seen.size(); ++j)
      if (i != j && seen[i].distance > seen[j].distance && glm::distance(seen[i].point, seen[j].point) < kCrowdDistance)
        seen[i].label->color.a = kFadedAlpha;
}

}  // namespace Client::Systems
