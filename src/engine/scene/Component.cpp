/*
 * Hands out the class ids that keep component type tests cheap, and passes changes of a
 * component's switches on to its transform and the scene manager.
 */
#include "engine/scene/Component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace scene_internal {

int NewComponentTypeId() {
  static std::atomic<int> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Draws from the same counter as ComponentTypeId but remembers ids separately, so one class can
// hold two; ComponentCast fills its table per id and works with either.
int ComponentTypeIdOf(const Component& c) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, int> ids;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto [it, added] = ids.try_emplace(std::type_index(typeid(c)), 0);
  if (added) it->second = NewComponentTypeId();
  return it->second;
}

}  // namespace scene_internal

// Owner, transform, class id and life-cycle flags keep their defaults, so a copy starts unattached
// and not yet awoken.
Component::Component(const Component& other)
    : Object(other), executionOrder(other.executionOrder),
      receivesFrameCallbacks(other.receivesFrameCallbacks),
      listensToTransform_(other.listensToTransform_),
      enabled_(other.enabled_) {}

Component::~Component() = default;

void Component::SetListensToTransform(bool on) {
  // Repeated calls must not count twice in the transform.
  if (listensToTransform_ == on) return;
  listensToTransform_ = on;
  if (owner_ && transform_) transform_->ListenersChanged(on ? 1 : -1);
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  SceneManager::Get().EnabledChanged(this, on);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && IsAlive() && owner_ && owner_->activeInHierarchy();
}

}  // namespace engine
