/*
 * Builds a Bullet capsule from a radius, full height and axis under the object's scale; setters
 * call ShapeChanged only when the stored value changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // Clamped before the comparison, so 5 counts as Z and CreateShape can index the scale with it.
  axis = std::clamp(axis, 0, 2);
  if (axis == direction_) return;
  direction_ = axis;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
  const glm::vec3 s = glm::abs(scale);
  const int a = direction_;
  // The larger cross-axis scale widens the radius: radius 0.5, height 2, axis Y, scale (1, 3, 2)
  // give r = 1 and straight = 6 - 2 = 4.
  const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  const float r = std::max(std::abs(radius_) * across, 1e-4f);
  // Bullet's capsule height is the straight part between the two half spheres.
  const float straight = std::max(std::abs(height_) * s[a] - 2 * r, 0.0f);
  if (a == X) return std::make_unique<btCapsuleShapeX>(r, straight);
  if (a == Z) return std::make_unique<btCapsuleShapeZ>(r, straight);
  return std::make_unique<btCapsuleShape>(r, straight);
}

}  // namespace engine
