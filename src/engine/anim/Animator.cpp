/*
 * Runs small state machines and turns the current state's speed into motion. Enabled animators sit
 * in one shared list, which a hook on the animation phase walks through AdvanceAll. Each Advance
 * first takes at most one transition, then adds to the state's time, computes the root motion and
 * hands it on. Setters only store parameter values, so their effect shows at the next Advance.
 * Transitions work on indices that Resolve derives from the controller's names, so Resolve must
 * run whenever a controller is replaced.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {

std::vector<Animator*>& Enabled() {
  // Never destroyed: animators may unregister while statics are torn down at exit.
  static auto* animators = new std::vector<Animator*>();
  // A function-local static runs its initializer once, so the hook is added on the first call and
  // not again.
  static const int hook = Loop::AddHook(LoopPhase::Animation, [] { Animator::AdvanceAll(Time::deltaTime); });
  (void)hook;
  return *animators;
}

long long enabledVersion = 0;  // changes whenever an animator is enabled or disabled
const std::string kNoState;

}  // namespace

AnimatorController AnimatorController::Runner(float runSpeed) {
  AnimatorController c;
  c.states = {{"idle", 0, 1.0f, true}, {"run", runSpeed, 0.7f, true}, {"dance", 0, 2.0f, true}};
  c.parameters = {{"run", AnimatorParameterType::Bool}, {"dance", AnimatorParameterType::Trigger}};
  c.transitions = {
      {"", "dance", {{"dance", true}}},
      {"idle", "run", {{"run", true}}},
      {"run", "idle", {{"run", false}}},
  };
  return c;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
  for (const auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

Animator::Animator(AnimatorController controller) { SetController(std::move(controller)); }

// The resolved tables hold indices, not pointers, so they stay valid beside the copied controller.
// registered_ is left false: the copy enters the shared list through its own OnEnable.
Animator::Animator(const Animator& other)
    : Cloneable(other), speed(other.speed), applyRootMotion(other.applyRootMotion), controller_(other.controller_),
      values_(other.values_), resolved_(other.resolved_), stateName_(other.stateName_), state_(other.state_),
      stateTime_(other.stateTime_) {}

// An animator destroyed while still registered would leave a dangling pointer in the shared list.
Animator::~Animator() {
  if (registered_) OnDisable();
}

// Values are rebuilt in the order of the parameters, since both lists are read with the same
// index. Clearing reported_ lets a name that is missing from the new controller be logged again.
void Animator::SetController(AnimatorController controller) {
  controller_ = std::move(controller);
  values_.clear();
  for (const auto& p : controller_.parameters) values_.push_back({p.type, false});
  state_ = 0;
  stateTime_ = 0;
  reported_.clear();
  Resolve();
}

int Animator::FirstStateNamed(std::string_view name) const {
  const AnimatorState* s = controller_.FindState(name);
  // FindState returns a pointer into the states vector, so subtracting its start gives the index.
  return s ? static_cast<int>(s - controller_.states.data()) : -1;
}

// State names do not change after this (SetRootMotionSpeed changes only a speed), so each
// update compares indices where it compared names.
void Animator::Resolve() {
  stateName_.clear();
  for (const auto& s : controller_.states) stateName_.push_back(FirstStateNamed(s.name));
  resolved_.clear();
  for (const auto& t : controller_.transitions) {
    Resolved r;
    r.fromAny = t.from.empty();
    r.from = FirstStateNamed(t.from);
    r.to = FirstStateNamed(t.to);
    for (const auto& c : t.conditions) {
      const AnimatorParameter* p = controller_.FindParameter(c.parameter);
      r.parameters.push_back(p ? static_cast<int>(p - controller_.parameters.data()) : -1);
    }
    resolved_.push_back(std::move(r));
  }
}

Animator::ParameterValue* Animator::Parameter(std::string_view name, AnimatorParameterType type) {
  return const_cast<ParameterValue*>(static_cast<const Animator*>(this)->Parameter(name, type));
}

// Name and type must both match: asking for a trigger by the name of a bool counts as undeclared.
// The caller then gets null, which setters ignore and getters read as false.
const Animator::ParameterValue* Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
  for (size_t i = 0; i < controller_.parameters.size(); ++i)
    if (controller_.parameters[i].name == name && values_[i].type == type) return &values_[i];
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.emplace_back(name);
    const char* kind = type == AnimatorParameterType::Bool ? "bool" : "trigger";
    Log::Error("Animator| no {} parameter \"{}\" on {}", kind, name, gameObject() ? gameObject()->name : "an animator");
  }
  return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (ParameterValue* p = Parameter(name, AnimatorParameterType::Bool)) p->value = value;
}

bool Animator::GetBool(std::string_view name) const {
  const ParameterValue* p = Parameter(name, AnimatorParameterType::Bool);
  return p && p->value;
}

void Animator::SetTrigger(std::string_view name) {
  if (ParameterValue* p = Parameter(name, AnimatorParameterType::Trigger)) p->value = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (ParameterValue* p = Parameter(name, AnimatorParameterType::Trigger)) p->value = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const ParameterValue* p = Parameter(name, AnimatorParameterType::Trigger);
  return p && p->value;
}

const std::string& Animator::currentState() const {
  return state_ < static_cast<int>(controller_.states.size()) ? controller_.states[state_].name : kNoState;
}

// Looping states count whole cycles as well: 1.05 seconds into a 0.7 second clip gives 1.5. Other
// states stop at 1, and a length of zero gives 0 instead of a division by zero.
float Animator::normalizedTime() const {
  if (state_ >= static_cast<int>(controller_.states.size())) return 0;
  const AnimatorState& s = controller_.states[state_];
  const float t = s.length > 0 ? stateTime_ / s.length : 0;
  return s.loop ? t : std::min(t, 1.0f);
}

// Parameters keep their values, so a trigger that is already set can still cause a transition at
// the next update. An unknown name leaves the current state running.
void Animator::Play(std::string_view state) {
  for (size_t i = 0; i < controller_.states.size(); ++i)
    if (controller_.states[i].name == state) {
      state_ = static_cast<int>(i);
      stateTime_ = 0;
      return;
    }
  Log::Error("Animator| no state \"{}\" on {}", state, gameObject() ? gameObject()->name : "an animator");
}

void Animator::SetRootMotionSpeed(std::string_view state, float unitsPerSecond) {
  for (auto& s : controller_.states)
    if (s.name == state) {
      s.rootMotionSpeed = unitsPerSecond;
      return;
    }
  Log::Error("Animator| no state \"{}\" on {}", state, gameObject() ? gameObject()->name : "an animator");
}

float Animator::GetRootMotionSpeed(std::string_view state) const {
  const AnimatorState* s = controller_.FindState(state);
  return s ? s->rootMotionSpeed : 0;
}

// A condition on an undeclared parameter never holds. For triggers the condition's own value is
// ignored, and a transition without conditions holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t, const Resolved& r) const {
  for (size_t i = 0; i < t.conditions.size(); ++i) {
    const int index = r.parameters[i];
    if (index < 0) return false;
    const ParameterValue& v = values_[static_cast<size_t>(index)];
    const bool trigger = controller_.parameters[static_cast<size_t>(index)].type == AnimatorParameterType::Trigger;
    if (trigger ? !v.value : v.value != t.conditions[i].value) return false;
  }
  return true;
}

// At most one transition per update: transitions from any state first, then the current
// state's own, each list in the controller's order.
void Animator::TakeTransitions() {
  // Mapped to the first state of the same name, the form in which Resolve stores from and to, so
  // that duplicate names compare as equal.
  const int current = state_ < static_cast<int>(stateName_.size()) ? stateName_[static_cast<size_t>(state_)] : -1;
  int taken = -1;
  for (int pass = 0; pass < 2 && taken < 0; ++pass)
    for (size_t i = 0; i < controller_.transitions.size(); ++i) {
      const Resolved& r = resolved_[i];
      // The first pass skips transitions into the state already playing. With the Runner
      // controller, setting "dance" during "dance" therefore neither restarts the clip nor
      // consumes the trigger, which stays set until it is reset or used after leaving that state.
      if (pass == 0 ? (!r.fromAny || (r.to >= 0 && r.to == current)) : (r.from < 0 || r.from != current)) continue;
      if (ConditionsHold(controller_.transitions[i], r)) {
        taken = static_cast<int>(i);
        break;
      }
    }
  if (taken < 0) return;
  const Resolved& r = resolved_[static_cast<size_t>(taken)];
  for (const int index : r.parameters)
    if (index >= 0 && controller_.parameters[static_cast<size_t>(index)].type == AnimatorParameterType::Trigger)
      values_[static_cast<size_t>(index)].value = false;
  // A transition to an unknown state still uses up its triggers, but the current state plays on.
  if (r.to < 0) return;
  state_ = r.to;
  stateTime_ = 0;
}

// Transitions come first, so the whole step already belongs to the new state. Entering "run" at 5
// units per second with dt 0.02 and speed 1 moves the root 0.1 units and leaves stateTime_ at
// 0.02.
void Animator::Advance(float dt) {
  if (controller_.states.empty()) return;
  TakeTransitions();
  const float step = dt * speed;
  stateTime_ += step;
  const AnimatorState& s = controller_.states[state_];
  deltaPosition_ = transform()->forward() * (s.rootMotionSpeed * step);
  deltaRotation_ = glm::quat(1, 0, 0, 0);
  DeliverRootMotion();
}

void Animator::DeliverRootMotion() {
  // The callback takes the motion alone: receivers on the object are not called and the position
  // is not changed here.
  if (onAnimatorMove) {
    onAnimatorMove(deltaPosition_, deltaRotation_);
    return;
  }
  bool received = false;
  for (const auto& c : gameObject()->components()) {
    auto* receiver = ComponentCast<RootMotionReceiver>(c.get());
    // A disabled receiver does not count as having received the motion, so the object may still be
    // moved below.
    if (!receiver || !c->isActiveAndEnabled()) continue;
    receiver->OnAnimatorMove(*this);
    received = true;
    // Neither the component list nor this animator's members may be touched after that.
    if (!IsAlive()) return;  // the receiver destroyed us
  }
  if (!received && applyRootMotion && deltaPosition_ != glm::vec3(0))
    transform()->SetPosition(transform()->position() + deltaPosition_);
}

void Animator::AdvanceAll(float dt) {
  // A copy: root-motion receivers may enable or disable animators.
  const std::vector<Animator*> animators = Enabled();
  // While the version is unchanged the copy matches the live list and the search is skipped. After
  // a change, each pointer is looked up before it is used, as its animator may have been
  // destroyed. Animators enabled during the pass wait for the next one.
  const long long version = enabledVersion;
  for (Animator* a : animators) {
    const auto& now = Enabled();
    if (version == enabledVersion || std::find(now.begin(), now.end(), a) != now.end()) a->Advance(dt);
  }
}

void Animator::OnEnable() {
  // Being listed twice would advance the animator twice per update.
  if (registered_) return;
  registered_ = true;
  Enabled().push_back(this);
  ++enabledVersion;
}

void Animator::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  ++enabledVersion;
}

}  // namespace engine
