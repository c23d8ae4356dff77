#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/SphereBoxSweep.h"

using engine::physics_internal::OrientedBox;
using engine::physics_internal::SphereSweepHit;
using engine::physics_internal::SweepSphereBox;

namespace {

const glm::vec3 kDown{0, -1, 0};

// Sweeps against the exact answers: a ball meets a flat top at radius height, an edge where the
// centre is sqrt(r^2 - d^2) above it, a corner at the distance r, and misses what it starts in.
TEST(SphereBoxSweepTest, MeetsFacesEdgesAndCornersWhereTheGeometrySays) {
  const float r = 0.4f;
  const OrientedBox floor{{0, -0.5f, 0}, {1, 0, 0, 0}, {2, 0.5f, 2}};  // top at y = 0, x and z in [-2, 2]
  const glm::quat yaw45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  const OrientedBox turned{{0, -0.5f, 0}, yaw45, {1, 0.5f, 1}};  // its corners point along x and z
  const float edgeLift = std::sqrt(r * r - 0.3f * 0.3f);
  const float cornerLift = std::sqrt(r * r - 2 * 0.2f * 0.2f);
  struct Case {
    const char* what;
    OrientedBox box;
    glm::vec3 origin, direction;
    float length;
    bool hits;
    float distance;
    glm::vec3 point, normal;
  } cases[] = {
      {"down onto the top", floor, {1, 3, 1}, kDown, 10, true, 3 - r, {1, 0, 1}, {0, 1, 0}},
      {"down past the side onto the edge", floor, {2.3f, 3, 0}, kDown, 10, true, 3 - edgeLift, {2, 0, 0},
       glm::normalize(glm::vec3(0.3f, edgeLift, 0))},
      {"down onto the corner", floor, {2.2f, 3, -2.2f}, kDown, 10, true, 3 - cornerLift, {2, 0, -2},
       glm::normalize(glm::vec3(0.2f, cornerLift, -0.2f))},
      {"sideways into a face", floor, {-5, -0.5f, 0}, {1, 0, 0}, 10, true, 5 - 2 - r, {-2, -0.5f, 0}, {-1, 0, 0}},
      {"down onto a turned box", turned, {1.2f, 2, 0}, kDown, 10, true, 2 - r, {1.2f, 0, 0}, {0, 1, 0}},
      {"down just out of reach of the turned box's corner", turned, {1.84f, 2, 0}, kDown, 10, false, 0, {}, {}},
      {"too short to arrive", floor, {1, 3, 1}, kDown, 2.5f, false, 0, {}, {}},
      {"moving away", floor, {1, 3, 1}, {0, 1, 0}, 10, false, 0, {}, {}},
      {"passing beside, farther than the radius", floor, {2.41f, 3, 0}, kDown, 10, false, 0, {}, {}},
      {"starting inside the reach of the top", floor, {1, 0.3f, 1}, kDown, 10, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SphereSweepHit hit;
    ASSERT_EQ(SweepSphereBox(c.origin, c.direction, c.length, r, c.box, &hit), c.hits);
    if (!c.hits) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.point, c.point), 0, 1e-4f) << "the touching point on the box";
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-3f) << "the surface normal there";
  }
}

}  // namespace
