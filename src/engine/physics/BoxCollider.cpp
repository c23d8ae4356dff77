#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletBridge.h"

namespace engine {

namespace {
// Bullet rounds box edges by the margin. A small one keeps contacts with spheres exact at
// the edges (blocks are picked up by sphere triggers touching them).
constexpr float kBoxMargin = 0.001f;
constexpr float kMinExtent = 1e-4f;
}  // namespace

void BoxCollider::SetSize(const glm::vec3& size) {
  if (size == size_) return;
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
  const glm::vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(kMinExtent));
  auto shape = std::make_unique<btBoxShape>(physics_internal::ToBt(half));
  shape->setMargin(std::min(kBoxMargin, std::min(half.x, std::min(half.y, half.z)) * 0.1f));
  return shape;
}

}  // namespace engine
