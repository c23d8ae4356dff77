#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

Component::Component(const Component& other)
    : Object(other), executionOrder(other.executionOrder), listensToTransform(other.listensToTransform),
      receivesFrameCallbacks(other.receivesFrameCallbacks),
      enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  SceneManager::Get().EnabledChanged(this, on);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && IsAlive() && owner_ && owner_->activeInHierarchy();
}

}  // namespace engine
