#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  Transform* transform() const;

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
  // Called when the world pose of this component's object changed (only when listensToTransform).
  virtual void OnTransformChanged() {}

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
  bool listensToTransform = false;
  // Components that never use FixedUpdate, Update or LateUpdate (colliders, bodies,
  // renderers) clear this in their constructor so the runtime does not visit them each frame.
  bool receivesFrameCallbacks = true;

 private:
  friend class GameObject;
  friend class SceneManager;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyRequested_ = false;
  long long creationSeq_ = 0;
  int registryOrder_ = 0;        // bucket of the runtime's callback registry
  size_t registrySlot_ = SIZE_MAX;  // index in that bucket
};

using Behaviour = Component;

// Gives a component a copy operation for Instantiate: class Foo : public Cloneable<Foo> {...}.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
