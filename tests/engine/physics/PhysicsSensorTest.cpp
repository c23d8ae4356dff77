#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Physics;
using enginetest::TriggerLog;
using Log = std::vector<std::string>;

namespace {

constexpr int kBlockLayer = 8;
constexpr int kPickUpLayer = 11;
constexpr int kSightLayer = 12;

class PhysicsSensorTest : public ::testing::Test, public enginetest::PhysicsFixture {
 protected:
  Log log;

  // Sight meets pick-ups only; pick-ups meet blocks, pick-ups and sight.
  static void Matrix() {
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(kSightLayer, layer, true);
    Physics::IgnoreLayerCollision(kSightLayer, kPickUpLayer, false);
  }

  // A runner: a kinematic body, a pick-up sphere and a wide sight sphere, each listening.
  GameObject* Runner(int i, glm::vec3 at) {
    GameObject* body = GameObject::Create("runner" + std::to_string(i));
    body->SetLayer(9);
    body->transform()->SetPosition(at);
    body->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    GameObject* pickUp = GameObject::Create("pickUp" + std::to_string(i), body->transform());
    pickUp->SetLayer(kPickUpLayer);
    auto* sphere = pickUp->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.5f);
    sphere->SetCenter({0, 0.3f, 0});
    sphere->SetTrigger(true);
    Listen(pickUp);
    GameObject* eye = GameObject::Create("eye" + std::to_string(i), pickUp->transform());
    eye->SetLayer(kSightLayer);
    auto* sight = eye->AddComponent<engine::SphereCollider>();
    sight->SetRadius(2.5f);
    sight->SetTrigger(true);
    Listen(eye);
    return body;
  }

 public:
  GameObject* RunnerFor(int i, glm::vec3 at) { return Runner(i, at); }
  static void StepOnce() { Steps(1); }

 protected:
  void Listen(GameObject* go) {
    auto* l = go->AddComponent<TriggerLog>();
    l->out = &log;
    l->prefix = go->name + ".";
  }

  // Runners wander on seeded paths among blocks; along the way a sight changes size, one
  // runner leaves and comes back, one sight leaves the sight layer and returns, one runner
  // goes for good, and a box-shaped sight on the sight layer watches from the middle. Every
  // callback is logged with its step.
  Log Play(bool sensors) {
    log.clear();
    Matrix();
    if (sensors) Physics::SetSensorLayer(kSightLayer);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < 12; ++i) Block({4 * unit(random), 0.15f, 4 * unit(random)}, true, kBlockLayer);
    GameObject* tower = GameObject::Create("tower");
    tower->SetLayer(kSightLayer);
    auto* box = tower->AddComponent<engine::BoxCollider>();
    box->SetSize({1.5f, 3, 1.5f});
    box->SetTrigger(true);
    Listen(tower);
    tower->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    std::vector<GameObject*> runners;
    std::vector<glm::vec3> heading;
    for (int i = 0; i < 8; ++i) {
      runners.push_back(Runner(i, {4 * unit(random), 0, 4 * unit(random)}));
      heading.push_back(glm::normalize(glm::vec3(unit(random), 0, unit(random)) + glm::vec3(1e-3f)));
    }
    for (int step = 0; step < 400; ++step) {
      log.push_back("step " + std::to_string(step));
      for (size_t i = 0; i < runners.size(); ++i) {
        if (!runners[i]) continue;
        if (step % 40 == static_cast<int>(i)) heading[i] = glm::normalize(glm::vec3(unit(random), 0, unit(random)));
        glm::vec3 p = runners[i]->transform()->position() + heading[i] * 0.07f;
        if (std::abs(p.x) > 5 || std::abs(p.z) > 5) heading[i] = -heading[i];
        runners[i]->GetComponent<engine::Rigidbody>()->MovePosition(p);
      }
      if (step == 60) runners[1]->transform()->Find("pickUp1")->Find("eye1")->gameObject()
                          ->GetComponent<engine::SphereCollider>()->SetRadius(4);
      if (step == 90) runners[2]->SetActive(false);
      if (step == 150) runners[2]->SetActive(true);
      if (step == 120) runners[3]->transform()->Find("pickUp3")->Find("eye3")->gameObject()->SetLayer(0);
      if (step == 200) runners[3]->transform()->Find("pickUp3")->Find("eye3")->gameObject()->SetLayer(kSightLayer);
      if (step == 250) {
        GameObject::DestroyImmediate(runners[4]);
        runners[4] = nullptr;
      }
      Steps(1);
    }
    return log;
  }
};

// Free blocks as a level lays them: box triggers on kinematic bodies, some of them listening.
GameObject* FreeBlock(const std::string& name, glm::vec3 at, float yaw, std::vector<std::string>* log) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(kBlockLayer);
  go->transform()->SetPositionAndRotation(at, glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize({0.8f, 0.3f, 0.5f});
  box->SetTrigger(true);
  go->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  if (log) {
    auto* l = go->AddComponent<TriggerLog>();
    l->out = log;
    l->prefix = name + ".";
  }
  return go;
}

// Pick-ups wander through a field of free blocks in two layers, at speeds from creeping to
// running and bobbing up and down across the blocks' tops; meanwhile blocks are taken (turned
// off) and laid back elsewhere, moved while lying, destroyed, made anew (so some blocks are
// older than the pick-ups and some younger), taken off the block layer and put back, and the
// world is rebuilt once by a matrix change; a very wide sphere looks at them all for a few
// steps, and a slab wider than the grid's cells lies under them for a while. Every callback is logged with its step.
Log PlayAmongBlocks(PhysicsSensorTest& test, Log& log, bool sensors) {
  log.clear();
  for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(kSightLayer, layer, true);
  Physics::IgnoreLayerCollision(kSightLayer, kPickUpLayer, false);
  // Blocks meet no blocks, also while one of them is on layer 0.
  Physics::IgnoreLayerCollision(kBlockLayer, kBlockLayer, true);
  Physics::IgnoreLayerCollision(kBlockLayer, 0, true);
  if (sensors) {
    Physics::SetSensorLayer(kSightLayer);
    Physics::SetSensorLayer(kBlockLayer);
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::vector<GameObject*> blocks;
  int made = 0;
  const auto make = [&](glm::vec3 at) {
    const std::string name = "block" + std::to_string(made);
    blocks.push_back(FreeBlock(name, at, 3.2f * unit(random), made % 5 == 0 ? &log : nullptr));
    ++made;
  };
  for (int i = 0; i < 160; ++i) make({5 * unit(random), i % 4 == 0 ? 0.45f : 0.15f, 5 * unit(random)});
  std::vector<GameObject*> runners;
  std::vector<glm::vec3> heading;
  std::vector<float> speed;
  for (int i = 0; i < 8; ++i) {
    runners.push_back(test.RunnerFor(i, {4 * unit(random), 0, 4 * unit(random)}));
    heading.push_back(glm::normalize(glm::vec3(unit(random), 0, unit(random)) + glm::vec3(1e-3f)));
    speed.push_back(i == 0 ? 0.004f : 0.01f + 0.02f * static_cast<float>(i));
  }
  for (int i = 0; i < 40; ++i) make({5 * unit(random), 0.15f, 5 * unit(random)});  // younger than the pick-ups
  std::vector<GameObject*> taken;
  GameObject* beacon = nullptr;
  GameObject* slab = nullptr;
  for (int step = 0; step < 500; ++step) {
    log.push_back("step " + std::to_string(step));
    for (size_t i = 0; i < runners.size(); ++i) {
      if (step % 37 == static_cast<int>(i)) heading[i] = glm::normalize(glm::vec3(unit(random), 0, unit(random)));
      glm::vec3 p = runners[i]->transform()->position() + heading[i] * speed[i];
      p.y = 0.25f * std::sin(0.05f * static_cast<float>(step) + static_cast<float>(i));
      if (std::abs(p.x) > 5.5f || std::abs(p.z) > 5.5f) heading[i] = -heading[i];
      runners[i]->GetComponent<engine::Rigidbody>()->MovePosition(p);
    }
    const size_t pick = static_cast<size_t>(step * 7919) % blocks.size();
    if (step % 3 == 0 && blocks[pick]->activeSelf()) {  // taken
      blocks[pick]->SetActive(false);
      taken.push_back(blocks[pick]);
    }
    if (step % 5 == 0 && !taken.empty()) {  // laid back somewhere else
      GameObject* b = taken.front();
      taken.erase(taken.begin());
      b->transform()->SetPosition({5 * unit(random), 0.15f, 5 * unit(random)});
      b->SetActive(true);
    }
    if (step % 11 == 0) {
      engine::Transform* t = blocks[(pick + 1) % blocks.size()]->transform();
      t->SetPosition(t->position() + glm::vec3(0.05f, 0, 0.03f));
    }
    if (step % 29 == 0) make({5 * unit(random), 0.15f, 5 * unit(random)});
    if (step % 41 == 0) {
      GameObject* gone = blocks[(pick + 2) % blocks.size()];
      taken.erase(std::remove(taken.begin(), taken.end(), gone), taken.end());
      blocks.erase(std::find(blocks.begin(), blocks.end(), gone));
      GameObject::DestroyImmediate(gone);
    }
    if (step == 100) blocks[3]->SetLayer(0);
    if (step == 180) blocks[3]->SetLayer(kBlockLayer);
    if (step == 300) Physics::IgnoreLayerCollision(30, 31, true);  // a matrix change rebuilds the world
    if (step == 250) {  // a sphere wider than the grid's cells are meant for, for a moment
      beacon = GameObject::Create("beacon");
      beacon->SetLayer(kPickUpLayer);
      auto* wide = beacon->AddComponent<engine::SphereCollider>();
      wide->SetRadius(40);
      wide->SetTrigger(true);
      auto* l = beacon->AddComponent<TriggerLog>();
      l->out = &log;
      l->prefix = "beacon.";
    }
    if (step == 254) GameObject::DestroyImmediate(beacon);
    if (step == 120) {  // a box wider than the grid's cells are meant for, moved once
      slab = FreeBlock("slab", {0, -0.2f, 0}, 0, &log);
      slab->GetComponent<engine::BoxCollider>()->SetSize({44, 0.3f, 44});
    }
    if (step == 130) slab->transform()->SetPosition({0, 0.4f, 0});
    if (step == 140) GameObject::DestroyImmediate(slab);
    test.StepOnce();
  }
  return log;
}

TEST_F(PhysicsSensorTest, SensorBoxesHearWhatTheBroadphaseWouldHear) {
  const Log bullet = PlayAmongBlocks(*this, log, false);
  engine::SceneManager::Get().Reset();
  engine::PhysicsWorld::Get().Reset();
  const Log sensors = PlayAmongBlocks(*this, log, true);
  int blockEvents = 0;
  int beaconEvents = 0;
  int slabEvents = 0;
  for (const std::string& line : bullet) {
    blockEvents += line.find(":block") != std::string::npos ? 1 : 0;
    beaconEvents += line.rfind("beacon.enter:block", 0) == 0 ? 1 : 0;
    slabEvents += line.rfind("slab.", 0) == 0 ? 1 : 0;
  }
  EXPECT_GT(slabEvents, 8) << "the pick-ups meet the slab";
  EXPECT_GT(blockEvents, 300) << "the pick-ups meet blocks often enough for the comparison to mean something";
  EXPECT_GT(beaconEvents, 100) << "the wide sphere meets the blocks";
  for (size_t i = 0; i < std::min(bullet.size(), sensors.size()); ++i) ASSERT_EQ(sensors[i], bullet[i]) << "line " << i;
  EXPECT_EQ(sensors.size(), bullet.size());
}

TEST_F(PhysicsSensorTest, SensorBoxesStayOutOfTheBroadphaseAndComeBackWhenTheLayerIsPlain) {
  Matrix();
  FreeBlock("a", {0, 0.15f, 0}, 0, nullptr);
  FreeBlock("b", {3, 0.15f, 0}, 0.5f, nullptr);
  GameObject* runner = RunnerFor(0, {0, 0, 0});
  Steps(1);
  const int triggersBefore = engine::PhysicsWorld::Get().stats().triggers;
  Physics::SetSensorLayer(kBlockLayer);
  Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggers, triggersBefore - 2) << "both blocks left the world";
  EXPECT_TRUE(Physics::OverlapSphere({0, 0.15f, 0}, 0.1f, 1u << kBlockLayer).empty()) << "queries do not see sensors";
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggerContacts, 1) << "the pick-up still touches block a";
  runner->GetComponent<engine::Rigidbody>()->MovePosition({3, 0, 0});
  Steps(1);
  EXPECT_NE(std::find(log.begin(), log.end(), "pickUp0.exit:a"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "pickUp0.enter:b"), log.end());
  Physics::SetSensorLayer(kBlockLayer, false);
  Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggers, triggersBefore) << "a plain layer again: back in the world";
  EXPECT_EQ(Physics::OverlapSphere({0, 0.15f, 0}, 0.1f, 1u << kBlockLayer).size(), 1u);
}

TEST_F(PhysicsSensorTest, SensorSpheresHearWhatTheBroadphaseWouldHear) {
  const Log bullet = Play(false);
  engine::SceneManager::Get().Reset();
  engine::PhysicsWorld::Get().Reset();
  const Log sensors = Play(true);
  int sightEvents = 0;
  for (const std::string& line : bullet) sightEvents += line.rfind("eye", 0) == 0 ? 1 : 0;
  EXPECT_GT(sightEvents, 100) << "the runners see each other often enough for the comparison to mean something";
  ASSERT_EQ(sensors.size(), bullet.size());
  for (size_t i = 0; i < bullet.size(); ++i) ASSERT_EQ(sensors[i], bullet[i]) << "line " << i;
}

TEST_F(PhysicsSensorTest, SensorSpheresStayOutOfTheBroadphaseAndComeBackWhenTheLayerIsPlain) {
  Matrix();
  Runner(0, {0, 0, 0});
  Runner(1, {30, 0, 0});
  Steps(1);
  const int triggersBefore = engine::PhysicsWorld::Get().stats().triggers;
  Physics::SetSensorLayer(kSightLayer);
  EXPECT_TRUE(Physics::IsSensorLayer(kSightLayer));
  Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggers, triggersBefore - 2) << "both sights left the world";
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f, 1u << kSightLayer).empty()) << "queries do not see sensors";
  Physics::SetSensorLayer(kSightLayer, false);
  Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Get().stats().triggers, triggersBefore) << "a plain layer again: back in the world";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, 1u << kSightLayer).size(), 1u);
}

}  // namespace
