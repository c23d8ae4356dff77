/*
 * Extracts the six planes of a view volume from its matrix and tests world boxes against them, so
 * that what lies outside can be skipped.
 */
#include "engine/render/RenderView.h"

namespace engine {

Frustum Frustum::FromMatrix(const glm::mat4& m) {
  // Gribb-Hartmann: the planes are sums and differences of the matrix rows.
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  for (auto& p : f.planes) p /= glm::length(glm::vec3(p));
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  const glm::vec3 c = b.center(), e = b.extents();
  for (const auto& p : planes) {
    // The box's reach along the plane normal: extents (1, 2, 3) and normal (0.6, 0, 0.8) give 3. A
    // box outside near a corner may still pass.
    const float r = glm::dot(glm::abs(glm::vec3(p)), e);
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  }
  return true;
}

}  // namespace engine
