/*
 * Checks the closest-point query between a sphere and a box with rounded edges. One test compares
 * its distance, normal and point with values worked out by hand; the other compares them with
 * Bullet's own solver on 2000 generated pairs. Both describe the box by a core plus a margin
 * around it, so the surface lies one margin outside the core. The distance is signed: positive
 * with a gap, negative when the shapes overlap.
 */
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>
#include <random>

#include "engine/physics/TriggerSphereBoxAlgorithm.h"

using engine::physics_internal::SphereBoxClosest;

namespace {

// Exact answers for a box of half size (1, 0.5, 2) around (0, 1, 0) with edges rounded by 0.1:
// off a face, off an edge, off a corner, and from inside through the nearest face.
TEST(TriggerSphereBoxTest, DistanceNormalAndPointAreTheRoundedBoxs) {
  const btTransform box(btQuaternion::getIdentity(), btVector3(0, 1, 0));
  // The half size less the margin on each axis: 0.5 - 0.1 = 0.4 on y, which puts the core's top at
  // 1.4 and the rounded surface's top at 1.5.
  const btVector3 core(0.9f, 0.4f, 1.9f);
  const float m = 0.1f, r = 0.5f;
  // Each component of a unit vector at 45 degrees. The edge case sits 0.5 out from the core's edge
  // on both x and y, so its distance is 0.707 - 0.1 - 0.5 = 0.107.
  const float s = std::sqrt(0.5f);
  struct Case {
    const char* what;
    btVector3 centre;
    float distance;
    // The point lies on the outer surface even when the centre is inside the core. At y = 1.3 the
    // core's top is 0.1 away, giving -(0.1 + 0.1) - 0.5 = -0.7 and a point at y = 1.5.
    btVector3 normal, point;
  } cases[] = {
      {"above the top face", {0.2f, 2.5f, 0.3f}, 1.5f - 0.5f - r, {0, 1, 0}, {0.2f, 1.5f, 0.3f}},
      {"beside the edge along z", {1.4f, 1.9f, 0}, std::sqrt(0.5f) - m - r, {s, s, 0},
       btVector3(0.9f, 1.4f, 0) + btVector3(s, s, 0) * m},
      {"off a corner", {1.9f, 2.4f, 2.9f}, std::sqrt(3.0f) - m - r, btVector3(1, 1, 1).normalized(),
       btVector3(0.9f, 1.4f, 1.9f) + btVector3(1, 1, 1).normalized() * m},
      {"inside, nearest the top", {0.1f, 1.3f, 0.2f}, -(0.1f + m) - r, {0, 1, 0}, {0.1f, 1.5f, 0.2f}},
      {"inside, nearest the -x side", {-0.8f, 1, 0}, -(0.1f + m) - r, {-1, 0, 0}, {-1, 1, 0}},
  };
  for (const Case& c : cases) {
    const auto got = SphereBoxClosest(c.centre, r, box, core, m);
    EXPECT_NEAR(got.distance, c.distance, 1e-5f) << c.what;
    EXPECT_NEAR((got.normalOnBox - c.normal).length(), 0, 1e-5f) << c.what;
    EXPECT_NEAR((got.pointOnBox - c.point).length(), 0, 1e-5f) << c.what;
  }
}

// Against Bullet's own convex solver on turned boxes and spheres all around them, touching or
// not: the same distance, and where they are apart the same normal.
TEST(TriggerSphereBoxTest, AgreesWithBulletsConvexSolver) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  int apart = 0, overlapping = 0;
  for (int i = 0; i < 2000; ++i) {
    const btVector3 half(0.2f + 0.6f * std::abs(unit(random)), 0.1f + 0.3f * std::abs(unit(random)),
                         0.2f + 0.5f * std::abs(unit(random)));
    btBoxShape boxShape(half);
    // Bullet's box keeps its outer size and shrinks its core when the margin changes, so this has
    // to come before the core is read below.
    boxShape.setMargin(i % 2 ? 0.001f : 0.04f);
    btSphereShape sphereShape(0.2f + 0.5f * std::abs(unit(random)));
    const btQuaternion turn(btVector3(unit(random), unit(random), unit(random)).normalized(), 3.1f * unit(random));
    const btTransform box(turn, btVector3(unit(random), unit(random), unit(random)));
    const btVector3 centre = box.getOrigin() + btVector3(unit(random), unit(random), unit(random)) * 1.5f;
    const auto ours = SphereBoxClosest(centre, sphereShape.getRadius(), box, boxShape.getHalfExtentsWithoutMargin(),
                                       boxShape.getMargin());

    // The sphere is shape A and the box shape B, so Bullet's normal and point on B are the ones on
    // the box.
    btGjkPairDetector gjk(&sphereShape, &boxShape, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = btTransform(btQuaternion::getIdentity(), centre);
    input.m_transformB = box;
    btPointCollector theirs;
    gjk.getClosestPoints(input, theirs, nullptr);
    ASSERT_TRUE(theirs.m_hasResult) << "case " << i;
    // Deep overlaps go through the penetration solver, which is less precise.
    EXPECT_NEAR(ours.distance, theirs.m_distance, ours.distance > 0 ? 1e-4f : 2e-3f) << "case " << i;
    // Gaps from 0 to 1e-3 enter neither tally; for them, as for overlaps, only the distance is
    // compared.
    if (ours.distance > 1e-3f) {
      ++apart;
      EXPECT_NEAR((ours.normalOnBox - theirs.m_normalOnBInWorld).length(), 0, 1e-2f) << "case " << i;
      EXPECT_NEAR((ours.pointOnBox - theirs.m_pointInWorld).length(), 0, 1e-3f) << "case " << i;
    } else if (ours.distance < 0) {
      ++overlapping;
    }
  }
  EXPECT_GT(apart, 200) << "the cases cover spheres apart from the box";
  EXPECT_GT(overlapping, 200) << "and spheres overlapping it";
}

}  // namespace
