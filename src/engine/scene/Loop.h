#pragma once
#include <functional>

namespace engine {

// Points of the frame where engine modules plug in their work.
enum class LoopPhase {
  Input,            // poll input, hit-test the UI
  AfterFixedUpdate, // once per fixed step, after the behaviours' physics-step callbacks (physics steps here)
  AfterUpdate,      // after the per-frame callbacks, invocations and routines
  Animation,        // animators advance and hand out root motion
  AfterLateUpdate,  // tweens, virtual cameras
  Render,           // draw the 3D scene, then the UI
  EndOfFrame,       // after destruction and scene loads
};

// The frame loop shared by the window and headless backends.
class Loop {
 public:
  // Registers work for a phase; lower `order` runs first, equal orders in the order added.
  // A hook added while its phase runs starts with the next frame. Returns an id for RemoveHook.
  static int AddHook(LoopPhase phase, std::function<void()> hook, int order = 0);
  // A hook removed while its phase runs does not run again, not even later in that phase.
  static void RemoveHook(int id);
  // Runs one frame of `dt` seconds: input, fixed steps, update, animation, late update,
  // render, end of frame.
  static void RunFrame(float dt);
  // Runs the Render phase alone: the current state drawn again (a paused replay).
  static void RunRenderPhase();
  // Off: RunFrame skips the Render phase (a replay running ahead of its pictures).
  static inline bool renderEnabled = true;
  // Forgets the fixed-step remainder (tests, scene restarts).
  static void ResetClock();
  // At most this many fixed steps per frame; the rest of a long frame is dropped.
  static inline int maxFixedStepsPerFrame = 8;
};

}  // namespace engine
