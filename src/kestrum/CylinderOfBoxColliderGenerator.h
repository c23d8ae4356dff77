#pragma once
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace Kestrum {

// An authoring command that replaces the object's children with a ring of box colliders
// around its vertical axis, each box facing outward.
class CylinderOfBoxColliderGenerator : public engine::Cloneable<CylinderOfBoxColliderGenerator> {
 public:
  int vertexCount = 3;      // boxes in the ring
  glm::vec3 size{1};        // of each box, in the box's own space
  glm::vec3 center{0};      // of each box, in the box's own space
  float radius = 1;         // from the axis to each box's origin

  // Destroys every child at once (last first), then makes `vertexCount` children named "c".
  // With a count of 0 or less it only removes the children.
  void Generate();
};

}  // namespace Kestrum
