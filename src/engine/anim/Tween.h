#pragma once
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/Object.h"

namespace engine {

class Transform;

// Easing curves: progress in [0, 1] in, eased progress out (0 at 0, 1 at 1).
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  OutBack,  // overshoots a little, then settles
};
float ApplyEase(Ease ease, float t);

namespace internal {
struct TweenState;
}

// A running tween. Copies refer to the same tween; a handle outlives its tween safely.
class TweenHandle {
 public:
  TweenHandle() = default;
  // True until the tween completes, is killed, or its object is destroyed.
  bool IsActive() const;
  // Stops the tween where it is; with `complete`, jumps to the end and runs the on-complete callback.
  void Kill(bool complete = false);
  // Runs `callback` once when the tween reaches its end (not when killed or its object dies).
  TweenHandle& OnComplete(std::function<void()> callback);
  // Seconds of game time before the tween starts moving.
  TweenHandle& SetDelay(float seconds);

 private:
  friend class Tween;
  explicit TweenHandle(std::weak_ptr<internal::TweenState> s) : state_(std::move(s)) {}
  std::weak_ptr<internal::TweenState> state_;
};

// Moves scene objects (or any float) over time. Tweens advance once per frame after the
// late callbacks (LoopPhase::AfterLateUpdate), by the frame's game time, and end exactly at
// their target. A tween whose object is destroyed stops silently.
class Tween {
 public:
  static constexpr Ease kDefaultEase = Ease::OutQuad;

  // Moves `target` from where it is now to the world point `to` over `duration` seconds.
  static TweenHandle Move(Transform* target, const glm::vec3& to, float duration, Ease ease = kDefaultEase);
  // The same in the parent's space.
  static TweenHandle MoveLocal(Transform* target, const glm::vec3& to, float duration, Ease ease = kDefaultEase);
  // Calls `apply` with values going from `from` to `to`; stops when `owner` (if any) dies.
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> apply,
                           Ease ease = kDefaultEase, const Object* owner = nullptr);
  // Kills every tween of `target`; returns how many.
  static int Kill(const Transform* target, bool complete = false);
  static int activeCount();

  // Advances every tween by `dt` (the frame loop calls it).
  static void Update(float dt);
  // Drops every tween without callbacks (tests, shutdown).
  static void Clear();
};

}  // namespace engine
