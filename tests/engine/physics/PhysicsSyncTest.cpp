/*
 * Checks that the physics world follows changes made to objects through code: re-parenting, adding
 * or removing a body, resizing, switching between kinematic and dynamic, disabling a collider and
 * loading another scene. A test builds a small scene, changes it, then reads the outcome from
 * transforms, from raycasts or from the counts in the world's stats. Where a query follows a
 * change with no step between them, the change must already have reached the world by the time of
 * the query. The last test feeds the world colliders of extreme size or position and checks that
 * the rest of the simulation carries on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Physics;
using engine::PhysicsWorld;
using engine::RaycastHit;
using engine::Rigidbody;

namespace {

class PhysicsSyncTest : public ::testing::Test, public enginetest::PhysicsFixture {};

TEST_F(PhysicsSyncTest, ReparentingMovesAColliderBetweenStaticAndBodies) {
  Floor();
  GameObject* body = GameObject::Create("body");
  body->transform()->SetPosition({0, 3, 0});
  auto* rb = body->AddComponent<Rigidbody>();
  body->AddComponent<engine::BoxCollider>();
  // The part starts at the same height as the body but five units to the side, so equal heights
  // after the fall show that the two neither separated nor tilted.
  GameObject* part = GameObject::Create("part");
  part->transform()->SetPosition({5, 3, 0});
  auto* partCollider = part->AddComponent<engine::SphereCollider>();
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr) << "a collider without a body above it is static";

  part->transform()->SetParent(body->transform());
  EXPECT_EQ(partCollider->attachedRigidbody(), rb) << "re-parented under a body, it rides on it";
  Steps(100);
  EXPECT_NEAR(part->transform()->position().y, body->transform()->position().y, 1e-4f)
      << "the part fell with the body, as one";
  EXPECT_LT(body->transform()->position().y, 1.0f) << "the body fell";

  // Its position is read after the detach and compared exactly twenty steps later, so even a tiny
  // drift from a leftover link to the body would fail.
  part->transform()->SetParent(nullptr);
  const glm::vec3 left = part->transform()->position();
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr) << "taken out again, it is static";
  Steps(20);
  EXPECT_EQ(part->transform()->position(), left) << "a static collider stays where it was left";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(left + glm::vec3(0, 5, 0), {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider, partCollider) << "and queries find it there";
}

TEST_F(PhysicsSyncTest, ABodyAddedOrRemovedLaterTakesOrReleasesTheColliders) {
  Floor();
  GameObject* crate = GameObject::Create("crate");
  crate->transform()->SetPosition({0, 2, 0});
  auto* box = crate->AddComponent<engine::BoxCollider>();
  GameObject* lid = GameObject::Create("lid", crate->transform());
  // The crate comes to rest with its centre at 0.5, so its box reaches 0.5 above the centre. The
  // lid, 0.2 thick and centred at 0.6, spans 0.5 to 0.7 and lies flush on it.
  lid->transform()->SetLocalPosition({0, 0.6f, 0});
  auto* lidBox = lid->AddComponent<engine::BoxCollider>();
  lidBox->SetSize({1, 0.2f, 1});
  Steps(5);
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 2) << "without a body the crate is static";

  auto* rb = crate->AddComponent<Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), rb) << "a new body takes the collider of its object";
  EXPECT_EQ(lidBox->attachedRigidbody(), rb) << "and those of its children";
  Steps(100);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f) << "now it falls onto the floor";

  // The attachment is read only after a step has run since Destroy.
  GameObject::Destroy(rb);
  Steps(1);
  EXPECT_EQ(box->attachedRigidbody(), nullptr) << "without the body its colliders are static again";
  crate->transform()->SetPosition({0, 4, 0});
  Steps(20);
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 4) << "and nothing makes it fall";
  RaycastHit hit;
  // With the crate at 4, its own top is at about 4.5 and the lid's at 4.7, so a ray from above
  // must meet the lid first. Meeting the box instead would mean that the child did not follow its
  // parent.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider, lidBox) << "the lid is on top, where the hierarchy puts it";
  EXPECT_EQ(PhysicsWorld::Get().stats().dynamicBodies, 0) << "no body is left in the world";
}

// No step runs anywhere in this test, so each raycast itself has to see the setters called just
// before it.
TEST_F(PhysicsSyncTest, ChangingAShapeOrItsKindTakesEffectBeforeTheNextQuery) {
  GameObject* go = GameObject::Create("capsule");
  auto* capsule = go->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 1, 1e-4f) << "a capsule of height 2 reaches 1 above its centre";
  // The stack collider of a runner: height 2 + 10 blocks, centred half its height below.
  capsule->SetHeight(2 + 10 * 0.3f);
  // The height is now 5 and the centre lies 2.5 below the origin, so the capsule spans y from 0
  // down to -5. The two rays, one from above and one from below, measure both ends.
  capsule->SetCenter({0, -(2 + 10 * 0.3f) / 2, 0});
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 0, 1e-4f) << "resized and re-centred, its top is at the object's origin";
  ASSERT_TRUE(Physics::Raycast({0, -10, 0}, {0, 1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, -5, 1e-4f) << "and its bottom 5 below";
  capsule->SetTrigger(true);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, nullptr, 100, Physics::kAllLayers,
                                engine::QueryTriggerInteraction::Ignore))
      << "turned into a trigger, a query that ignores triggers passes through";
  go->transform()->SetLocalScale({2, 1, 2});
  // At x = 0.8 the ray misses a capsule of radius 0.5 and meets one widened to radius 1. The
  // capsule is still a trigger, so the hit also depends on the query's default of including
  // triggers.
  ASSERT_TRUE(Physics::Raycast({0.8f, 10, 0}, {0, -1, 0}, &hit)) << "scaling the object widens the capsule";
}

TEST_F(PhysicsSyncTest, KinematicAndDynamicSwitchBothWays) {
  Floor();
  GameObject* block = Block({0, 2, 0}, true);
  auto* rb = block->GetComponent<Rigidbody>();
  Steps(10);
  EXPECT_FLOAT_EQ(block->transform()->position().y, 2) << "kinematic: it hangs in the air";
  // Scattering a block: solid, gravity, no longer kinematic, an impulse.
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->AddForce({2, 0, 0}, engine::ForceMode::Impulse);
  Steps(100);
  EXPECT_NEAR(block->transform()->position().y, 0.15f, 0.02f) << "dynamic: it fell to the floor";
  EXPECT_GT(block->transform()->position().x, 0.3f) << "pushed by the impulse";
  // Picking a block up: kinematic, collider off, carried by a runner.
  rb->SetKinematic(true);
  // This is the block's only collider. With it off the body still exists but has no shape, which
  // is why the kinematic count at the end is 0.
  block->GetComponent<engine::Collider>()->SetEnabled(false);
  GameObject* carrier = GameObject::Create("carrier");
  block->transform()->SetParent(carrier->transform());
  block->transform()->SetLocalPosition({0, -0.15f, 0});
  carrier->transform()->SetPosition({3, 5, 3});
  Steps(10);
  // The carrier stands at y = 5 and the block hangs 0.15 below it, hence 4.85.
  EXPECT_NEAR(glm::distance(block->transform()->position(), glm::vec3(3, 4.85f, 3)), 0, 1e-4f)
      << "a kinematic block goes where its parent takes it";
  EXPECT_EQ(PhysicsWorld::Get().stats().kinematicBodies, 0) << "a body without colliders is kept out of the world";
}

// Out of the world a body's moves are not passed on one by one (a carried block follows every
// step of its runner); when it comes in again it stands where its transform is, however it
// was moved meanwhile, and falls from there once dynamic.
TEST_F(PhysicsSyncTest, ABodyMovedWhileOutOfTheWorldComesInWhereItsTransformIs) {
  Floor();
  struct Case {
    const char* what;
    bool byMovePosition;
    bool thenDynamic;
  } cases[] = {
      {"moved by its transform", false, false},
      {"moved by MovePosition", true, false},
      {"moved by its transform, then dynamic", false, true},
  };
  for (const Case& c : cases) {
    GameObject* block = Block({0, 2, 0}, true);
    auto* rb = block->GetComponent<Rigidbody>();
    auto* collider = block->GetComponent<engine::Collider>();
    collider->SetEnabled(false);
    Steps(1);
    const glm::vec3 to(4, 3, -2);
    if (c.byMovePosition) {
      rb->MovePosition(to);
    } else {
      // Two moves with a step between them: the block must come in at the last position, not at
      // one picked up on the way.
      block->transform()->SetPosition({2, 2, 2});
      Steps(1);
      block->transform()->SetPosition(to);
    }
    Steps(2);
    // For the cases that stay kinematic the raycasts follow at once, so enabling the collider has
    // to bring the body in at the right place without the help of a step.
    collider->SetEnabled(true);
    if (c.thenDynamic) {
      rb->SetKinematic(false);
      rb->SetUseGravity(true);
      Steps(100);
      EXPECT_NEAR(glm::distance(block->transform()->position(), glm::vec3(4, 0.15f, -2)), 0, 0.02f)
          << c.what << ": it fell from where it was moved to";
    } else {
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(to + glm::vec3(0, 5, 0), {0, -1, 0}, &hit)) << c.what;
      EXPECT_EQ(hit.collider, collider) << c.what << ": it is where its transform is";
      EXPECT_NEAR(hit.point.y, to.y + 0.15f, 0.02f) << c.what;
      // The ray must still hit something at the old place, the floor, and that something must not
      // be the block.
      ASSERT_TRUE(Physics::Raycast({0, 7, 0}, {0, -1, 0}, &hit)) << c.what;
      EXPECT_NE(hit.collider, collider) << c.what << ": and no longer where it was";
    }
    // Each case ends at the same spot, so a block left behind would get in the way of the next
    // one.
    GameObject::DestroyImmediate(block);
  }
}

// A block taken and laid back again and again (a stack's block, a free block): while out of the
// world its moves are not heard one by one, and once back every move is heard again, through
// each round trip, whether it rides on a carrier or is moved itself.
TEST_F(PhysicsSyncTest, ABlockTakenAndLaidBackAgainFollowsEveryMoveOnceBack) {
  Floor();
  GameObject* block = Block({0, 2, 0}, true);
  auto* collider = block->GetComponent<engine::Collider>();
  GameObject* carrier = GameObject::Create("carrier");
  // An ASSERT inside a lambda leaves only the lambda; the rounds after a failure still run.
  const auto expectAt = [&](const glm::vec3& at, const char* what, int round) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, &hit)) << what << ", round " << round;
    EXPECT_EQ(hit.collider, collider) << what << ", round " << round;
    EXPECT_NEAR(hit.point.y, at.y + 0.15f, 0.02f) << what << ", round " << round;
  };
  for (int round = 0; round < 3; ++round) {
    // The rounds use x = 3, 6 and 9, so a position left over from an earlier round cannot pass for
    // the current one.
    const float x = 3.0f * static_cast<float>(round + 1);
    collider->SetEnabled(false);  // taken: on the carrier, out of the world
    block->transform()->SetParent(carrier->transform());
    block->transform()->SetLocalPosition({0, -0.15f, 0});
    for (int step = 0; step < 4; ++step) {
      // The carrier climbs through y = 1, 1.5, 2 and 2.5. The block rides 0.15 below it and so
      // ends at 2.35, the height expected after it is laid back.
      carrier->transform()->SetPosition({x, 1 + 0.5f * static_cast<float>(step), 0});
      Steps(1);
    }
    block->transform()->SetParent(nullptr);  // laid back where the carrier left it
    collider->SetEnabled(true);
    expectAt({x, 2.35f, 0}, "laid back where the carrier took it", round);
    // One move is checked straight after the return and another after a step, since either could
    // be lost separately.
    block->transform()->SetPosition({x, 1, 4});
    expectAt({x, 1, 4}, "moved once back", round);
    Steps(1);
    block->transform()->SetPosition({x, 1.5f, -4});
    expectAt({x, 1.5f, -4}, "and moved again after a step", round);
  }
}

TEST_F(PhysicsSyncTest, UnloadingALargeSceneEmptiesTheWorld) {
  engine::SceneManager::Get().Register("blocks", [](engine::Scene&) {
    Floor();
    // Lays a grid of 60 by 50 kinematic blocks 0.4 apart, covering x from 0 to 23.6 and z from 0
    // to 19.6. The twenty blocks of the next line are dynamic and kept clear of it at z = -3.
    for (int i = 0; i < 3000; ++i) Block({(i % 60) * 0.4f, 0.15f, (i / 60) * 0.4f}, true);
    for (int i = 0; i < 20; ++i) Block({i * 0.5f, 2, -3});
  });
  engine::SceneManager::Get().Register("empty", [](engine::Scene&) {});
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("blocks"));
  Steps(2);
  const auto loaded = PhysicsWorld::Get().stats();
  EXPECT_EQ(loaded.kinematicBodies, 3000) << "every block of the scene is in the world";
  EXPECT_EQ(loaded.dynamicBodies, 20);
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("empty"));
  Steps(1);
  const auto emptied = PhysicsWorld::Get().stats();
  // The sum includes static colliders, so bodies and bodiless colliders must both be gone.
  EXPECT_EQ(emptied.kinematicBodies + emptied.dynamicBodies + emptied.staticColliders, 0)
      << "the next scene starts with an empty world";
  // The ray goes down inside the area the old grid covered.
  EXPECT_FALSE(Physics::Raycast({1, 5, 1}, {0, -1, 0})) << "and nothing of the old scene is hit";
}

}  // namespace

namespace {

class PhysicsGuardTest : public ::testing::Test, public enginetest::PhysicsFixture {};

TEST_F(PhysicsGuardTest, CollidersBulletCannotHoldAreLeftOutAndTheWorldGoesOn) {
  Floor();
  Steps(1);
  // The baseline is taken after a step with the floor in place. The ball added later has a body,
  // so it does not change this count.
  const int before = PhysicsWorld::Get().stats().staticColliders;
  struct Case {
    glm::vec3 size;
    glm::vec3 position;
    const char* what;
  } cases[] = {
      {{1e9f, 2, 0.3f}, {0, 1, 0}, "a wall a billion units long"},
      {{9e18f, 9e18f, 9e18f}, {0, 1, 0}, "a box of 9e18"},
      {{1, 1, 1}, {std::numeric_limits<float>::infinity(), 1, 0}, "a box at infinity"},
      {{1, 1, 1}, {0, 5e6f, 0}, "a box five million units away"},
  };
  // Two cases are extreme in size and two in position. The objects have no body and are never
  // destroyed here, so they stay in the scene through all the steps that follow.
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("huge");
    o->transform()->SetPosition(c.position);
    o->AddComponent<engine::BoxCollider>()->SetSize(c.size);
  }
  GameObject* ball = GameObject::Create("ball");
  ball->transform()->SetPosition({0, 3, 0});
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  ball->AddComponent<Rigidbody>();
  Steps(100);
  // The ball's height confirms the count: the long wall would reach up to y = 2 right under it, so
  // had the world held that wall, the ball would have stopped at about 2.5 instead of 0.5.
  EXPECT_EQ(PhysicsWorld::Get().stats().staticColliders, before) << "none of the oversized colliders joined the world";
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f) << "a ball still falls onto the floor and rests on it";
}

}  // namespace
