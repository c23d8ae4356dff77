/*
 * Drives the pause menu from click events, using one menu entity created at Init. While it is
 * closed only the pause button counts; while it is open only resume, restart and quit do. Open and
 * Close are a pair: the first stops the clock and creates the settings entity, the second undoes
 * both.
 */
#include "screens/UI_PauseMenuSystem.h"

#include <string>

#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEvents.h"
#include "frame/CanvasView.h"
#include "frame/GameSaveCmd.h"
#include "levels/LevelComponents.h"
#include "match/MatchComponents.h"
#include "screens/ScreenComponents.h"

namespace Client::Systems {
namespace {

void SetShown(engine::GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

}  // namespace

void UI_PauseMenuSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _menuFilter = &world->Filter<UIPauseMenu>().End();
  _stateFilter = &world->Filter<GameState>().End();
  _clickFilter = &world->Filter<engine::EcsUiClickEvent>().End();
}

void UI_PauseMenuSystem::Init() { world->Add<UIPauseMenu>(world->NewEntity()); }

// Without a game state entity the answer is no, so the menu cannot open.
bool UI_PauseMenuSystem::Racing() const {
  for (const engine::ecs::Entity e : *_stateFilter)
    if (world->Get<GameState>(e).state == GameState::State::Run) return true;
  return false;
}

void UI_PauseMenuSystem::Run() {
  for (const engine::ecs::Entity m : *_menuFilter) {
    auto& menu = world->Get<UIPauseMenu>(m);
    for (const engine::ecs::Entity e : *_clickFilter) {
      const std::string& name = world->Get<engine::EcsUiClickEvent>(e).widgetName;
      // Read again for each click, so a pause and a resume arriving in the same frame both take
      // effect, in filter order.
      if (!menu.isShow) {
        if (name == "game.pause" && Racing()) Open(menu);
        continue;
      }
      if (name == "pause.resume") {
        Close(menu);
      } else if (name == "pause.restart") {
        // Closing comes first, so the clock runs again and the settings entity is gone before the
        // reload is requested.
        Close(menu);
        world->Add<LevelLoadCurrentCmd>(world->NewEntity());
      } else if (name == "pause.quit") {
        Close(menu);
        world->Add<GameSaveCmd>(world->NewEntity());  // a changed setting is kept
        engine::Application::Quit();
      }
    }
  }
}

void UI_PauseMenuSystem::Open(UIPauseMenu& menu) {
  menu.isShow = true;
  engine::Time::timeScale = 0;
  SetShown(_canvasView ? _canvasView->pausePopup : nullptr, true);
  // The settings popup works only while it has its entity; the lobby's is gone by now.
  const engine::ecs::Entity settings = world->NewEntity();
  world->Add<UISettingsPopup>(settings);
  // Kept packed, because the entity may be deleted elsewhere while the menu is open; Close can
  // then tell that it is gone.
  menu.settingsEntity = world->Pack(settings);
}

void UI_PauseMenuSystem::Close(UIPauseMenu& menu) {
  menu.isShow = false;
  engine::Time::timeScale = 1;
  if (_canvasView) {
    SetShown(_canvasView->pausePopup, false);
    // The settings popup may still lie open over the menu, and it must not stay visible once its
    // entity is deleted below.
    if (_canvasView->settingsPopup) SetShown(_canvasView->settingsPopup->gameObject(), false);
  }
  engine::ecs::Entity settings = engine::ecs::kNoEntity;
  // Unpacking fails for an entity that no longer exists, which keeps it from being deleted a
  // second time.
  if (world->Unpack(menu.settingsEntity, settings)) world->DelEntity(settings);
  menu.settingsEntity = {};
}

// A level left while paused (restart, quit) must not leave the next one standing still.
void UI_PauseMenuSystem::Destroy() { engine::Time::timeScale = 1; }

}  // namespace Client::Systems
