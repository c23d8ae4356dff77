/*
 * Picks the best active virtual camera and moves the main camera to it, by a cut or a timed blend.
 * Cameras and brains enter a shared registry when enabled and leave it when disabled or destroyed.
 * Once a frame a loop hook calls UpdateAll, which first poses the virtual cameras and then lets
 * each brain ask Live for the winner, read its State and write the result to its own object.
 */
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {

constexpr int kCameraOrder = 100;  // after tweens (0) and particles (50): targets have moved

// Incremented before use, so the first activation is 1 and a larger number means a later one.
long long nextActivation = 0;

struct Registry {
  std::vector<VirtualCamera*> cameras;
  std::vector<CameraBrain*> brains;
};

// The first call also installs the frame hook, so the update starts with the first camera or brain
// that registers.
Registry& Cameras() {
  // Never destroyed: components may unregister while statics are torn down at exit.
  static auto* registry = new Registry();
  static const int hook = Loop::AddHook(LoopPhase::AfterLateUpdate, [] { CameraBrain::UpdateAll(Time::deltaTime); },
                                        kCameraOrder);
  (void)hook;
  return *registry;
}

template <class T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The weight comes from a curve and is not clamped here, so a curve that overshoots carries the
// view past its target.
CameraPose Blend(const CameraPose& a, const CameraPose& b, float w) {
  return {glm::mix(a.position, b.position, w), glm::slerp(a.rotation, b.rotation, w),
          a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w};
}

}  // namespace

// ---------------------------------------------------------------- virtual camera

VirtualCamera::~VirtualCamera() {
  // Takes the raw pointer out of the registry, which would otherwise dangle.
  if (rt_.registered) OnDisable();
}

void VirtualCamera::OnEnable() {
  // Renewed even when already registered, so enabling again wins ties on priority.
  rt_.activation = ++nextActivation;
  if (rt_.registered) return;
  rt_.registered = true;
  Cameras().cameras.push_back(this);
}

void VirtualCamera::OnDisable() {
  if (!rt_.registered) return;
  rt_.registered = false;
  Remove(Cameras().cameras, this);
}

void VirtualCamera::OnCloned(const CloneMap& map) {
  map.RemapInPlace(follow);
  map.RemapInPlace(lookAt);
}

float VirtualCamera::FieldOfViewKeepingWidth(float fov, float keepWidthOfAspect, float aspect) {
  if (keepWidthOfAspect <= 0 || aspect <= 0 || aspect >= keepWidthOfAspect) return fov;
  // Visible width is proportional to tan(fov / 2) * aspect, so the tangent is scaled, not the
  // angle. With 90 degrees kept at ratio 2 on a square screen: tan 45 = 1 becomes 2, and the
  // result is about 127 degrees.
  const float halfTan = std::tan(glm::radians(fov) * 0.5f) * keepWidthOfAspect / aspect;
  return glm::degrees(2 * std::atan(halfTan));
}

CameraPose VirtualCamera::State() const {
  const Transform* t = transform();
  // The floor of 1 avoids a division by zero while the screen has no size.
  const float aspect = static_cast<float>(std::max(1, Screen::width)) / static_cast<float>(std::max(1, Screen::height));
  CameraPose pose{t->position(), t->rotation(), FieldOfViewKeepingWidth(fieldOfView, keepWidthOfAspect, aspect)};
  // Position comes first because the aim below starts from the followed position, not from the
  // object's own.
  if (const Transform* f = follow.get()) pose.position = f->position() + followOffset;
  if (const Transform* l = lookAt.get()) {
    const glm::vec3 dir = l->position() - pose.position;
    // A target within about 0.00001 units gives no usable direction, so the object's own rotation
    // stays.
    if (glm::dot(dir, dir) > 1e-10f) pose.rotation = LookRotation(dir);
  }
  return pose;
}

void VirtualCamera::UpdatePose() {
  if (!follow && !lookAt) return;
  const CameraPose pose = State();
  transform()->SetPositionAndRotation(pose.position, pose.rotation);
}

VirtualCamera* VirtualCamera::Live() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : Cameras().cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->rt_.activation > best->rt_.activation))
      best = c;
  }
  return best;
}

bool VirtualCamera::isLive() const {
  for (const CameraBrain* b : Cameras().brains)
    if (b->activeVirtualCamera() == this) return true;
  return false;
}

// ---------------------------------------------------------------- brain

CameraBrain::~CameraBrain() {
  if (registered_) OnDisable();
}

void CameraBrain::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Cameras().brains.push_back(this);
}

void CameraBrain::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  Remove(Cameras().brains, this);
}

// Reports linear time, before the curve. The clamp covers defaultBlend being shortened during a
// blend.
float CameraBrain::blendProgress() const {
  if (!blending_ || defaultBlend <= 0) return 1;
  return std::min(1.0f, blendElapsed_ / defaultBlend);
}

CameraPose CameraBrain::Current() const {
  return {transform()->position(), transform()->rotation(), fieldOfView};
}

void CameraBrain::Write(const CameraPose& pose) {
  transform()->SetPositionAndRotation(pose.position, pose.rotation);
  fieldOfView = pose.fieldOfView;
}

void CameraBrain::UpdateView(float dt) {
  VirtualCamera* next = VirtualCamera::Live();
  VirtualCamera* previous = live_.get();
  if (next != previous) {
    // A change mid-blend starts the new blend from the view as it is now.
    const bool wasBlending = blending_;
    from_ = Current();
    // A settled camera stays the moving start of the blend. After an interrupted blend the view
    // lies between two cameras, so the frozen from_ is used to avoid a jump.
    outgoing_ = wasBlending ? nullptr : previous;
    live_ = next;
    // Coming from no camera at all is a cut, also when one returns after a gap.
    blending_ = previous && next && defaultBlend > 0;
    blendElapsed_ = 0;
    if (!next) return;  // nothing to show: the camera stays where it is
  }
  if (!next) return;
  const CameraPose target = next->State();
  if (!blending_) {
    Write(target);
    return;
  }
  // The frame of the change already counts: with 1.5 seconds and steps of 0.5 the blend shows 1/3,
  // then 2/3, then lands on the target.
  blendElapsed_ += dt;
  if (blendElapsed_ >= defaultBlend) {
    blending_ = false;
    outgoing_ = nullptr;
    Write(target);
    return;
  }
  VirtualCamera* out = outgoing_.get();
  // If the outgoing camera is switched off midway, the start falls back to the view saved when the
  // blend began.
  const CameraPose start = out && out->isActiveAndEnabled() ? out->State() : from_;
  Write(Blend(start, target, blendCurve.Evaluate(blendElapsed_ / defaultBlend)));
}

void CameraBrain::UpdateAll(float dt) {
  // Copies: camera callbacks are not game code, but a pose write may reach listeners that are.
  for (VirtualCamera* c : std::vector<VirtualCamera*>(Cameras().cameras))
    if (c->isActiveAndEnabled()) c->UpdatePose();
  for (CameraBrain* b : std::vector<CameraBrain*>(Cameras().brains))
    if (b->isActiveAndEnabled()) b->UpdateView(dt);
}

}  // namespace engine
