#pragma once
#include <cstdint>

namespace engine {

// The game clock. The frame loop advances it; everything else only reads it.
struct Time {
  static inline float time = 0;             // game seconds since start (stands still while paused)
  static inline float deltaTime = 0;        // this frame's step (inside fixed steps: the fixed step)
  static inline float unscaledTime = 0;     // real seconds since start, paused or not
  static inline float smoothDeltaTime = 0;  // running average of recent frame steps
  static inline float unscaledDeltaTime = 0;  // the frame's real step, before scaling and the fixed-step override
  static inline float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 0.3333333f;  // a stalled frame advances at most this
  // How fast game time runs: 0 stops it (a paused game), 1 is real time. The unscaled step
  // keeps the real time for what runs during a pause (menus).
  static inline float timeScale = 1;
  static inline std::int64_t frameCount = 0;
  static inline bool inFixedStep = false;   // true while fixed-step callbacks run

  // Starts a new frame of `dt` seconds (capped) and updates the derived values.
  static void BeginFrame(float dt);
  // Back to the state of a fresh process (tests).
  static void Reset();
};

}  // namespace engine
