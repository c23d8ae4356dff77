/*
 * Checks how bodies move under forces, gravity, constraints, bounces and kinematic moves, and that
 * queries agree with where they end up. Each test builds its objects, sets up the bodies and
 * advances the world in steps of 0.02 seconds, so 50 steps make one second. Simulated outcomes are
 * mostly compared with tolerances or ranges, while values that must not change are often compared
 * exactly. Some checks read state before the first step, to separate what takes effect at once
 * from what waits for the simulation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsTestSupport.h"

using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;

namespace {

class RigidbodyTest : public ::testing::Test, public enginetest::PhysicsFixture {};

// The squared speed is enough for comparing with a threshold: the limit of 0.05 used below is a
// speed of about 0.22.
float Speed2(const Rigidbody* rb) {
  const glm::vec3 v = rb->velocity();
  return glm::dot(v, v);
}

TEST_F(RigidbodyTest, ScatteredBlockFallsTumblesAndSettles) {
  Floor();
  GameObject* block = Block({0, 1.5f, 0});
  auto* rb = block->GetComponent<Rigidbody>();
  // The scatter impulse of a stack block, 6 along a flat random direction, landing a little
  // above the centre as when a block is knocked off a stack.
  const glm::vec3 impulse = 6.0f * glm::normalize(glm::vec3(0.7f - 0.5f, 0, 0.2f - 0.5f + 0.01f));
  // The push acts 0.1 above the centre, so it gives spin as well as speed; through the centre it
  // would give no spin of its own. The speed is read before any step, so neither gravity nor
  // friction has changed it yet.
  rb->AddForceAtPosition(impulse, block->transform()->position() + glm::vec3(0, 0.1f, 0), ForceMode::Impulse);
  EXPECT_NEAR(std::sqrt(Speed2(rb)), 6.0f, 1e-3f) << "an impulse of 6 on a body of mass 1 gives it a speed of 6";

  const glm::quat start = block->transform()->rotation();
  float maxTurn = 0;
  int settledAt = -1;
  for (int step = 1; step <= 250 && settledAt < 0; ++step) {
    Steps(1);
    // The largest angle from the start is kept because a block that rolls right round can end near
    // its first orientation.
    maxTurn = std::max(maxTurn, engine::Angle(start, block->transform()->rotation()));
    // Slow moments in the first half second do not count as rest. The value stays -1 if the block
    // never slows down within the 250 steps, which the assertion below catches.
    if (step * kStep > 0.5f && Speed2(rb) < 0.05f) settledAt = step;
  }
  ASSERT_GT(settledAt, 0) << "the block comes to rest (speed squared below 0.05) within 5 seconds";
  EXPECT_LT(settledAt * kStep, 4.0f) << "it settles within a few seconds";
  EXPECT_GT(maxTurn, 30.0f) << "the block tumbles on its way, it does not just slide";
  const glm::vec3 p = block->transform()->position();
  EXPECT_NEAR(p.y, 0.15f, 0.02f) << "it rests on a face, its centre half a block above the floor";
  EXPECT_GT(glm::length(glm::vec2(p.x, p.z)), 0.5f) << "the impulse carried it away from where it fell";
  Steps(150);
  EXPECT_TRUE(rb->IsSleeping()) << "a resting block falls asleep";
  EXPECT_NEAR(block->transform()->position().y, 0.15f, 0.02f) << "and stays on the floor";
}

TEST_F(RigidbodyTest, AScatteredStackSettlesWithinAFewSeconds) {
  Floor();
  std::vector<Rigidbody*> blocks;
  const float draws[][2] = {{0.1f, 0.9f}, {0.8f, 0.3f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.6f}, {0.3f, 0.2f}};
  for (int k = 0; k < 6; ++k) {
    auto* rb = Block({0, 0.15f + 0.3f * k, 0})->GetComponent<Rigidbody>();
    // The pairs act as draws from 0 to 1, shifted to be centred on zero. The extra 0.01 keeps the
    // vector from being zero: the draw (0.5, 0.5) gives (0, 0, 0.01), which normalizes to (0, 0,
    // 1), where a zero vector has no direction to normalize.
    rb->AddForce(6.0f * glm::normalize(glm::vec3(draws[k][0] - 0.5f, 0, draws[k][1] - 0.5f + 0.01f)), ForceMode::Impulse);
    blocks.push_back(rb);
  }
  int step = 0;
  auto allSettled = [&] {
    for (Rigidbody* rb : blocks)
      if (Speed2(rb) >= 0.05f) return false;
    return true;
  };
  // Runs for at least half a second, then until all blocks are slow in the same step. If they
  // never are, the loop stops at 250 steps, or 5 seconds, and the limit of 4 below fails.
  while (step < 250 && (step * kStep <= 0.5f || !allSettled())) {
    Steps(1);
    ++step;
  }
  EXPECT_LT(step * kStep, 4.0f) << "six blocks knocked off a stack at once all come to rest within a few seconds";
  for (Rigidbody* rb : blocks)
    EXPECT_LT(rb->position().y, 0.5f) << "every block ends up on the floor, none floats";
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByMass) {
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // speed after one push of 6 (before any step for the instant modes)
  } cases[] = {
      {ForceMode::Impulse, 1, 6},
      {ForceMode::Impulse, 2, 3},
      {ForceMode::VelocityChange, 2, 6},
      {ForceMode::Force, 2, 3 * kStep},        // 6 N on 2 kg for one step
      {ForceMode::Acceleration, 2, 6 * kStep},  // 6 m/s² for one step
  };
  for (const Case& c : cases) {
    GameObject* go = Block({0, 5, 0});
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(c.mass);
    rb->AddForce({6, 0, 0}, c.mode);
    // The instant modes must show in the velocity right after the call, so they get no step. The
    // other two act over time: 6 / 2 * 0.02 = 0.06 for Force, and 6 * 0.02 = 0.12 for
    // Acceleration, whatever the mass.
    if (c.mode == ForceMode::Force || c.mode == ForceMode::Acceleration) Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode) << ", mass " << c.mass;
    // The next case puts its block in the same place, so this one has to be gone at once.
    GameObject::DestroyImmediate(go);
  }
}

TEST_F(RigidbodyTest, GravityKinematicAndFrozenAxes) {
  GameObject* falling = Block({0, 10, 0});
  GameObject* floating = Block({2, 10, 0});
  floating->GetComponent<Rigidbody>()->SetUseGravity(false);
  GameObject* kinematic = Block({4, 10, 0}, true);
  kinematic->GetComponent<Rigidbody>()->SetUseGravity(true);  // kinematic bodies do not fall anyway
  GameObject* frozen = Block({6, 10, 0});
  frozen->GetComponent<Rigidbody>()->SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
  Steps(50);
  // The formula gives 5.095. Stepwise integration that updates the velocity first falls 9.81 *
  // 0.02 * 0.02 * 1275, about 5.0, instead of 4.905, and the tolerance covers that difference.
  EXPECT_NEAR(falling->transform()->position().y, 10 - 0.5f * 9.81f * 1.0f, 0.15f) << "one second of free fall";
  EXPECT_FLOAT_EQ(floating->transform()->position().y, 10) << "without gravity a body stays";
  EXPECT_FLOAT_EQ(kinematic->transform()->position().y, 10) << "a kinematic body is not moved by gravity";
  EXPECT_FLOAT_EQ(frozen->transform()->position().y, 10) << "a frozen axis does not move";

  auto* rb = frozen->GetComponent<Rigidbody>();
  // Sets the spin directly rather than through a contact, so the constraint has to hold against an
  // explicit velocity too.
  rb->SetAngularVelocity({3, 3, 3});
  Steps(5);
  EXPECT_LT(engine::Angle(glm::quat(1, 0, 0, 0), frozen->transform()->rotation()), 1e-3f)
      << "a body with frozen rotation does not turn";
}

TEST_F(RigidbodyTest, BouncinessCombinesByTheStrongerMode) {
  struct Case {
    float bounciness;
    engine::PhysicMaterialCombine combine;
    // A minimum of -1 lifts the lower bound: the peak starts at 0 and the comparison is strict, so
    // a minimum of 0 would fail a ball that does not bounce.
    float minPeak, maxPeak;  // height reached after the first bounce, dropped from 2
  } cases[] = {
      {0, engine::PhysicMaterialCombine::Average, -1, 0.05f},   // no bounce
      {1, engine::PhysicMaterialCombine::Average, 0.3f, 0.7f},  // (1 + 0) / 2: half the speed, a quarter of the height
      {1, engine::PhysicMaterialCombine::Maximum, 1.6f, 2.2f},  // max(1, 0): elastic
  };
  for (const Case& c : cases) {
    // The fixture resets only between tests, so each case clears the scene and the world itself;
    // otherwise earlier balls and floors would still be there.
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    Floor();
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition({0, 2, 0});
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.25f);
    engine::PhysicMaterial m;
    m.bounciness = c.bounciness;
    m.bounceCombine = c.combine;
    sphere->SetMaterial(m);
    ball->AddComponent<Rigidbody>();
    // The highest point of the first rebound: the top within a second after touching down.
    int touchedAt = -1;
    float peak = 0;
    for (int i = 0; i < 200 && (touchedAt < 0 || i < touchedAt + 50); ++i) {
      Steps(1);
      // Height is measured from the ball's lowest point, which starts at 1.75. Half the rebound
      // speed therefore means a peak near 1.75 / 4 = 0.44, and an elastic bounce one near 1.75.
      const float y = ball->transform()->position().y - 0.25f;
      if (touchedAt < 0 && y < 0.02f) touchedAt = i;
      if (touchedAt >= 0) peak = std::max(peak, y);
    }
    ASSERT_GE(touchedAt, 0) << "the ball reached the floor";
    EXPECT_GT(peak, c.minPeak) << "bounciness " << c.bounciness << " combined by " << static_cast<int>(c.combine);
    EXPECT_LT(peak, c.maxPeak) << "bounciness " << c.bounciness << " combined by " << static_cast<int>(c.combine);
  }
}

TEST_F(RigidbodyTest, WithoutCollisionDetectionABodyPassesThroughButStaysQueryable) {
  Floor();
  GameObject* ghost = Block({0, 1, 0});
  ghost->GetComponent<Rigidbody>()->SetDetectCollisions(false);
  auto* zone = GameObject::Create("zone")->AddComponent<engine::BoxCollider>();
  zone->SetSize({4, 0.5f, 4});
  zone->SetTrigger(true);
  std::vector<std::string> log;
  auto* listener = ghost->AddComponent<enginetest::TriggerLog>();
  listener->out = &log;
  engine::RaycastHit hit;
  // No step has run yet, so the query must already see the new objects. The ray meets the ghost's
  // top at 1.15 before the zone's at 0.25 and the floor's at 0.
  ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider->gameObject(), ghost) << "queries still see a body that detects no collisions";
  Steps(50);
  EXPECT_LT(ghost->transform()->position().y, -2) << "it falls through the floor";
  EXPECT_TRUE(log.empty()) << "and through the trigger without a word";

  engine::Physics::SetGravity({0, 0, 0});
  // Turning gravity off does not stop a body that is already falling, so its velocity is cleared
  // too.
  ghost->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  const float y = ghost->transform()->position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(ghost->transform()->position().y, y) << "with the world's gravity off it floats";
}

TEST_F(RigidbodyTest, MoveRotationAndMovePositionApplyInTheNextStep) {
  GameObject* go = Block({0, 1, 0}, true);
  auto* rb = go->GetComponent<Rigidbody>();
  const glm::quat turned = engine::EulerToQuat({0, 90, 0});
  rb->MoveRotation(turned);
  rb->MovePosition({1, 1, 0});
  // Both moves are pending at this point, and one step has to apply the two together.
  EXPECT_EQ(go->transform()->position(), glm::vec3(0, 1, 0)) << "the move waits for the physics step";
  Steps(1);
  EXPECT_NEAR(glm::distance(go->transform()->position(), glm::vec3(1, 1, 0)), 0, 1e-5f)
      << "after the step the body is where it was moved";
  EXPECT_LT(engine::Angle(turned, go->transform()->rotation()), 0.01f) << "and turned as asked";
}

TEST_F(RigidbodyTest, KinematicMovesPushDynamicBodies) {
  Floor();
  GameObject* pusher = GameObject::Create("pusher");
  pusher->transform()->SetPosition({-1, 0.5f, 0});
  pusher->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1, 2});
  auto* rb = pusher->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  GameObject* block = Block({0, 0.15f, 0});
  Steps(10);
  // Each target builds on the position reached in the last step. The pusher's front face starts at
  // -0.75 and the block's near face at -0.15, so contact comes after about 15 steps; the pusher's
  // centre ends at 1.
  for (int i = 0; i < 50; ++i) {
    rb->MovePosition(rb->position() + glm::vec3(0.04f, 0, 0));  // 2 units per second
    Steps(1);
  }
  EXPECT_GT(block->transform()->position().x, 0.5f) << "the moving kinematic body shoved the block ahead";
  // The pusher is 0.25 deep from centre to face, and 0.05 is allowed for slack.
  EXPECT_GT(block->transform()->position().x, rb->position().x + 0.25f - 0.05f)
      << "the block stays in front of the pusher, not inside it";
}

TEST_F(RigidbodyTest, CollidersOfChildrenMoveWithTheBody) {
  Floor();
  GameObject* body = GameObject::Create("body");
  body->transform()->SetPosition({0, 2, 0});
  body->AddComponent<Rigidbody>();
  body->AddComponent<engine::BoxCollider>()->SetSize({1, 0.2f, 1});
  GameObject* leg = GameObject::Create("leg", body->transform());
  leg->transform()->SetLocalPosition({0, -0.6f, 0});
  leg->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
  // The link to the body is already in place before any step.
  EXPECT_EQ(leg->GetComponent<engine::Collider>()->attachedRigidbody(), body->GetComponent<Rigidbody>())
      << "a child's collider rides on the parent's body";
  Steps(150);
  // Resting on the leg: the leg's sphere touches the floor, the board hangs above it.
  EXPECT_NEAR(leg->transform()->position().y, 0.25f, 0.05f) << "the compound body rests on its child's sphere";
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider, body->GetComponent<engine::Collider>()) << "a ray from above meets the board first";
  // At rest the leg's centre is at 0.25 and the board's underside at 0.75, so a level ray at leg
  // height passes below the board and above the floor.
  ASSERT_TRUE(engine::Physics::Raycast({0, leg->transform()->position().y, -3}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider, leg->GetComponent<engine::Collider>()) << "a ray at leg height meets the leg's sphere";
  ASSERT_TRUE(engine::Physics::SphereCast({0, leg->transform()->position().y, -3}, 0.1f, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider, leg->GetComponent<engine::Collider>()) << "so does a sphere cast";
  // The probe's centre is 0.3 from the leg's, within 0.25 + 0.1 = 0.35. It spans heights 0.15 to
  // 0.35, clear of both floor and board, so exactly one hit is right.
  const auto near = engine::Physics::OverlapSphere(leg->transform()->position() + glm::vec3(0, 0, -0.3f), 0.1f);
  ASSERT_EQ(near.size(), 1u) << "a small sphere by the leg overlaps one collider";
  EXPECT_EQ(near[0], leg->GetComponent<engine::Collider>()) << "the leg, not the board of the same body";
}

TEST_F(RigidbodyTest, CopiesOfABlockTemplateSimulateOnTheirOwn) {
  Floor();
  GameObject* prefab = Block({0, 50, 0});
  prefab->SetActive(false);  // a template
  std::vector<GameObject*> copies;
  for (int i = 0; i < 3; ++i)
    copies.push_back(GameObject::Instantiate(prefab, glm::vec3(i * 1.0f, 1 + i, 0), glm::quat(1, 0, 0, 0)));
  // Copies of an inactive template have to be activated to take part. They stand 1 apart along x,
  // so the 0.3 blocks do not land on each other.
  for (GameObject* c : copies) c->SetActive(true);
  copies[1]->GetComponent<Rigidbody>()->AddForce({0, 0, 3}, ForceMode::VelocityChange);
  Steps(150);
  EXPECT_EQ(prefab->transform()->position(), glm::vec3(0, 50, 0)) << "the inactive template stays out of physics";
  for (GameObject* c : copies)
    EXPECT_NEAR(c->transform()->position().y, 0.15f, 0.02f) << "each copy fell and rests on the floor";
  EXPECT_GT(copies[1]->transform()->position().z, 0.5f) << "only the pushed copy slid along z";
  EXPECT_NEAR(copies[0]->transform()->position().z, 0, 0.01f) << "the others did not move along z";
  // The floor has no body and does not count.
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().dynamicBodies, 3) << "three bodies in the world, the template none";
}

}  // namespace
