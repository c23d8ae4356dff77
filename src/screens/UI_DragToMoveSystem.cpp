/*
 * Takes each hint popup through two steps: `subState` 0 shows the hint, 1 waits for the joystick.
 * Deleting the component ends the sequence, as the filter then no longer yields that entity.
 */
#include "screens/UI_DragToMoveSystem.h"

#include <glm/glm.hpp>

#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "frame/CanvasView.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"

namespace Client::Systems {

void UI_DragToMoveSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _sceneData = in.Get<SceneData>();
  _filter = &world->Filter<UI_DragToMovePopup>().End();
}

void UI_DragToMoveSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    auto& popup = world->Get<UI_DragToMovePopup>(e);
    if (popup.subState == 0) {
      SetHintActive(true);
      popup.subState = 1;
    } else if (popup.subState == 1) {
      const engine::Joystick* joystick = _sceneData ? _sceneData->joystick : nullptr;
      // Without a joystick the direction is zero, so the hint stays up.
      const glm::vec2 direction = joystick ? joystick->direction() : glm::vec2(0);
      // Compares squared lengths: a direction of (0.2, 0) gives 0.04 and keeps the hint, (0.3, 0)
      // gives 0.09 and hides it.
      if (glm::dot(direction, direction) > kMoveThresholdSqr) {
        SetHintActive(false);
        world->Del<UI_DragToMovePopup>(e);
      }
    }
  }
}

void UI_DragToMoveSystem::SetHintActive(bool v) const {
  if (_canvasView && _canvasView->dragToMovePopup) _canvasView->dragToMovePopup->SetActive(v);
}

}  // namespace Client::Systems
