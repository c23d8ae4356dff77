/*
 * Checks the physics queries (rays, sphere casts and sphere overlaps) against small scenes whose
 * hit points can be worked out by hand. Scenes are built from game objects and queried straight
 * away, mostly without a simulation step, so the tests also require that created, moved, disabled
 * and destroyed colliders reach the queries at once. GroundProbe and RunnerWithTriggers rebuild
 * the case that matters most to a runner: finding the floor from inside its own colliders. One
 * test uses random scenes and compares two ways of asking the same question instead of fixed
 * numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

namespace {

class PhysicsQueryTest : public ::testing::Test, public enginetest::PhysicsFixture {
 protected:
  // The ground probe of a runner: from 0.8 above the feet, radius 0.39, 100 down.
  static bool GroundProbe(glm::vec3 feet, RaycastHit* hit, std::uint32_t mask, QueryTriggerInteraction q) {
    // The start is lifted so that the sphere is clear of the ground: its lowest point is 0.8 -
    // 0.39 = 0.41 above the feet. Starting in touch with the floor would not do, since colliders
    // overlapping the start are not hit.
    return Physics::SphereCast(feet + glm::vec3(0, 0.8f, 0), 0.39f, {0, -1, 0}, hit, 100, mask, q);
  }
  // Builds a body with a solid capsule and two trigger spheres on child objects. The children
  // follow the runner's transform, so moving the runner moves the spheres too.
  static GameObject* RunnerWithTriggers(glm::vec3 feet) {
    GameObject* runner = GameObject::Create("runner");
    // The capsule and the two triggers are on layers 9, 11 and 12, so a probe masked to layer 0
    // passes them by on layers alone.
    runner->SetLayer(9);
    runner->transform()->SetPosition(feet);
    auto* capsule = runner->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 1.0f, 0});
    auto* rb = runner->AddComponent<engine::Rigidbody>();
    // Without gravity and with rotation frozen the runner stays where a test puts it.
    rb->SetUseGravity(false);
    rb->SetConstraints(engine::kFreezeRotation);
    GameObject* pickUp = GameObject::Create("pickUp", runner->transform());
    pickUp->SetLayer(11);
    auto* sphere = pickUp->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.5f);
    sphere->SetTrigger(true);
    GameObject* eye = GameObject::Create("eye", runner->transform());
    eye->SetLayer(12);
    auto* sight = eye->AddComponent<engine::SphereCollider>();
    // Large enough to enclose the probe's start 0.8 above the feet, so a cast that includes
    // triggers begins inside this sphere as well.
    sight->SetRadius(4);
    sight->SetTrigger(true);
    return runner;
  }
};

TEST_F(PhysicsQueryTest, RaycastReportsPointNormalDistanceAndCollider) {
  GameObject* floor = Floor(0.6f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 2}, {0, -1, 0}, &hit)) << "a ray straight down meets the floor";
  EXPECT_NEAR(hit.point.y, 0.6f, 1e-4f) << "at the floor's top face";
  EXPECT_NEAR(hit.point.x, 1, 1e-4f) << "under the ray's start";
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f) << "the normal of a top face points up";
  // The ray starts at y = 5 and the floor's top is at 0.6, which leaves 4.4. The cast limited to
  // 4.0 below must therefore stop short.
  EXPECT_NEAR(hit.distance, 4.4f, 1e-4f) << "the distance from the origin to the point";
  EXPECT_EQ(hit.collider, floor->GetComponent<engine::Collider>()) << "and names the floor's collider";
  EXPECT_FALSE(Physics::Raycast({1, 5, 2}, {0, -1, 0}, &hit, 4.0f)) << "a ray shorter than the gap misses";
  EXPECT_FALSE(Physics::Raycast({1, 5, 2}, {0, 1, 0}, &hit)) << "a ray pointing away misses";
  EXPECT_FALSE(Physics::Raycast({1, 0.2f, 2}, {0, -1, 0}, &hit)) << "a ray that starts inside a collider does not hit it";
}

// No simulation step is run between a change and the query after it, so a passing test means that
// the transform changes are picked up by the query itself or before it.
TEST_F(PhysicsQueryTest, MovingATransformFromCodeMovesItsColliderAtOnce) {
  GameObject* box = GameObject::Create("box");
  box->AddComponent<engine::BoxCollider>();
  box->transform()->SetPosition({0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit)) << "a collider made this frame is seen by a ray";
  // The box has its default side of 1, so its near face is half a unit before the centre: 5 - 0.5
  // = 4.5 here and 8 - 0.5 = 7.5 after the move.
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f) << "where it was placed";
  box->transform()->SetPosition({0, 0, 8});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_NEAR(hit.point.z, 7.5f, 1e-4f) << "moved from code, the next ray sees it at the new place";

  // The same for bodies, kinematic or dynamic, and for a moved parent.
  GameObject* parent = GameObject::Create("parent");
  GameObject* block = Block({0, 0, 0}, true);
  block->transform()->SetParent(parent->transform(), false);
  // The block's own local position is left alone; just the parent moves, so the body has to follow
  // a change made higher up in the hierarchy.
  parent->transform()->SetPosition({3, 0, 0});
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, &hit)) << "moving the parent moves the child's body";
  EXPECT_EQ(hit.collider, block->GetComponent<engine::Collider>());
  GameObject* dynamic = Block({-3, 0, 0});
  dynamic->transform()->SetPosition({-3, 2, 0});
  ASSERT_TRUE(Physics::Raycast({-3, 5, 0}, {0, -1, 0}, &hit));
  // The block's centre is at y = 2 and its top face 0.15 above that.
  EXPECT_NEAR(hit.point.y, 2.15f, 1e-4f) << "a dynamic body teleported from code is seen at once";
}

// Three colliders are stacked under the cast's start at y = 5: the trigger with its top at 2.5,
// the layer 5 box at 1.1 and the floor at 0. The nearest one that passes both filters is expected,
// so each filter that removes a collider uncovers the next one down.
TEST_F(PhysicsQueryTest, QueriesHonourLayerMasksAndTriggerOption) {
  GameObject* floor = Floor(0, {40, 1, 40}, 0);
  GameObject* trigger = GameObject::Create("trigger");
  trigger->transform()->SetPosition({0, 2, 0});
  trigger->AddComponent<engine::BoxCollider>()->SetTrigger(true);
  GameObject* masked = GameObject::Create("masked");
  masked->SetLayer(5);
  masked->transform()->SetPosition({0, 1, 0});
  masked->AddComponent<engine::BoxCollider>()->SetSize({1, 0.2f, 1});
  const std::uint32_t ground = 1u << 0;
  struct Case {
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    // Null means that the cast should hit nothing, as with a mask for layer 7, where no collider
    // was put.
    const GameObject* expected;
  } cases[] = {
      {Physics::kAllLayers, QueryTriggerInteraction::Collide, trigger},
      {Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, trigger},  // triggers are hit by default
      {Physics::kAllLayers, QueryTriggerInteraction::Ignore, masked},
      {ground, QueryTriggerInteraction::Ignore, floor},
      {ground, QueryTriggerInteraction::Collide, trigger},  // the trigger's object is on layer 0 too
      {1u << 7, QueryTriggerInteraction::Collide, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit ray, sphere;
    const bool rayHit = Physics::Raycast({0, 5, 0}, {0, -1, 0}, &ray, 100, c.mask, c.triggers);
    const bool sphereHit = Physics::SphereCast({0, 5, 0}, 0.2f, {0, -1, 0}, &sphere, 100, c.mask, c.triggers);
    const std::string what = "mask " + std::to_string(c.mask) + ", triggers " + std::to_string(static_cast<int>(c.triggers));
    // The collider is read only after a hit, and a miss becomes null, so hits and misses go
    // through the same comparison.
    EXPECT_EQ(rayHit ? ray.collider->gameObject() : nullptr, c.expected) << "ray, " << what;
    EXPECT_EQ(sphereHit ? sphere.collider->gameObject() : nullptr, c.expected) << "sphere cast, " << what;
  }
}

TEST_F(PhysicsQueryTest, GroundProbeFindsTheFloorUnderARunnerAndIgnoresItsOwnParts) {
  Floor(0.9f, {40, 1, 40}, 0);
  GameObject* runner = RunnerWithTriggers({0, 0.9f, 0});
  const std::uint32_t groundLayer = 1u << 0;
  RaycastHit hit;
  // The sphere's centre starts at y = 0.9 + 0.8 = 1.7 and has to travel just 0.41 before it
  // touches the floor.
  ASSERT_TRUE(GroundProbe({0, 0.9f, 0}, &hit, groundLayer, QueryTriggerInteraction::Ignore))
      << "the probe finds the floor the runner stands on";
  EXPECT_NEAR(hit.point.y, 0.9f, 0.01f) << "the hit point lies on the floor's top, at the feet";
  EXPECT_NEAR(hit.normal.y, 1, 0.01f) << "a flat floor";
  EXPECT_EQ(hit.collider->gameObject()->name, "floor");

  // Even with every layer in the mask the probe, which starts inside the runner's capsule and
  // both its triggers, hits nothing of the runner.
  ASSERT_TRUE(GroundProbe({0, 0.9f, 0}, &hit, Physics::kAllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject()->name, "floor") << "colliders around the probe's start are not hit";
  // Compares bodies as well as names, so a collider on one of the runner's child objects would be
  // caught too.
  EXPECT_NE(hit.collider->attachedRigidbody(), runner->GetComponent<engine::Rigidbody>());

  // On a tall stack the runner's feet are high above the floor; the cast still reaches it.
  runner->transform()->SetPosition({0, 0.9f + 3.0f, 0});
  ASSERT_TRUE(GroundProbe({0, 3.9f, 0}, &hit, groundLayer, QueryTriggerInteraction::Ignore));
  EXPECT_NEAR(hit.point.y, 0.9f, 0.01f) << "the floor under a raised runner";
  // The distance is the travel of the sphere's centre, not the way to the contact point: from 3.9
  // + 0.8 = 4.7 down to 0.9 + 0.39 = 1.29, which is 3.41.
  EXPECT_NEAR(hit.distance, 3.0f + 0.8f - 0.39f, 0.02f) << "the sphere's centre travelled down to touching height";
}

TEST_F(PhysicsQueryTest, SphereCastMeetsLedgeEdgesAndTheNearestGround) {
  Floor(0, {40, 1, 40}, 0);
  GameObject* ledge = GameObject::Create("ledge");
  ledge->transform()->SetPosition({0, 0.45f, 2});
  ledge->AddComponent<engine::BoxCollider>()->SetSize({4, 0.9f, 2});  // top 0.9, near face z = 1
  RaycastHit hit;
  // Feet just before the ledge: the sphere overlaps the ledge's top in x/z and stops on it.
  ASSERT_TRUE(GroundProbe({0, 1.5f, 0.8f}, &hit, 1u, QueryTriggerInteraction::Ignore));
  // The probe is at z = 0.8 and the ledge's face at z = 1. The gap of 0.2 is less than the radius
  // of 0.39, so the side of the sphere comes down on the edge although its centre is over the
  // floor.
  EXPECT_EQ(hit.collider->gameObject(), ledge) << "the probe's radius reaches over the ledge's edge";
  EXPECT_NEAR(hit.point.y, 0.9f, 0.02f) << "and finds its top";
  // From z = -1 the sphere reaches no further than z = -0.61, well short of the ledge.
  ASSERT_TRUE(GroundProbe({0, 1.5f, -1.0f}, &hit, 1u, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name, "floor") << "further back only the floor is under the probe";
}

// Casts that ignore triggers walk the static solids and the bodies instead of the broadphase:
// on a field of solids, trigger blocks and bodies, moved, resized, disabled and re-layered
// between rounds, they meet what the full walk meets with the triggers' layer masked out.
TEST_F(PhysicsQueryTest, SphereCastsIgnoringTriggersMeetWhatTheFullWalkMeets) {
  // The fixed seed makes a failing round or cast repeatable with the same standard library. Other
  // libraries may turn the same seed into different floats, so nothing below depends on particular
  // values.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto turn = [&] { return glm::angleAxis(3.1f * unit(random), glm::normalize(glm::vec3(unit(random), unit(random), unit(random)))); };
  std::vector<GameObject*> solids;
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("solid" + std::to_string(i));
    // Solids alternate between layers 0 and 1, so a cast masked to layer 0 has to skip about half
    // of them.
    go->SetLayer(i % 2);
    go->transform()->SetPositionAndRotation({8 * unit(random), 3 * unit(random), 8 * unit(random)}, turn());
    if (i % 7 == 0)
      go->AddComponent<engine::SphereCollider>()->SetRadius(0.3f + 0.4f * std::abs(unit(random)));
    else
      go->AddComponent<engine::BoxCollider>()->SetSize({0.2f + 2 * std::abs(unit(random)), 0.2f + std::abs(unit(random)),
                                                        0.2f + 2 * std::abs(unit(random))});
    solids.push_back(go);
  }
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("trigger");
    // Triggers are kept on a layer of their own, apart from the solids' layers, so that masking
    // out layer 3 removes the same colliders as ignoring triggers does.
    go->SetLayer(3);
    go->transform()->SetPosition({8 * unit(random), 3 * unit(random), 8 * unit(random)});
    go->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    // Half of the triggers get a kinematic body and the others have none, so the cast must leave
    // out triggers of both kinds.
    if (i % 2) go->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  }
  std::vector<GameObject*> bodies;
  // Odd blocks are kinematic and even ones dynamic, so both kinds of body are among the things to
  // be hit.
  for (int i = 0; i < 8; ++i) bodies.push_back(Block({8 * unit(random), 3 * unit(random), 8 * unit(random)}, i % 2, i % 2));
  // Keeps every layer but 3. The comparison is valid only while a collider is a trigger exactly
  // when it is on layer 3; anything added to this field must keep to that.
  const std::uint32_t noTriggerLayer = ~(1u << 3);
  // Counts the casts that hit, so that the test cannot pass merely because both walks found
  // nothing. There are 4 × 300 = 1200 casts, and more than a tenth must hit.
  int hits = 0;
  // Round 0 runs on the field as built and the later rounds on a changed one, so data kept from an
  // earlier round and not refreshed would show up as a difference.
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 300; ++i) {
      const glm::vec3 from(10 * unit(random), 5 * unit(random), 10 * unit(random));
      // Two casts in three go straight down like a ground probe. The others take a random
      // direction that is not normalized, so the cast has to cope with directions of any length.
      const glm::vec3 dir = i % 3 ? glm::vec3(0, -1, 0) : glm::vec3(unit(random), unit(random), unit(random));
      const float radius = 0.05f + 0.5f * std::abs(unit(random));
      const std::uint32_t mask = i % 4 ? Physics::kAllLayers : 1u;
      RaycastHit fast, full;
      // The two casts differ only in how triggers are left out: by the query option here, by the
      // layer mask in the next one.
      const bool a = Physics::SphereCast(from, radius, dir, &fast, 20, mask, QueryTriggerInteraction::Ignore);
      const bool b = Physics::SphereCast(from, radius, dir, &full, 20, mask & noTriggerLayer, QueryTriggerInteraction::Collide);
      const std::string what = "round " + std::to_string(round) + ", cast " + std::to_string(i);
      ASSERT_EQ(a, b) << what;
      if (!a) continue;
      ++hits;
      EXPECT_EQ(fast.collider, full.collider) << what;
      // Distances and points are compared exactly, without a tolerance, so both walks must reach
      // the same result down to the last bit and not just a close one.
      EXPECT_EQ(fast.distance, full.distance) << what;
      EXPECT_EQ(fast.point, full.point) << what;
    }
    // Between rounds the field changes: moves, a new size, a collider off, a layer changed.
    for (int i = round; i < 60; i += 4) solids[i]->transform()->SetPosition({8 * unit(random), 3 * unit(random), 8 * unit(random)});
    // Indices 1 to 4 are not multiples of 7, so these solids are boxes and the new size does take
    // effect.
    if (auto* box = solids[1 + round]->GetComponent<engine::BoxCollider>()) box->SetSize({3, 0.5f, 3});
    // Even rounds pass true and odd ones false, so solids 11 and 13 are switched off while 10 and
    // 12 stay on.
    solids[10 + round]->GetComponent<engine::Collider>()->SetEnabled(round % 2 == 0);
    solids[20 + round]->SetLayer(round % 2);
    // The layer changes together with the trigger flag in the next line. A solid turned into a
    // trigger on its old layer would be ignored by the first cast and still hit by the second.
    solids[30 + round]->SetLayer(3);
    solids[30 + round]->GetComponent<engine::Collider>()->SetTrigger(true);
    // Moves a body as well as solids; indices 0 to 3 cover both dynamic and kinematic blocks.
    bodies[round]->transform()->SetPosition({8 * unit(random), 0, 8 * unit(random)});
    Steps(5);
  }
  EXPECT_GT(hits, 120) << "enough casts hit something to compare";

  // Coplanar floors side by side: a probe over a seam meets both at once, and takes the one
  // the full walk takes.
  for (int i = 0; i < 6; ++i) Floor(-5, {2, 1, 2}, 0, {2.0f * i - 5, 0, 20});
  for (int i = 0; i < 12; ++i) {
    // The floors are 2 wide with centres at x = -5, -3 and so on up to 5. Odd x values therefore
    // fall on a floor's middle, and even ones on a seam, such as x = -4, or on the outer edge at x
    // = 6. The small shifts in z vary the contact along the seam.
    const glm::vec3 at(-5 + i, 0, 20 + 0.1f * (i % 3));
    RaycastHit fast, full;
    ASSERT_TRUE(GroundProbe(at, &fast, 1u, QueryTriggerInteraction::Ignore));
    // No mask trick is needed here: the row's floors are solid and on layer 0, so including
    // triggers changes the way of searching but not what there is to find.
    ASSERT_TRUE(GroundProbe(at, &full, 1u, QueryTriggerInteraction::Collide));
    EXPECT_EQ(fast.collider, full.collider) << "probe at x " << at.x;
    EXPECT_EQ(fast.point, full.point) << "probe at x " << at.x;
  }
}

TEST_F(PhysicsQueryTest, OverlapSphereListsEachTouchingColliderOnce) {
  GameObject* a = Block({0, 0, 0}, true);
  GameObject* b = Block({0.5f, 0, 0}, true);
  GameObject* far = Block({3, 0, 0}, true);
  GameObject* trigger = GameObject::Create("trigger");
  trigger->AddComponent<engine::SphereCollider>()->SetTrigger(true);
  (void)far;
  // The blocks' centres are 0.2, 0.3 and 2.8 from the sphere's centre, so with a radius of 0.5 the
  // first two are in reach and the third is far out.
  auto found = Physics::OverlapSphere({0.2f, 0, 0}, 0.5f);
  auto has = [&](GameObject* go) {
    // Counts matches instead of searching for one, so a collider listed twice would give 2 and
    // fail.
    return std::count_if(found.begin(), found.end(), [&](engine::Collider* c) { return c->gameObject() == go; });
  };
  EXPECT_EQ(has(a), 1) << "the block at the centre, once";
  EXPECT_EQ(has(b), 1) << "the block within reach";
  EXPECT_EQ(has(far), 0) << "not the far block";
  EXPECT_EQ(has(trigger), 1) << "triggers are included by default";
  // Layer 8 is the blocks' layer. The trigger is left out twice over, by its layer and by the
  // option, which leaves the two near blocks.
  found = Physics::OverlapSphere({0.2f, 0, 0}, 0.5f, 1u << 8, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(found.size(), 2u) << "only the blocks' layer, no triggers";
}

TEST_F(PhysicsQueryTest, DisabledAndDeactivatedCollidersLeaveTheQueries) {
  GameObject* box = GameObject::Create("box");
  auto* collider = box->AddComponent<engine::BoxCollider>();
  // The ray passes through the origin, where the box stands, and is cast anew at each call. No hit
  // record is passed, as the answer alone matters here.
  auto rayHits = [] { return Physics::Raycast({0, 5, 0}, {0, -1, 0}); };
  ASSERT_TRUE(rayHits());
  collider->SetEnabled(false);
  EXPECT_FALSE(rayHits()) << "a disabled collider is out of the world";
  collider->SetEnabled(true);
  EXPECT_TRUE(rayHits()) << "enabled again, it is back";
  // Switches off the whole object while the collider's own enabled flag stays on, so the query has
  // to respect both.
  box->SetActive(false);
  EXPECT_FALSE(rayHits()) << "a deactivated object's collider is out of the world";
  box->SetActive(true);
  EXPECT_TRUE(rayHits());
  // Both box and collider point to destroyed objects from here on and must not be used again.
  GameObject::DestroyImmediate(box);
  EXPECT_FALSE(rayHits()) << "a destroyed collider is gone";
  // The box was this test's one collider, so any count above zero would be an entry that outlived
  // its object.
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().staticColliders, 0) << "and left nothing behind in the world";
}

}  // namespace
