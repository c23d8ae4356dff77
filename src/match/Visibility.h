#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Client::Visibility {

// Shows or hides a scene object; a missing one is left alone (levels may leave bindings out).
inline void SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
// Shows or hides the object a behaviour or widget sits on.
inline void SetShown(const engine::Component* component, bool shown) {
  if (component) component->gameObject()->SetActive(shown);
}
// True when the object is active and so are all its parents.
inline bool IsShown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
inline bool IsShown(const engine::Component* component) { return component && IsShown(component->gameObject()); }

}  // namespace Client::Visibility
