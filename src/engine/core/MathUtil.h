#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Conventions: +y up, +z forward, +x right; angles in degrees where the game sees them.
// A positive turn about +y brings +z toward +x. Euler angles apply z, then x, then y.

// The rotation of the Euler angles (x, y, z) in degrees, applied z, then x, then y.
glm::quat EulerToQuat(const glm::vec3& degrees);
// The Euler angles (each in [0, 360)) of a rotation, inverse of EulerToQuat.
glm::vec3 QuatToEuler(const glm::quat& q);
// The rotation whose forward (+z) points along `forward`, with +y as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Turns `from` toward `to` by at most `maxDegrees` along the shortest arc.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
// Angle in degrees between two rotations.
float Angle(const glm::quat& a, const glm::quat& b);

constexpr glm::vec3 kForward{0, 0, 1};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kRight{1, 0, 0};

}  // namespace engine
