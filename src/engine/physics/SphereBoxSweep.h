#pragma once
// Internal to the physics module: where a sphere moving along a straight line first touches a
// box, worked out exactly (the swept sphere's centre meets the box grown by the radius: three
// grown slabs, twelve edge cylinders and eight corner balls). Sphere casts use it for box
// colliders instead of Bullet's iterative convex cast, which is many times slower.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics_internal {

struct OrientedBox {
  glm::vec3 center{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 halfExtents{0.5f};
};

struct SphereSweepHit {
  float distance = 0;   // how far the centre travelled until the touch
  glm::vec3 point{0};   // the touching point on the box
  glm::vec3 normal{0};  // the box's surface normal there
};

// The sphere of `radius` starts at `origin` and moves `length` along the unit `direction`.
// False when it never touches the box on the way, or when it overlaps the box where it starts
// (as the casts do, a collider the cast begins inside is not hit).
bool SweepSphereBox(const glm::vec3& origin, const glm::vec3& direction, float length, float radius,
                    const OrientedBox& box, SphereSweepHit* hit);

}  // namespace engine::physics_internal
