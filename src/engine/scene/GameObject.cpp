/*
 * Forwards creation, copying and destruction of game objects to the SceneManager singleton, and
 * keeps an object's own flags, layer and component list. An object counts as active only when it
 * and its whole chain of parents have their flag set; the manager hears of a change only when that
 * combined result flips. Attached components are stored here first and then handed to the manager,
 * which registers and wakes them.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/SceneManager.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return SceneManager::Get().NewObject(std::move(name), parent);
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
  return SceneManager::Get().InstantiateImpl(original, parent, parent != nullptr, nullptr, nullptr);
}

GameObject* GameObject::Instantiate(const GameObject* original, const glm::vec3& position,
                                    const glm::quat& rotation, Transform* parent) {
  return SceneManager::Get().InstantiateImpl(original, parent, false, &position, &rotation);
}

void GameObject::Destroy(GameObject* object, float delay) {
  if (object) SceneManager::Get().RequestDestroy(object, delay);
}

void GameObject::Destroy(Component* component) {
  if (component) SceneManager::Get().RequestDestroy(component);
}

void GameObject::DestroyImmediate(GameObject* object) {
  if (object) SceneManager::Get().DestroyNow(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  SceneManager& sm = SceneManager::Get();
  // Detached first: only an object without a parent is listed as a root of the persistent scene.
  // Its subtree moves along with it.
  object->transform()->SetParent(nullptr, true);
  sm.MoveToScene(object, sm.PersistentScene());
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  // Under an inactive parent both values are false, so only the flag changes and no callback runs.
  if (was != now) SceneManager::Get().ActivationChanged(this, now);
}

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  for (const auto& c : components_) c->OnLayerChanged();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  c->transform_ = transform_;  // none yet for the transform itself: NewObject sets it
  Component* raw = c.get();
  // Stored before OnAttached, which may run Awake at once, so Awake can already find the component
  // through GetComponent.
  components_.push_back(std::move(c));
  if (raw->listensToTransform_) transform_->ListenersChanged(1);
  if (raw->ListensToTriggers())
    for (const auto& other : components_)
      if (other.get() != raw) other->OnTriggerListenerAdded();
  SceneManager::Get().OnAttached(raw);
}

void GameObject::ParentChanged(bool wasActive) {
  SceneManager& sm = SceneManager::Get();
  Transform* p = transform_->parent();
  // The scene changes before activation is reported, so OnEnable and OnDisable already see the new
  // one.
  if (p && p->gameObject()->scene_ != scene_) sm.MoveToScene(this, p->gameObject()->scene_);
  const bool now = activeInHierarchy();
  if (wasActive != now) sm.ActivationChanged(this, now);
}

}  // namespace engine
