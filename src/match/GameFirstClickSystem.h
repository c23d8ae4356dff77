#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class GameSession;
class SceneData;
}  // namespace Client

namespace Client::Systems {

// The start screen: at level start it makes the lobby-only records (settings popup, hat
// button badge, level-group popup) and shows the start screen; the tap on "start.start"
// starts the match, unless the hat shop or the tutorial screen is open.
class GameFirstClickSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  static constexpr const char* kStartWidget = "start.start";

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  bool IsStartAllowed() const;
  bool IsStartClicked();
  void StartMatch(engine::ecs::Entity firstClick);

  CanvasView* _canvasView = nullptr;
  GameSession* _gameSession = nullptr;
  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _clicks = nullptr;       // EcsUiClickEvent
  engine::ecs::Filter* _firstClicks = nullptr;  // GameFirstClick
};

}  // namespace Client::Systems
