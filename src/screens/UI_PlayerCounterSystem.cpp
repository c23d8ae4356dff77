/*
 * Writes the number of entities in the alive filter to the counter's label on each run. Nothing is
 * written while the popup is hidden or when the canvas, popup or label is missing.
 */
#include "screens/UI_PlayerCounterSystem.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void UI_PlayerCounterSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  // A runner drops out of the count on getting a DieFlag, even while it keeps its Character.
  _aliveFilter = &world->Filter<Character>().Exc<DieFlag>().End();
}

void UI_PlayerCounterSystem::Run() {
  const PopupPlayerCounter* counter = _canvasView ? _canvasView->playerCounterPopup : nullptr;
  if (!counter || !counter->label || !counter->gameObject()->activeSelf()) return;
  counter->label->SetText(std::to_string(_aliveFilter->Count()));
}

}  // namespace Client::Systems
