#pragma once
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"

namespace enginetest {

// Starts every test with an empty scene runtime and a fresh clock.
struct SceneFixture {
  SceneFixture() {
    engine::SceneManager::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
  }
  ~SceneFixture() { engine::SceneManager::Get().Reset(); }
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(dt);
  }
};

}  // namespace enginetest
