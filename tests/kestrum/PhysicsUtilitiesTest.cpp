/*
 * Tests two small physics components on a simulated scene: a generator that surrounds an object
 * with box colliders, and an animation that keeps a rigidbody turning. The generator tests compare
 * child transforms with positions worked out by hand and then cast a ray, so that the boxes are
 * also seen by the physics queries. The animation test advances fixed steps of 0.02 seconds and
 * compares rotations, for the original body and for an instantiated copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsTestSupport.h"
#include "kestrum/CylinderOfBoxColliderGenerator.h"
#include "kestrum/RigidbodyRotateAnimation.h"

using engine::GameObject;

namespace {

// Joins the test framework's base with the physics fixture, from which the tests take Block and
// Steps.
class KestrumPhysicsUtilitiesTest : public ::testing::Test, public enginetest::PhysicsFixture {};

TEST_F(KestrumPhysicsUtilitiesTest, GenerateBuildsARingOfOutwardFacingBoxes) {
  // The two children made by hand stand for leftovers of an earlier ring. Generate has to clear
  // them too, although it did not make them.
  GameObject* ring = GameObject::Create("ring");
  GameObject::Create("old", ring->transform());
  GameObject::Create("older", ring->transform());
  auto* gen = ring->AddComponent<Kestrum::CylinderOfBoxColliderGenerator>();
  gen->vertexCount = 4;
  gen->radius = 2;
  gen->size = {1, 2, 0.5f};
  gen->center = {0, 1, 0};
  gen->Generate();
  gen->Generate();  // again: the ring replaces itself
  ASSERT_EQ(ring->transform()->childCount(), 4) << "running it twice leaves four children, not eight";
  // Child i sits at angle 90 * i, at radius * (sin, 0, cos). For i = 1 that is (2, 0, 0), so the
  // ring starts on +z and goes on towards +x.
  const glm::vec3 expected[] = {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    engine::Transform* c = ring->transform()->GetChild(i);
    EXPECT_EQ(c->gameObject()->name, "c") << "child " << i;
    EXPECT_LT(glm::distance(c->localPosition(), expected[i]), 1e-5f) << "child " << i << " on the ring";
    EXPECT_LT(engine::Angle(c->rotation(), engine::EulerToQuat({0, 90.0f * i, 0})), 1e-3f)
        << "child " << i << " turned " << 90 * i << " degrees about the vertical axis";
    auto* box = c->gameObject()->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << "child " << i << " carries a box collider";
    EXPECT_EQ(box->size(), glm::vec3(1, 2, 0.5f));
    EXPECT_EQ(box->center(), glm::vec3(0, 1, 0));
  }
  // The boxes are real colliders: a ray from the axis outward meets the one facing it, at the
  // inner face of its 0.5 depth (its local z is the ring's radial direction).
  engine::RaycastHit hit;
  // The ray runs at height 1 because center lifts each box by 1: with a height of 2 the boxes span
  // y from 0 to 2, and the ray meets the middle of the face.
  ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {1, 0, 0}, &hit));
  EXPECT_EQ(hit.collider->transform(), ring->transform()->GetChild(1));
  EXPECT_NEAR(hit.point.x, 2 - 0.25f, 1e-4f);

  gen->vertexCount = 0;
  gen->Generate();
  EXPECT_EQ(ring->transform()->childCount(), 0) << "with no vertices it only removes the children";
}

TEST_F(KestrumPhysicsUtilitiesTest, GeneratedRotationIsInWorldSpace) {
  GameObject* ring = GameObject::Create("ring");
  // The 45 degree turn is what tells the two spaces apart. If Generate set a local rotation, child
  // 1 would end up at 225 degrees in the world instead of 180.
  ring->transform()->SetRotation(engine::EulerToQuat({0, 45, 0}));
  auto* gen = ring->AddComponent<Kestrum::CylinderOfBoxColliderGenerator>();
  gen->vertexCount = 2;
  gen->Generate();
  EXPECT_LT(engine::Angle(ring->transform()->GetChild(1)->rotation(), engine::EulerToQuat({0, 180, 0})), 1e-3f)
      << "under a turned parent, the box's world rotation is still Euler (0, 180, 0)";
  // The radius is not set in this test, so the expected distance of 1 rests on the component's
  // default.
  EXPECT_LT(glm::distance(ring->transform()->GetChild(1)->localPosition(), glm::vec3(0, 0, -1)), 1e-5f)
      << "while its position is local to the ring";
}

TEST_F(KestrumPhysicsUtilitiesTest, RigidbodyRotateAnimationTurnsTheBodyAboutItsOwnAxesInEachStep) {
  GameObject* spinner = Block({0, 1, 0}, true, 0);
  const glm::quat tilted = engine::EulerToQuat({90, 0, 0});
  spinner->transform()->SetRotation(tilted);
  auto* anim = spinner->AddComponent<Client::RigidbodyRotateAnimation>();
  anim->speed = {0, 90, 0};
  anim->rb = spinner->GetComponent<engine::Rigidbody>();
  // 50 steps of 0.02 seconds at 90 degrees per second make a quarter turn.
  Steps(50);  // one second
  // Multiplying on the right applies the turn in the body's own frame. With the factors swapped,
  // the expected value would be a turn about the world's y axis, which differs because the body is
  // tilted.
  EXPECT_LT(engine::Angle(spinner->transform()->rotation(), tilted * engine::EulerToQuat({0, 90, 0})), 0.05f)
      << "after one second the body turned 90 degrees about its own (tilted) y axis";

  // A copy turns its own body.
  GameObject* copy = GameObject::Instantiate(spinner, glm::vec3(3, 1, 0), tilted);
  // Instantiate has to redirect the reference to the copied body. Otherwise the copy's animation
  // would drive the original's body and the copy would not turn.
  EXPECT_EQ(copy->GetComponent<Client::RigidbodyRotateAnimation>()->rb.get(), copy->GetComponent<engine::Rigidbody>())
      << "the copy's animation points at the copy's body";
  // Taken after the copy is made and just before the step, so that the difference below is one
  // step alone: 90 * 0.02 = 1.8 degrees.
  const glm::quat before = spinner->transform()->rotation();
  Steps(1);
  EXPECT_LT(engine::Angle(copy->transform()->rotation(), tilted * engine::EulerToQuat({0, 90 * 0.02f, 0})), 0.01f)
      << "one step of the copy's spin";
  EXPECT_NEAR(engine::Angle(before, spinner->transform()->rotation()), 90 * 0.02f, 0.01f)
      << "and the original went on with its own";
}

}  // namespace
