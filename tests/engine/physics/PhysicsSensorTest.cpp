#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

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
