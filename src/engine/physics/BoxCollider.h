#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An oriented box, `size` in the object's own space (scaled by the object's scale).
class BoxCollider : public Cloneable<BoxCollider, Collider> {
 public:
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

 private:
  glm::vec3 size_{1};
};

}  // namespace engine
