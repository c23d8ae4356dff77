#include <malloc.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace enginetest {
namespace {

// The game destroys its scenes right before the process exits, with no physics step after:
// the objects of the destroyed colliders and bodies are retired but still listed by the
// Bullet world when the physics world itself goes at exit. The exit runs in a child
// process that has the allocator fill freed memory with a pattern, so that reading a freed
// object's broadphase handle finds a wild pointer and crashes the child (the read happens
// inside the Bullet library, which the address sanitizer does not see; valgrind does).
TEST(PhysicsTeardownDeathTest, ExitingRightAfterAScenesDestructionTouchesNoFreedObject) {
  EXPECT_EXIT(
      {
        mallopt(M_PERTURB, 0xA5);
        engine::SceneManager::Get().Reset();
        engine::PhysicsWorld::Get().Reset();
        PhysicsFixture::Floor();
        for (int i = 0; i < 40; ++i) {
          PhysicsFixture::Block(glm::vec3(0.5f * (i % 8), 0.15f + 0.3f * (i / 8), 0), i % 2 == 0);
          engine::GameObject* trigger = engine::GameObject::Create("trigger" + std::to_string(i));
          trigger->transform()->SetPosition(glm::vec3(0.5f * i, 1, 2));
          auto* sphere = trigger->AddComponent<engine::SphereCollider>();
          sphere->SetTrigger(true);
          sphere->SetRadius(0.3f);
        }
        PhysicsFixture::Steps(3);
        engine::SceneManager::Get().Reset();
        std::exit(engine::PhysicsWorld::Get().stats().steps == 3 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace enginetest
