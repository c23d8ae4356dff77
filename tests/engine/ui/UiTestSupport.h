#pragma once
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace enginetest {

// An empty scene, input and UI state, on a portrait screen the size of the canvases'
// reference resolution, so canvas units are screen pixels.
struct UiFixture : SceneFixture {
  UiFixture() {
    engine::Screen::Reset();
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    engine::Input::Reset();
    engine::UiSystem::Reset();
    engine::Joystick::Main().radius = 100;
  }
  ~UiFixture() {
    SceneFixtureCleanUp();
    engine::Input::Reset();
    engine::UiSystem::Reset();
    engine::Screen::Reset();
    engine::Joystick::Main().radius = 0;
  }
  static void SceneFixtureCleanUp() { engine::SceneManager::Get().Reset(); }

  // One frame with a tap at `p` (press and release within the frame).
  static void TapFrame(glm::vec2 p) {
    engine::Input::FeedTap(p);
    Frames(1);
  }
};

}  // namespace enginetest
