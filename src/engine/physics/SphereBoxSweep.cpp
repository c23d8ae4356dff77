#include "engine/physics/SphereBoxSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_internal {
namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();

// Entry of a ray starting outside an axis-aligned box of half size `e` (kNever when missed).
float EnterBox(const glm::vec3& p, const glm::vec3& v, const glm::vec3& e) {
  float enter = -kNever, leave = kNever;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(v[i]) < 1e-12f) {
      if (std::abs(p[i]) > e[i]) return kNever;
      continue;
    }
    float t0 = (-e[i] - p[i]) / v[i];
    float t1 = (e[i] - p[i]) / v[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave || leave < 0) return kNever;
  return std::max(enter, 0.0f);
}

// First root of |w + u t|^2 = r^2 for a start outside the circle or ball (kNever when missed).
float EnterRound(float a, float b, float c) {
  if (a < 1e-12f) return kNever;
  const float disc = b * b - a * c;
  if (disc < 0) return kNever;
  const float t = (-b - std::sqrt(disc)) / a;
  return t >= 0 ? t : kNever;
}

// The grown box is the union of three slabs (the box grown along one axis), a cylinder along
// each edge and a ball at each corner; a start outside all of them meets the union where it
// meets the first of them.
float EnterGrownBox(const glm::vec3& p, const glm::vec3& v, const glm::vec3& h, float r) {
  float best = kNever;
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 e = h;
    e[axis] += r;
    best = std::min(best, EnterBox(p, v, e));
  }
  for (int axis = 0; axis < 3; ++axis) {
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    for (float sb : {-1.0f, 1.0f})
      for (float sc : {-1.0f, 1.0f}) {
        const glm::vec2 w(p[b] - sb * h[b], p[c] - sc * h[c]);
        const glm::vec2 u(v[b], v[c]);
        const float t = EnterRound(glm::dot(u, u), glm::dot(w, u), glm::dot(w, w) - r * r);
        if (t < best && std::abs(p[axis] + v[axis] * t) <= h[axis]) best = t;
      }
  }
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const glm::vec3 w = p - glm::vec3(sx, sy, sz) * h;
        best = std::min(best, EnterRound(1, glm::dot(w, v), glm::dot(w, w) - r * r));
      }
  return best;
}

}  // namespace

bool SweepSphereBox(const glm::vec3& origin, const glm::vec3& direction, float length, float radius,
                    const OrientedBox& box, SphereSweepHit* hit) {
  const glm::quat inverse = glm::inverse(box.rotation);
  const glm::vec3 p = inverse * (origin - box.center);
  const glm::vec3 v = inverse * direction;
  const glm::vec3& h = box.halfExtents;
  const glm::vec3 offset = p - glm::clamp(p, -h, h);
  if (glm::dot(offset, offset) < radius * radius) return false;  // overlapping where it starts
  const float t = EnterGrownBox(p, v, h, radius);
  if (!(t <= length)) return false;
  if (hit) {
    const glm::vec3 centre = p + v * t;
    const glm::vec3 touch = glm::clamp(centre, -h, h);
    const glm::vec3 out = centre - touch;
    const float away = glm::length(out);
    const glm::vec3 normal = away > 1e-6f ? out / away : -v;
    hit->distance = t;
    hit->point = box.center + box.rotation * touch;
    hit->normal = box.rotation * normal;
  }
  return true;
}

}  // namespace engine::physics_internal
