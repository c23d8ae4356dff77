#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; the radius is scaled by the largest axis of the object's scale.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
