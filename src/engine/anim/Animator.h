#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Animator;

// One state of an animator: a looping clip of `length` seconds whose root moves forward at
// `rootMotionSpeed` units per second.
struct AnimatorState {
  std::string name;
  float rootMotionSpeed = 0;
  float length = 1;
  bool loop = true;
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
};

// A condition of a transition: a bool parameter with a value, or a set trigger.
struct AnimatorCondition {
  std::string parameter;
  bool value = true;  // for bools; triggers need to be set
};

// Moves from `from` (empty: from any other state) to `to` when all conditions hold.
// Triggers among the conditions are consumed when the transition is taken.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
};

// The states, parameters and transitions of an animator.
struct AnimatorController {
  std::vector<AnimatorState> states;  // the first is the entry state
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;

  // The runners' controller: "idle" (entry) and "run" switch on the bool "run"; the trigger
  // "dance" leads from any state to "dance", which never ends. Only "run" moves the root.
  static AnimatorController Runner(float runSpeed = 0);
  const AnimatorState* FindState(std::string_view name) const;
  const AnimatorParameter* FindParameter(std::string_view name) const;
};

// Something next to an animator that takes its root motion instead of the object being
// moved (a behaviour deriving from Component and RootMotionReceiver).
class RootMotionReceiver {
 public:
  virtual ~RootMotionReceiver() = default;
  // Called in each animation update; animator.deltaPosition() is this update's motion.
  virtual void OnAnimatorMove(Animator& animator) = 0;
};

// Plays a controller's states and computes root motion each animation update
// (LoopPhase::Animation, after the per-frame callbacks). The root motion of an update is the
// current state's forward speed × the frame time × speed, along the object's forward axis.
// It goes, in this order of preference, to onAnimatorMove, to every enabled
// RootMotionReceiver on the object, or (with applyRootMotion) into the object's position.
class Animator : public Cloneable<Animator> {
 public:
  Animator() : Animator(AnimatorController::Runner()) {}
  explicit Animator(AnimatorController controller);
  Animator(const Animator& other);

  float speed = 1;              // plays states and root motion faster or slower
  bool applyRootMotion = true;  // move the object when nothing takes the root motion
  // Takes the root motion instead of the object. Not copied with the component (it would
  // point at the original's receiver); receivers on the object are found on copies too.
  std::function<void(const glm::vec3& deltaPosition, const glm::quat& deltaRotation)> onAnimatorMove;

  // Parameters. Names the controller does not declare are reported once as errors.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // The current state, its time in seconds and in clip lengths (0.5 = half way through the
  // first cycle; the fraction is the pose phase of a looping clip).
  const std::string& currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  float stateTime() const { return stateTime_; }
  float normalizedTime() const;
  // Jumps to a state at once (ignoring transitions).
  void Play(std::string_view state);

  // Root motion of the last animation update.
  const glm::vec3& deltaPosition() const { return deltaPosition_; }
  const glm::quat& deltaRotation() const { return deltaRotation_; }
  void SetRootMotionSpeed(std::string_view state, float unitsPerSecond);
  float GetRootMotionSpeed(std::string_view state) const;

  const AnimatorController& controller() const { return controller_; }
  // Replaces the controller and starts over in its entry state with fresh parameters.
  void SetController(AnimatorController controller);

  // One animation update of `dt` seconds (the frame loop calls it for every enabled animator).
  void Advance(float dt);
  // Advances every enabled animator (the frame loop's animation phase).
  static void AdvanceAll(float dt);

  void OnEnable() override;
  void OnDisable() override;
  ~Animator() override;

 private:
  struct ParameterValue {
    AnimatorParameterType type;
    bool value = false;
  };
  ParameterValue* Parameter(std::string_view name, AnimatorParameterType type);
  const ParameterValue* Parameter(std::string_view name, AnimatorParameterType type) const;
  // A transition with its names looked up once: states by the index of the first state of
  // that name (-1: none), parameters by index (-1: undeclared).
  struct Resolved {
    bool fromAny = false;
    int from = -1;
    int to = -1;
    std::vector<int> parameters;  // one per condition
  };
  void Resolve();
  int FirstStateNamed(std::string_view name) const;
  bool ConditionsHold(const AnimatorTransition& t, const Resolved& r) const;
  void TakeTransitions();
  void DeliverRootMotion();

  AnimatorController controller_;
  std::vector<ParameterValue> values_;  // parallel to controller_.parameters
  std::vector<Resolved> resolved_;      // parallel to controller_.transitions
  std::vector<int> stateName_;          // per state: the first state of the same name
  int state_ = 0;
  float stateTime_ = 0;
  glm::vec3 deltaPosition_{0};
  glm::quat deltaRotation_{1, 0, 0, 0};
  mutable std::vector<std::string> reported_;  // unknown parameter names already logged
  bool registered_ = false;
};

}  // namespace engine
