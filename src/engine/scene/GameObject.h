#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

// A named object in a scene: a transform plus components, a tag, a physics layer and an
// activation flag. Created and owned by the scene runtime (GameObject::Create).
class GameObject : public Object {
 public:
  // Creates an object in the active scene (or in the one being built), optionally under a parent.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // Copies `original` with its whole subtree and components; the copy goes under `parent`
  // (with the original's local pose) or at the scene root (with its world pose).
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject* original, const glm::vec3& position,
                                 const glm::quat& rotation, Transform* parent = nullptr);
  // Destroys the object and its subtree at the end of the frame (or after `delay` seconds).
  static void Destroy(GameObject* object, float delay = 0);
  static void Destroy(Component* component);
  // Destroys at once (editor-style commands such as ring generation).
  static void DestroyImmediate(GameObject* object);
  static void DontDestroyOnLoad(GameObject* object);

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  // The physics layer, 0 to 31. Setting it tells the object's components (colliders take
  // their new place in the broadphase before the next query or step).
  int layer() const { return layer_; }
  void SetLayer(int layer);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    static_cast<Component*>(raw)->SetClass(scene_internal::ComponentTypeId<T>(), scene_internal::PhasesOf<T>());
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyRequested_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyRequested_) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class SceneManager;
  friend class Scene;
  friend class Transform;
  GameObject() = default;
  void Attach(std::unique_ptr<Component> c);
  // After re-parenting: moves to the parent's scene and reports activation changes.
  void ParentChanged(bool wasActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyRequested_) out.push_back(t);
    for (Transform* child : transform_->children())
      child->gameObject()->CollectInChildren(out, includeInactive);
  }

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  size_t sceneSlot_ = 0;  // index in the owning scene's object list
};

}  // namespace engine
