/*
 * Moves transforms or feeds values to a callback over time. Move, MoveLocal and Value each append
 * a shared state to one running list, and a hook after the late updates advances that list through
 * Update. Handles reach the state by locking a reference, so they do nothing once it is gone. A
 * state marked done stays in the list until Update next erases it, which is why other code checks
 * the flag too.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Transform.h"

namespace engine {

// Progress is clamped, but the result may leave 0 to 1: OutBack at 0.5 gives about 1.09 before
// settling at 1. The InOut curves join two mirrored halves, so InOutQuad maps 0.25 to 0.125 and
// 0.75 to 0.875.
float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kPi = glm::pi<float>();
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(t * kPi));
    case Ease::OutBack: {
      constexpr float c = 1.70158f;
      const float u = t - 1;
      return 1 + (c + 1) * u * u * u + c * u * u;
    }
  }
  return t;
}

namespace internal {

// A set apply function marks a value tween; without one the state moves its target transform.
struct TweenState {
  Ref<Transform> target;        // moved transform (null for value tweens)
  std::weak_ptr<char> owner;    // value tweens: dies with this object
  bool hasOwner = false;
  bool local = false;
  glm::vec3 from{0}, to{0};
  float fromValue = 0, toValue = 0;
  std::function<void(float)> apply;
  float duration = 0;
  float elapsed = 0;
  float delay = 0;
  Ease ease = Tween::kDefaultEase;
  std::function<void()> onComplete;
  bool done = false;

  bool TargetGone() const {
    // A value tween without an owner has nothing to outlive and runs until it finishes or is
    // stopped.
    if (apply) return hasOwner && owner.expired();
    return !target;
  }
  // Puts the target at eased progress `k` (exactly at the end for k = 1).
  void Apply(float k, bool atEnd) {
    if (apply) {
      apply(atEnd ? toValue : fromValue + (toValue - fromValue) * k);
      return;
    }
    Transform* t = target.get();
    const glm::vec3 p = atEnd ? to : from + (to - from) * k;
    if (local) t->SetLocalPosition(p);
    else t->SetPosition(p);
  }
};

}  // namespace internal

namespace {

using internal::TweenState;

std::vector<std::shared_ptr<TweenState>>& Running() {
  // Never destroyed: callbacks may touch tweens while statics are torn down at exit.
  static auto* tweens = new std::vector<std::shared_ptr<TweenState>>();
  static const int hook = Loop::AddHook(LoopPhase::AfterLateUpdate, [] { Tween::Update(Time::deltaTime); });
  (void)hook;
  return *tweens;
}

}  // namespace

bool TweenHandle::IsActive() const {
  const auto s = state_.lock();
  return s && !s->done && !s->TargetGone();
}

void TweenHandle::Kill(bool complete) {
  const auto s = state_.lock();
  if (!s || s->done) return;
  // Marked before any callback runs, so a nested Kill on the same tween returns early and cannot
  // complete it twice.
  s->done = true;
  if (complete && !s->TargetGone()) {
    s->Apply(1, true);
    if (s->onComplete) s->onComplete();
  }
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (const auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (const auto s = state_.lock()) s->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle Tween::Move(Transform* target, const glm::vec3& to, float duration, Ease ease) {
  if (!target) return {};
  auto s = std::make_shared<TweenState>();
  s->target = target;
  // The start is read now, not when a delay ends, so movement made during the delay is overwritten
  // by the first step.
  s->from = target->position();
  s->to = to;
  s->duration = duration;
  s->ease = ease;
  Running().push_back(s);
  return TweenHandle(s);
}

TweenHandle Tween::MoveLocal(Transform* target, const glm::vec3& to, float duration, Ease ease) {
  if (!target) return {};
  auto s = std::make_shared<TweenState>();
  s->target = target;
  s->local = true;
  s->from = target->localPosition();
  s->to = to;
  s->duration = duration;
  s->ease = ease;
  Running().push_back(s);
  return TweenHandle(s);
}

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> apply, Ease ease,
                         const Object* owner) {
  if (!apply) return {};
  auto s = std::make_shared<TweenState>();
  s->apply = std::move(apply);
  s->fromValue = from;
  s->toValue = to;
  s->duration = duration;
  s->ease = ease;
  if (owner) {
    s->owner = owner->AliveToken();
    s->hasOwner = true;
  }
  Running().push_back(s);
  return TweenHandle(s);
}

int Tween::Kill(const Transform* target, bool complete) {
  int killed = 0;
  // Works on a copy because completion callbacks may start tweens and so grow the list. The null
  // check keeps a null target from matching value tweens, whose target is null as well.
  for (const auto& s : std::vector<std::shared_ptr<TweenState>>(Running()))
    if (!s->done && s->target.get() == target && target) {
      TweenHandle(s).Kill(complete);
      ++killed;
    }
  return killed;
}

int Tween::activeCount() {
  const auto& running = Running();
  return static_cast<int>(std::count_if(running.begin(), running.end(),
                                        [](const auto& s) { return !s->done && !s->TargetGone(); }));
}

void Tween::Update(float dt) {
  auto& running = Running();
  std::vector<std::shared_ptr<TweenState>> finished;
  // Index loop: tweens started by callbacks below begin with the next update.
  const size_t n = running.size();
  for (size_t i = 0; i < n; ++i) {
    // This copy keeps the state alive and reachable if a callback adds tweens and the vector
    // reallocates.
    const std::shared_ptr<TweenState> s = running[i];
    if (s->done || s->TargetGone()) {
      s->done = true;
      continue;
    }
    float step = dt;
    if (s->delay > 0) {
      s->delay -= dt;
      if (s->delay > 0) continue;
      // With 0.01 seconds of delay left and a dt of 0.016, the delay drops to -0.006 and the tween
      // advances by 0.006.
      step = -s->delay;  // the rest of this frame counts toward the tween
      s->delay = 0;
    }
    s->elapsed += step;
    // A duration of zero ends here on its first step, before the division below.
    if (s->elapsed >= s->duration) {
      s->Apply(1, true);
      s->done = true;
      finished.push_back(s);
    } else {
      s->Apply(ApplyEase(s->ease, s->elapsed / s->duration), false);
    }
  }
  // Finished tweens leave the list before their callbacks run, so a callback can start or kill
  // tweens without disturbing the loop; the finished list keeps their states alive meanwhile.
  running.erase(std::remove_if(running.begin(), running.end(), [](const auto& s) { return s->done; }), running.end());
  for (const auto& s : finished)
    if (s->onComplete) s->onComplete();
}

// Drops the tweens where they stand: no end value is applied and no completion callback runs.
void Tween::Clear() { Running().clear(); }

}  // namespace engine
