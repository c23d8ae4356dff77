#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float dt) {
  dt = std::clamp(dt, 0.0f, maximumDeltaTime);
  unscaledDeltaTime = dt;
  unscaledTime += dt;
  dt *= std::max(timeScale, 0.0f);
  deltaTime = dt;
  // An exponential average reacts within a few frames and never jumps on one spike.
  smoothDeltaTime = frameCount == 0 ? dt : smoothDeltaTime + (dt - smoothDeltaTime) * 0.2f;
  time += dt;
  ++frameCount;
}

void Time::Reset() {
  time = 0;
  deltaTime = 0;
  smoothDeltaTime = 0;
  unscaledDeltaTime = 0;
  unscaledTime = 0;
  fixedDeltaTime = 0.02f;
  timeScale = 1;
  frameCount = 0;
  inFixedStep = false;
}

}  // namespace engine
