/*
 * Builds the Bullet sphere from the radius and the object's scale, and calls ShapeChanged only
 * when the radius really differs.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
  const glm::vec3 s = glm::abs(scale);
  // The floor keeps a zero radius or scale from giving an empty sphere; radius 0.5 at scale (1,
  // -3, 2) gives 1.5.
  const float r = std::max(std::abs(radius_) * std::max(s.x, std::max(s.y, s.z)), 1e-4f);
  return std::make_unique<btSphereShape>(r);
}

}  // namespace engine
