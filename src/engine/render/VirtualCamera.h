#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

// Where a camera is, where it looks and how wide.
struct CameraPose {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;
};

// A candidate view for the main camera. Of the active, enabled virtual cameras the one with
// the highest priority is live (on equal priority, the one activated last); a CameraBrain
// puts the main camera there. With `follow` the camera stands at the target's position plus
// `followOffset` (world space); with `lookAt` it turns to face the target; otherwise its own
// object's pose is the view. Followed and aimed poses are written to its own object too.
class VirtualCamera : public Cloneable<VirtualCamera> {
 public:
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  glm::vec3 followOffset{0, 5, -10};
  float fieldOfView = 60;  // vertical, degrees
  // Above 0: on a screen narrower than this aspect ratio (width / height) the vertical field
  // of view widens so that the view is as wide as it would be at this ratio. A framing made
  // for a landscape screen (a podium of three) then still fits a phone held upright.
  float keepWidthOfAspect = 0;

  // The vertical field of view that shows `fieldOfView`'s width at `keepWidthOfAspect` on a
  // screen of `aspect` (unchanged on a wider screen, or with `keepWidthOfAspect` 0).
  static float FieldOfViewKeepingWidth(float fieldOfView, float keepWidthOfAspect, float aspect);

  // This camera's view now (computed from its targets; the object's pose without them).
  CameraPose State() const;
  // True while a brain shows this camera (blending toward it counts).
  bool isLive() const;
  // The live camera: highest priority among the active, enabled ones; null when none.
  static VirtualCamera* Live();

  void OnEnable() override;
  void OnDisable() override;
  void OnCloned(const CloneMap& map) override;
  ~VirtualCamera() override;

 private:
  friend class CameraBrain;
  // Puts the object at the followed and aimed pose (before brains read it).
  void UpdatePose();
  // Runtime state: a copy is not yet activated.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    bool registered = false;
    long long activation = 0;  // order of activation, for ties
  };
  Runtime rt_;
};

// Drives the main camera's object from the live virtual camera, once per frame after the
// late callbacks and tweens (LoopPhase::AfterLateUpdate). When the live camera changes the
// view blends from where it was to the new camera over `defaultBlend` seconds along
// `blendCurve` (ease in and out); a blend time of 0 cuts. The first camera is cut to.
// It writes its object's position and rotation and `fieldOfView`, which the renderer's
// camera on the same object uses.
class CameraBrain : public Cloneable<CameraBrain> {
 public:
  float defaultBlend = 1.5f;
  AnimationCurve blendCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  float fieldOfView = 60;  // output: the blended field of view

  VirtualCamera* activeVirtualCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }
  // 0 at the start of a blend, 1 at its end (and when not blending).
  float blendProgress() const;

  // One update of `dt` seconds (the frame loop calls it for every enabled brain).
  void UpdateView(float dt);
  // Poses every virtual camera, then updates every brain (the frame loop's late phase).
  static void UpdateAll(float dt);

  void OnEnable() override;
  void OnDisable() override;
  ~CameraBrain() override;

 private:
  void Write(const CameraPose& pose);
  CameraPose Current() const;

  Ref<VirtualCamera> live_;
  Ref<VirtualCamera> outgoing_;  // blended from while it stays active
  CameraPose from_;              // the view the blend started from (when outgoing_ is gone)
  bool blending_ = false;
  float blendElapsed_ = 0;
  bool registered_ = false;
};

}  // namespace engine
