#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;  // defined by the physics module

// Maps the objects of a copied subtree to their copies, so that a copied component can
// point its handles at the copy's own sub-objects.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  // The copy of `original` when it was part of the copied subtree, else `original` itself.
  template <class T>
  T* Remap(T* original) const {
    if (!original) return nullptr;
    const auto it = map_.find(original);
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }
  template <class T>
  void RemapInPlace(Ref<T>& ref) const { ref = Remap(ref.get()); }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

class Component;
template <class Derived, class Base>
class Cloneable;

// The frame callbacks a component may take part in, as bits.
enum FramePhase : std::uint8_t {
  kFixedUpdatePhase = 1,
  kUpdatePhase = 2,
  kLateUpdatePhase = 4,
};

namespace scene_internal {

// A small number per component class, handed out on first use; the scene runtime keys its
// type tests by it instead of asking the C++ runtime (dynamic_cast compares type names).
int NewComponentTypeId();
template <class T>
int ComponentTypeId() {
  static const int id = NewComponentTypeId();
  return id;
}
// The id of a component class known only at run time (copies made by a hand-written Clone).
int ComponentTypeIdOf(const Component& c);

// The frame phases class T overrides (a class that keeps the base's empty callback gets none).
template <class T>
constexpr std::uint8_t PhasesOf() {
  std::uint8_t phases = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kFixedUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kLateUpdatePhase;
  return phases;
}

}  // namespace scene_internal

// A timed routine: each call runs the next part and returns the seconds to wait before the
// next call, or a negative number when the routine is over.
using Routine = std::function<float()>;

// A component attached to a game object. Behaviours are components that override the
// callbacks; the scene runtime calls them in execution order (lower first), then creation order.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  // The object's transform, kept at hand: systems ask for it all the time, and going through
  // the object would read its memory too.
  Transform* transform() const { return transform_; }

  // Disabled components get no per-frame callbacks (and colliders leave physics).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Callbacks, in the order the runtime calls them over a component's life.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  // True for components that override OnTriggerEnter or OnTriggerExit (Cloneable works it
  // out): physics tests trigger pairs only where one side has someone listening.
  virtual bool ListensToTriggers() const { return false; }
  // Another component of this object that listens to triggers was added.
  virtual void OnTriggerListenerAdded() {}
  // The object's physics layer changed.
  virtual void OnLayerChanged() {}
  // Called when the world pose of this component's object changed (only while it listens).
  virtual void OnTransformChanged() {}
  // Whether moves of the object reach OnTransformChanged. A component may stop listening while
  // a move would change nothing for it (a disabled collider, a body whose pose is already due
  // to be read anew) and listen again when one would: a move then skips its object's list.
  bool listensToTransform() const { return listensToTransform_; }
  void SetListensToTransform(bool on);

  // Makes a copy for Instantiate. Components that return null are not copied.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on a copy after the whole subtree was copied.
  virtual void OnCloned(const CloneMap& map) {}

  // Delayed invocation by method name: runs InvokeMethod(name) after `delay` game seconds.
  void Invoke(const std::string& method, float delay);
  // Cancels every pending invocation of `method` on this component.
  void CancelInvoke(const std::string& method);
  void CancelInvoke();
  bool IsInvoking(const std::string& method) const;
  // Dispatches a method by name; returns false when the component has no such method.
  virtual bool InvokeMethod(std::string_view method) { return false; }

  // Starts a timed routine (runs its first part now). It stops when the object is
  // deactivated or destroyed.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  int executionOrder = 0;
  // Clearing this keeps the runtime from calling a component's frame callbacks at all. The
  // runtime already leaves out the callbacks a class does not override.
  bool receivesFrameCallbacks = true;

 private:
  friend class GameObject;
  friend class SceneManager;
  template <class T>
  friend T* ComponentCast(Component* c);
  template <class T>
  friend const T* ComponentCast(const Component* c);
  template <class Derived, class Base>
  friend class Cloneable;
  // Set by whoever knows the component's class (AddComponent, Cloneable::Clone); a copy
  // made otherwise gets its id from the C++ runtime when it is attached.
  void SetClass(int typeId, std::uint8_t phases) {
    typeId_ = typeId;
    phases_ = phases;
  }

  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, set when attached
  bool listensToTransform_ = false;  // counted by the object's transform while attached
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyRequested_ = false;
  long long creationSeq_ = 0;
  int typeId_ = -1;              // scene_internal::ComponentTypeId of its class
  std::uint8_t phases_ = kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase;  // FramePhase bits
  int registryOrder_ = 0;        // bucket of the runtime's callback lists
  size_t registrySlot_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};  // index in each phase's bucket
};

namespace scene_internal {

// Per target class T: for each component class id, whether a component of that class is a
// T and where its T part sits. Filled on first use with one dynamic_cast per class pair;
// atomics, so lookups from two threads (a level built beside the window's start-up) are safe.
inline constexpr int kMaxCastTypes = 1024;
template <class T>
struct CastTable {
  // 0: not known yet; 2: not a T; odd: a T at ((value - 1) / 2) bytes from the Component.
  static inline std::atomic<std::int32_t> entries[kMaxCastTypes];
};

}  // namespace scene_internal

// The component as a T (a class it derives from, or an interface it also implements), or
// null; the runtime's fast replacement of dynamic_cast for components.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
    if (c->typeId_ == scene_internal::ComponentTypeId<T>()) return static_cast<T*>(c);
  }
  const int id = c->typeId_;
  if (id < 0 || id >= scene_internal::kMaxCastTypes) return dynamic_cast<T*>(c);
  std::atomic<std::int32_t>& entry = scene_internal::CastTable<T>::entries[id];
  std::int32_t known = entry.load(std::memory_order_relaxed);
  if (known == 0) {
    T* t = dynamic_cast<T*>(c);
    const std::ptrdiff_t offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
    known = t ? static_cast<std::int32_t>(offset * 2 + 1) : 2;
    entry.store(known, std::memory_order_relaxed);
  }
  if (known == 2) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (known - 1) / 2);
}
template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

using Behaviour = Component;

// Gives a component a copy operation for Instantiate: class Foo : public Cloneable<Foo> {...}.
// It also tells physics whether Foo listens to trigger events: an override of either trigger
// callback anywhere between Component and Foo has a member pointer type of its own class.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
    static_cast<Component*>(copy.get())
        ->SetClass(scene_internal::ComponentTypeId<Derived>(), scene_internal::PhasesOf<Derived>());
    return copy;
  }
  bool ListensToTriggers() const override {
    using Callback = void (Component::*)(Collider*);
    return !std::is_same_v<decltype(&Derived::OnTriggerEnter), Callback> ||
           !std::is_same_v<decltype(&Derived::OnTriggerExit), Callback>;
  }
};

}  // namespace engine
