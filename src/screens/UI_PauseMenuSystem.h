#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
struct UIPauseMenu;
}  // namespace Client

namespace Client::Systems {

// The race's pause menu. "game.pause" (the race screen's pause button, and the Back key
// through it) opens it while the race runs and stops the game clock; "pause.resume" closes
// it, "pause.restart" plays the level again from its start, "pause.quit" saves and ends the
// game; its "settings" button opens the settings popup over it.
class UI_PauseMenuSystem : public engine::ecs::System,
                           public engine::ecs::IInitSystem,
                           public engine::ecs::IRunSystem,
                           public engine::ecs::IDestroySystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;
  void Destroy() override;

 private:
  bool Racing() const;
  void Open(UIPauseMenu& menu);
  void Close(UIPauseMenu& menu);

  CanvasView* _canvasView = nullptr;
  engine::ecs::Filter* _menuFilter = nullptr;
  engine::ecs::Filter* _stateFilter = nullptr;
  engine::ecs::Filter* _clickFilter = nullptr;
};

}  // namespace Client::Systems
