/*
 * Checks which trigger enter and exit callbacks the physics world delivers, to whom, in what order
 * and after which step. The tests place objects, attach TriggerLog components that all append to
 * one shared log, advance the world with Steps and compare the log with a literal list. Clearing
 * the log between phases makes the next comparison cover only the callbacks since then; where it
 * is not cleared, an unchanged list proves that nothing new was reported. Changes to colliders,
 * layers or positions show up in the log only after a following step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Physics;
using enginetest::TriggerLog;
using Log = std::vector<std::string>;

namespace {

class PhysicsTriggerTest : public ::testing::Test, public enginetest::PhysicsFixture {
 protected:
  Log log;

  // Every listener writes to the same log, so entries from several objects stand in the order the
  // callbacks ran. The prefix tells the receivers apart; tests with a single listener pass an
  // empty one.
  TriggerLog* Listen(GameObject* go, std::string prefix) {
    auto* l = go->AddComponent<TriggerLog>();
    // TriggerLog drops callbacks while this pointer is null, so it has to be set before the next
    // step.
    l->out = &log;
    l->prefix = std::move(prefix);
    return l;
  }
  // A runner-like body at `at`: a dynamic body without gravity with a pick-up sphere
  // trigger on a child object.
  GameObject* Runner(glm::vec3 at, float pickUpRadius = 0.4f) {
    GameObject* runner = GameObject::Create("runner");
    runner->SetLayer(9);
    runner->transform()->SetPosition(at);
    auto* rb = runner->AddComponent<engine::Rigidbody>();
    // Without gravity the runner keeps its height and a velocity set once carries it at a constant
    // speed, which the crossing test relies on.
    rb->SetUseGravity(false);
    rb->SetConstraints(engine::kFreezeRotation);
    auto* capsule = runner->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    // The capsule's centre sits 1.2 above the runner's origin, while the blocks near a runner have
    // their tops at 0.15. The crossing test needs the solid body to clear them so that only the
    // pick-up sphere meets them.
    capsule->SetCenter({0, 1.2f, 0});
    GameObject* pickUp = GameObject::Create("pickUp", runner->transform());
    // The trigger has its own layer, apart from the body's 9, so a test can separate it from the
    // blocks through the layer matrix without touching the runner's body.
    pickUp->SetLayer(11);
    auto* sphere = pickUp->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(pickUpRadius);
    sphere->SetTrigger(true);
    return runner;
  }
  // Block calls all its objects "block", and the log identifies the other side by name. Returning
  // the object lets the call wrap a creation expression.
  static GameObject* Named(GameObject* go, const char* name) {
    go->name = name;
    return go;
  }
};

// The sphere's 0.4 plus half a block's 0.15 gives a reach of 0.55: the runner touches b1 from z =
// 1.45 to 2.55 and b2 from 3.45 to 4.55, so b1's exit has to come before b2's enter. Only b1 has
// its own listener, hence three entries for each of its events and two for b2's.
TEST_F(PhysicsTriggerTest, ARunnerCrossingBlocksGetsEachEnterAndExitOnceInOrder) {
  GameObject* runner = Runner({0, 0, 0});
  Listen(runner, "runner.");
  Listen(runner->transform()->Find("pickUp")->gameObject(), "pickUp.");
  GameObject* b1 = Named(Block({0, 0, 2}, true), "b1");
  GameObject* b2 = Named(Block({0, 0, 4}, true), "b2");
  Listen(b1, "b1.");
  runner->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 3});
  Steps(150);  // three seconds: nine units, past both blocks
  EXPECT_EQ(log, (Log{"pickUp.enter:b1", "runner.enter:b1", "b1.enter:pickUp", "pickUp.exit:b1", "runner.exit:b1",
                      "b1.exit:pickUp", "pickUp.enter:b2", "runner.enter:b2", "pickUp.exit:b2", "runner.exit:b2"}))
      << "each block enters and leaves once, in the order met; the trigger's object, the object of its body and the "
         "block's object all hear it";
  (void)b2;
}

TEST_F(PhysicsTriggerTest, ContactMeansActualOverlapNotNearness) {
  GameObject* zone = GameObject::Create("zone");
  auto* sphere = zone->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(0.5f);
  sphere->SetTrigger(true);
  Listen(zone, "");
  // The shapes touch at a centre distance of 0.5 + 0.15 = 0.65, so 0.654 leaves a gap and 0.646 an
  // overlap. A collision margin counted as contact would fail here.
  GameObject* block = Named(Block({0.5f + 0.15f + 0.004f, 0, 0}, true), "block");  // 4 mm apart
  Steps(3);
  EXPECT_TRUE(log.empty()) << "a block 4 mm from the sphere does not count as inside";
  block->transform()->SetPosition({0.5f + 0.15f - 0.004f, 0, 0});  // 4 mm deep
  Steps(1);
  EXPECT_EQ(log, (Log{"enter:block"})) << "once they overlap, the block enters";
  // Along a box edge, where a rounded box would still be apart.
  block->transform()->SetPosition(glm::vec3(0.15f) + glm::normalize(glm::vec3(1, 1, 0)) * (0.5f - 0.004f) - glm::vec3(0, 0, 0.15f));
  // The block's centre is now near (0.50, 0.50, 0), so its closest edge passes through (0.35,
  // 0.35), 0.496 from the sphere's centre. The log is not cleared, so the single old entry also
  // proves there was no exit and second enter.
  Steps(1);
  EXPECT_EQ(log, (Log{"enter:block"})) << "an edge 4 mm inside the sphere still touches";
}

TEST_F(PhysicsTriggerTest, DisablingDeactivatingOrDestroyingAColliderCountsAsLeaving) {
  GameObject* runner = Runner({0, 0, 0});
  Listen(runner, "runner.");
  GameObject* block = Named(Block({0, 0, 0.3f}, true), "block");
  Listen(block, "block.");
  Steps(1);
  ASSERT_EQ(log, (Log{"runner.enter:block", "block.enter:pickUp"}));
  log.clear();

  auto* collider = block->GetComponent<engine::Collider>();
  // Only the collider is switched off; the block's listener stays active and hears its own exit,
  // unlike after SetActive(false) below.
  collider->SetEnabled(false);
  EXPECT_TRUE(log.empty()) << "the exit waits for the physics step";
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.exit:block", "block.exit:pickUp"}))
      << "a disabled collider leaves: both sides hear it after the next step";
  log.clear();
  collider->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.enter:block", "block.enter:pickUp"})) << "enabled again, it enters again";
  log.clear();

  block->SetActive(false);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.exit:block"})) << "a deactivated block leaves; its own behaviours are inactive";
  log.clear();
  block->SetActive(true);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.enter:block", "block.enter:pickUp"}));
  log.clear();

  // A log entry reads the name through the other collider's object, so the destroyed block must
  // still be readable when its exit is delivered.
  GameObject::Destroy(block);
  Steps(1);  // the frame ends with the destruction
  EXPECT_EQ(log, (Log{"runner.exit:block"})) << "a destroyed block's exit reaches the survivor, naming the block";
  log.clear();
  Steps(3);
  EXPECT_TRUE(log.empty()) << "and is reported only once";
}

TEST_F(PhysicsTriggerTest, DestroyingTheTriggerTellsTheCollidersInside) {
  GameObject* runner = Runner({0, 0, 0});
  GameObject* block = Named(Block({0, 0, 0.3f}, true), "block");
  Listen(block, "block.");
  Steps(1);
  ASSERT_EQ(log, (Log{"block.enter:pickUp"}));
  log.clear();
  // Only the child with the trigger goes; the runner and its body stay. This mirrors the case
  // above, with the trigger as the side that disappears.
  GameObject::Destroy(runner->transform()->Find("pickUp")->gameObject());
  Steps(1);
  EXPECT_EQ(log, (Log{"block.exit:pickUp"})) << "the block hears that the destroyed trigger is gone";
}

TEST_F(PhysicsTriggerTest, WhichPairsReport) {
  // A zone (static trigger) with resting and static things in it.
  auto zoneAt = [](glm::vec3 at, const char* name) {
    GameObject* z = GameObject::Create(name);
    z->transform()->SetPosition(at);
    auto* box = z->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(2));
    box->SetTrigger(true);
    return z;
  };
  Floor(-1, {40, 1, 40});
  GameObject* staticZone = zoneAt({0, 0, 0}, "staticZone");
  Listen(staticZone, "");
  GameObject* wall = GameObject::Create("wall");  // static, inside the zone
  wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.5f));
  GameObject* resting = Named(Block({0.5f, 0, 0}, true), "kinematic");  // kinematic, asleep soon
  Steps(150);  // everything sleeps
  EXPECT_EQ(log, (Log{"enter:kinematic"})) << "a kinematic body in a static zone reports; a static wall does not";
  log.clear();

  // A zone created over bodies that already sleep still sees them.
  GameObject* sleeper = Named(Block({5, -0.35f, 0}), "dynamic");
  // The block drops from -0.35 to rest at -0.85 on the floor at -1, which lies inside the late
  // zone's span of -1 to 1. The sleep check that follows matters: an awake body would not prove
  // the case.
  Steps(200);
  ASSERT_TRUE(sleeper->GetComponent<engine::Rigidbody>()->IsSleeping());
  GameObject* lateZone = zoneAt({5, 0, 0}, "lateZone");
  Listen(lateZone, "");
  Steps(1);
  EXPECT_EQ(log, (Log{"enter:dynamic"})) << "a sleeping dynamic body inside a new zone enters";
  log.clear();

  // A body's own trigger never meets the body's other colliders.
  GameObject* runner = Runner({10, 5, 0}, 2.0f);  // pick-up sphere around its own capsule, clear of the floor
  // The sphere spans heights 3 to 7 and so contains the capsule's centre at 6.2, while staying far
  // from the floor and both zones. Any entry would therefore come from the runner's own capsule.
  Listen(runner, "runner.");
  Steps(2);
  EXPECT_TRUE(log.empty()) << "a runner's trigger does not report its own capsule";
  (void)resting;
}

TEST_F(PhysicsTriggerTest, LayerMatrixKeepsLayersApart) {
  Physics::IgnoreLayerCollision(11, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 11)) << "the matrix is symmetric";
  GameObject* runner = Runner({0, 0, 0});
  Listen(runner, "runner.");
  GameObject* block = Named(Block({0, 0, 0.3f}, true), "block");
  Steps(2);
  EXPECT_TRUE(log.empty()) << "a pick-up trigger on layer 11 ignores blocks on layer 8";
  block->SetLayer(10);
  block->transform()->SetParent(nullptr);  // a detached block: it changes layer as it leaves a stack
  // The block moves as well as changing its layer here, staying within the reach of 0.55. The next
  // test covers a layer change without a move.
  block->transform()->SetPosition({0, 0, 0.31f});
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.enter:block"})) << "moved to layer 10, which meets layer 11, it enters";
  log.clear();
  // Nothing moves from here on: a change of the matrix alone must end a touching pair, and undoing
  // it must start the pair again.
  Physics::IgnoreLayerCollision(11, 10);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.exit:block"})) << "when the matrix separates the layers, the pair ends";
  log.clear();
  Physics::IgnoreLayerCollision(11, 10, false);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.enter:block"})) << "and starts again when they meet again";
}

TEST_F(PhysicsTriggerTest, ALayerChangedAloneReachesTheBroadphase) {
  Physics::IgnoreLayerCollision(11, 8);
  GameObject* runner = Runner({0, 0, 0});
  Listen(runner, "runner.");
  GameObject* block = Named(Block({0, 0, 0.3f}, true), "block");
  GameObject* wall = GameObject::Create("wall");  // a static collider, nothing but its layer changes
  wall->SetLayer(8);
  wall->transform()->SetPosition({0, 0, -0.3f});
  wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.3f));
  Named(wall, "wall");
  Steps(2);
  ASSERT_TRUE(log.empty()) << "layer 8 does not meet the pick-up's layer 11";
  block->SetLayer(10);
  wall->SetLayer(10);
  Steps(1);
  // The order of two enters within one step is left open, so each is searched for and the size
  // check rules out extras.
  EXPECT_NE(std::find(log.begin(), log.end(), "runner.enter:block"), log.end()) << "the body on its new layer enters";
  EXPECT_NE(std::find(log.begin(), log.end(), "runner.enter:wall"), log.end()) << "the static collider too";
  EXPECT_EQ(log.size(), 2u);
  log.clear();
  block->SetLayer(8);
  Steps(1);
  EXPECT_EQ(log, (Log{"runner.exit:block"})) << "back on a layer that does not meet, it leaves";
}

TEST_F(PhysicsTriggerTest, TriggerPairsAreTestedOnlyWhenSomeoneListensAndSomethingMoved) {
  GameObject* zone = GameObject::Create("zone");
  auto* box = zone->AddComponent<engine::BoxCollider>();
  box->SetSize(glm::vec3(2));
  box->SetTrigger(true);
  GameObject* block = Named(Block({0.5f, 0, 0}, true), "block");
  Steps(2);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggerTests, 0) << "nobody listens: the pair is never tested";

  Listen(zone, "");
  Steps(1);
  EXPECT_EQ(log, (Log{"enter:block"})) << "a listener added later hears the block already inside";
  log.clear();
  Steps(150);  // the kinematic block falls asleep
  // The counter is not a running total: the pair was tested when the listener arrived, yet 0 is
  // expected after the quiet steps. The contact count, in contrast, keeps holding the touching
  // pair.
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggerTests, 0) << "a pair at rest is not tested again";
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggerContacts, 1) << "and still touches";

  block->transform()->SetPosition({0.5f, 0, 0.2f});  // still inside
  Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggerTests, 1) << "a move has the pair tested again";
  EXPECT_TRUE(log.empty()) << "still inside: no event";
  block->transform()->SetPosition({5, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (Log{"exit:block"})) << "moved out, it leaves";
}

TEST_F(PhysicsTriggerTest, EnterOrderFollowsArrivalAcrossSteps) {
  GameObject* zone = GameObject::Create("zone");
  auto* box = zone->AddComponent<engine::BoxCollider>();
  box->SetSize({1, 1, 1});
  box->SetTrigger(true);
  Listen(zone, "");
  // The late block is created first, so reporting in creation order would fail. Both start outside
  // the zone, which reaches only 0.5 from its centre.
  GameObject* late = Named(Block({5, 0, 0}, true), "late");
  GameObject* early = Named(Block({6, 0, 0}, true), "early");
  early->transform()->SetPosition({0, 0, 0});
  Steps(1);
  late->transform()->SetPosition({0.1f, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (Log{"enter:early", "enter:late"})) << "blocks are reported in the order they arrived";
}

// A kinematic body without solids stays out of the world; MovePosition still carries the
// triggers that ride on it.
TEST_F(PhysicsTriggerTest, TriggersOnABodyWithoutSolidsFollowItsMovePosition) {
  GameObject* carrier = GameObject::Create("carrier");
  auto* rb = carrier->AddComponent<engine::Rigidbody>();
  rb->SetKinematic(true);
  GameObject* sensor = GameObject::Create("sensor", carrier->transform());
  auto* sphere = sensor->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(0.5f);
  sphere->SetTrigger(true);
  Listen(sensor, "");
  Named(Block({0, 0, 3}, true), "block");
  Steps(2);
  EXPECT_TRUE(log.empty());
  // Targets are absolute and end at z = 3. Contact needs a distance below 0.5 + 0.15 = 0.65, so
  // the enter comes at the eighth move, z = 2.4, and the remaining moves must add nothing.
  for (int i = 1; i <= 10; ++i) {
    rb->MovePosition({0, 0, 0.3f * i});
    Steps(1);
  }
  EXPECT_EQ(log, (Log{"enter:block"})) << "the trigger went along and met the block";
  // The two hits are the block and the sensor, so this query has to return triggers as well as
  // solids.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.1f, Physics::kAllLayers).size(), 2u)
      << "a query finds the trigger where its body went";
}

}  // namespace
