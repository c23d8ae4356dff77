#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class SceneData;
namespace Systems {

// The "drag to move" hint of the race start: shown on its first frame, hidden for good on
// the first clear movement of the joystick.
class UI_DragToMoveSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // A squared joystick direction above this counts as movement (a length of about 0.224).
  static constexpr float kMoveThresholdSqr = 0.05f;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void SetHintActive(bool v) const;

  engine::ecs::Filter* _filter = nullptr;
  CanvasView* _canvasView = nullptr;
  SceneData* _sceneData = nullptr;
};

}  // namespace Systems
}  // namespace Client
