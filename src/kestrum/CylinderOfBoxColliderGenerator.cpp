/*
 * Rebuilds the ring from scratch on each call: the old children are removed, then new boxes are
 * spread at equal angles in the local XZ plane.
 */
#include "kestrum/CylinderOfBoxColliderGenerator.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"

namespace Kestrum {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void CylinderOfBoxColliderGenerator::Generate() {
  engine::Transform* self = transform();
  // Goes backwards because immediate destruction shrinks the child list; the indexes still to be
  // visited stay valid.
  for (int i = self->childCount() - 1; i >= 0; --i) engine::GameObject::DestroyImmediate(self->GetChild(i)->gameObject());
  for (int i = 0; i < vertexCount; ++i) {
    // The share i / vertexCount of a full turn, in radians: with 4 boxes, i = 1 gives pi/2, which
    // puts the box at (radius, 0, 0) turned by 90 degrees.
    const float angle = static_cast<float>(i) / static_cast<float>(vertexCount) * kPi * 2;
    engine::GameObject* box = engine::GameObject::Create("c", self);
    box->transform()->SetLocalPosition(glm::vec3(std::sin(angle), 0, std::cos(angle)) * radius);
    // World space on purpose: each box faces outward when the ring's object is not turned.
    box->transform()->SetRotation(engine::EulerToQuat({0, angle * kRadToDeg, 0}));
    auto* collider = box->AddComponent<engine::BoxCollider>();
    collider->SetSize(size);
    collider->SetCenter(center);
  }
}

}  // namespace Kestrum
