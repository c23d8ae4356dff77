/*
 * Converts between Euler angles, quaternions and look directions, and measures and limits turns.
 * QuatToEuler reads the angles back out of the matrix that EulerToQuat's order produces, and
 * RotateTowards derives its slerp fraction from Angle.
 */
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder such as -1e-6 rounds to exactly 360 in the addition above; this
  // folds it to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  // Decompose M = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; element (row 1, col 2) = -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: put the whole turn on y
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
  if (glm::dot(forwardIn, forwardIn) < 1e-12f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = glm::normalize(forwardIn);
  glm::vec3 r = glm::cross(upIn, f);
  // `up` is parallel to forward or zero, so another axis has to supply the right vector.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::abs(f.y) < 0.99f ? kUp : kForward, f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from pushing
  // acos out of its domain.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 1e-4f || angle <= maxDegrees) return glm::normalize(to);
  // With 90 degrees to go and a limit of 30, the fraction is 1/3. A negative limit gives 0 and
  // stays at `from`.
  return glm::normalize(glm::slerp(from, to, std::max(0.0f, maxDegrees) / angle));
}

}  // namespace engine
