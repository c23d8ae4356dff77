// How long the UI takes per frame on a canvas the size of the game's: a dozen screens and
// popups, most hidden, and a shop of 16 hat cells with three looks each.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCell.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::GameObject;

// Starts from an empty scene, so nothing left by another benchmark is counted, and fixes the
// screen size so that the layout does not depend on the machine.
void BuildGameSizedCanvas() {
  engine::SceneManager::Get().Reset();
  engine::Screen::width = 1280;
  engine::Screen::height = 720;
  GameObject* canvas = engine::CreateUiCanvas("canvas");
  for (int s = 0; s < 12; ++s) {
    GameObject* screen = engine::CreateUiElement("screen" + std::to_string(s), canvas->transform());
    engine::AddUiImage(screen, {0, 0, 0, 0.3f});
    for (int b = 0; b < 6; ++b)
      engine::CreateUiButton("screen" + std::to_string(s) + ".b" + std::to_string(b), screen->transform(),
                             {0.5f, 0.2f + 0.1f * b}, {420, 120}, {0, 0}, {0.2f, 0.6f, 1, 1}, "BUTTON");
    engine::CreateUiLabel("title", screen->transform(), {0.5f, 0.1f}, {900, 120}, {0, 0}, "TITLE", 90);
    screen->SetActive(s < 3);  // the lobby, the hud and the shop are showing
  }
  GameObject* cells = engine::CreateUiElement("hatPopup.cells", canvas->transform());
  for (int i = 0; i < 16; ++i) {
    // Four cells to a row: cell 6 falls in column 2 of row 1, at anchor (0.6, 0.4).
    GameObject* cell = engine::CreateUiElement("cell", cells->transform(), {0.2f + 0.2f * (i % 4), 0.3f + 0.1f * (i / 4)},
                                               {180, 180});
    engine::AddUiImage(cell, {1, 1, 1, 1}, 24);
    cell->AddComponent<engine::UiCell>()->widgetName = "hatPopup.cell";
    for (int look = 0; look < 3; ++look) {
      GameObject* state = engine::CreateUiElement("state", cell->transform());
      engine::AddUiImage(state, {0.5f, 0.5f, 0.5f, 1})->spriteId = look;
      // Only the middle look is active, so each cell also carries two hidden children that the UI
      // has to pass over.
      state->SetActive(look == 1);
    }
  }
}

void BM_UiDrawList(benchmark::State& state) {
  BuildGameSizedCanvas();
  // Lives outside the loop so that the item count can be read once the timing is over.
  engine::DrawList2D list;
  for (auto _ : state) {
    engine::UiSystem::BuildDrawList(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = static_cast<double>(list.items.size());
  // Removes the canvas, so the scene is empty for whatever runs next.
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_UiDrawList)->MinTime(0.2);

void BM_UiHitTest(benchmark::State& state) {
  BuildGameSizedCanvas();
  // The mask below cycles through the points (i = 5 gives point 1). It works because their number
  // is a power of two; a different length needs another mask.
  const glm::vec2 points[] = {{640, 360}, {100, 100}, {1200, 700}, {640, 150}};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine::UiSystem::TapTargetAt(points[i++ & 3]));
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_UiHitTest)->MinTime(0.2);

}  // namespace
