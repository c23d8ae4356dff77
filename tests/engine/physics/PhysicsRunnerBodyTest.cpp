#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsTestSupport.h"

using engine::GameObject;
using engine::Rigidbody;

namespace {

// Drives its body by velocity every physics step, as root motion does.
class VelocityDriver : public engine::Cloneable<VelocityDriver> {
 public:
  glm::vec3 velocity{0};
  void FixedUpdate() override { gameObject()->GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

class PhysicsRunnerBodyTest : public ::testing::Test, public enginetest::PhysicsFixture {
 protected:
  // A runner whose feet are at the transform's origin: a dynamic capsule without gravity,
  // rotation locked, no friction, its bottom lifted 0.1 above the feet.
  static GameObject* Runner(glm::vec3 feet) {
    GameObject* go = GameObject::Create("runner");
    go->SetLayer(9);
    go->transform()->SetPosition(feet);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.1f + 0.9f, 0});
    engine::PhysicMaterial slippery;
    slippery.dynamicFriction = slippery.staticFriction = 0;
    slippery.frictionCombine = engine::PhysicMaterialCombine::Minimum;
    capsule->SetMaterial(slippery);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(engine::kFreezeRotation);
    go->AddComponent<VelocityDriver>();
    return go;
  }
  static GameObject* Box(const char* name, glm::vec3 center, glm::vec3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(center);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    return go;
  }
};

TEST_F(PhysicsRunnerBodyTest, AWallStopsARunnerMovedByVelocity) {
  Floor();
  Box("wall", {0, 1, 3}, {4, 2, 0.5f});  // near face at z = 2.75
  GameObject* runner = Runner({0, 0, 0});
  runner->GetComponent<VelocityDriver>()->velocity = {0, 0, 5};
  Steps(100);  // two seconds: ten units of running
  const glm::vec3 p = runner->transform()->position();
  EXPECT_NEAR(p.z, 2.75f - 0.4f, 0.05f) << "the runner stops with its capsule against the wall";
  EXPECT_NEAR(p.y, 0, 1e-3f) << "the wall neither lifts nor sinks it";
  EXPECT_NEAR(p.x, 0, 1e-3f) << "it does not slide sideways";
  EXPECT_LT(engine::Angle(glm::quat(1, 0, 0, 0), runner->transform()->rotation()), 1e-3f)
      << "its rotation stays locked";
}

TEST_F(PhysicsRunnerBodyTest, ARunnerSlidesAlongAWallItRunsIntoAtAnAngle) {
  Floor();
  Box("wall", {0, 1, 3}, {40, 2, 0.5f});
  GameObject* runner = Runner({0, 0, 0});
  runner->GetComponent<VelocityDriver>()->velocity = {3, 0, 3};
  Steps(100);
  EXPECT_GT(runner->transform()->position().x, 5.0f) << "without friction the runner keeps its speed along the wall";
  EXPECT_LT(runner->transform()->position().z, 2.4f) << "and stays out of it";
}

TEST_F(PhysicsRunnerBodyTest, LedgesBelowTheFeetArePassedAndHigherOnesStop) {
  struct Case {
    float ledgeTop;
    bool passes;
  } cases[] = {
      {0.0f, true},   // flush with the feet
      {0.05f, true},  // below the capsule's lifted bottom
      {0.6f, false},  // a ledge of two blocks
      {0.9f, false},
      {1.5f, false},
  };
  for (const Case& c : cases) {
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    Floor(-1.5f);
    Box("ledge", {0, c.ledgeTop - 0.75f, 4}, {4, 1.5f, 4});  // spans z 2..6, top at ledgeTop
    GameObject* runner = Runner({0, 0, 0});  // feet at 0
    runner->GetComponent<VelocityDriver>()->velocity = {0, 0, 4};
    Steps(75);  // 1.5 s: six units of running
    const float z = runner->transform()->position().z;
    if (c.passes)
      EXPECT_GT(z, 5.5f) << "a ledge whose top (" << c.ledgeTop << ") is not above the feet does not stop the runner";
    else
      EXPECT_NEAR(z, 2 - 0.4f, 0.05f) << "a ledge whose top (" << c.ledgeTop << ") is above the feet stops the runner";
  }
}

TEST_F(PhysicsRunnerBodyTest, SettingThePositionFromCodeKeepsTheVelocity) {
  GameObject* runner = Runner({0, 0, 0});
  runner->GetComponent<VelocityDriver>()->velocity = {0, 0, 2};
  Steps(10);
  // A stack change lifts the body by a block: a jump of the position, not a velocity.
  runner->transform()->SetPosition(runner->transform()->position() + glm::vec3(0, 0.3f, 0));
  EXPECT_NEAR(runner->GetComponent<Rigidbody>()->velocity().z, 2, 1e-4f) << "the lift leaves the velocity alone";
  EXPECT_NEAR(runner->GetComponent<Rigidbody>()->velocity().y, 0, 1e-4f) << "and adds no vertical speed";
  Steps(10);
  EXPECT_NEAR(runner->transform()->position().y, 0.3f, 1e-4f) << "the body stays at its new height";
  EXPECT_NEAR(runner->transform()->position().z, 0.8f, 1e-3f) << "and ran on at 2 units per second for 0.4 s";
}

}  // namespace
