/*
 * Follows the life of the ECS world owned by a level startup: absent before the scene starts,
 * built in the first frame, forgotten at teardown. Each test watches it from two sides, the
 * startup's own getters and the world the UI emitter points at, since the two must change
 * together. A startup that did not start must leave the emitter's world alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EcsUiEmitter.h"
#include "frame/EcsStartup.h"
#include "frame/LevelStartup.h"
#include "support/GameServicesSupport.h"

using engine::GameObject;

namespace {

class FrameEcsStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
  }
  void TearDown() override { testsupport::ResetProcessState(); }
};

TEST_F(FrameEcsStartupTest, DestroyingAStartupWhoseStartNeverRanDoesNothing) {
  // The emitter is attached to a world of another owner: a startup that never built its own
  // world must leave it alone when it goes.
  engine::ecs::World otherWorld;
  auto* emitter = GameObject::Create("canvas")->AddComponent<engine::EcsUiEmitter>();
  emitter->SetWorld(&otherWorld);
  GameObject* holder = GameObject::Create("level");
  // Deactivating comes before the startup is added, so the component is attached to an object that
  // is already inactive and does not get started.
  holder->SetActive(false);  // never started
  auto* startup = Client::AddLevelStartup(holder, nullptr, nullptr, nullptr, emitter);
  EXPECT_EQ(startup->world(), nullptr);
  // The object goes at once and not at the end of a frame, so the next check sees the effect of
  // the destruction alone.
  GameObject::DestroyImmediate(holder);
  EXPECT_EQ(emitter->world(), &otherWorld) << "nothing was torn down";
  engine::Loop::RunFrame(1.0f / 60);  // the scene goes on without the startup
  EXPECT_EQ(emitter->world(), &otherWorld);
}

TEST_F(FrameEcsStartupTest, TheWorldExistsFromStartUntilTheSceneGoes) {
  GameObject* holder = GameObject::Create("level");
  auto* emitter = holder->AddComponent<engine::EcsUiEmitter>();
  auto* startup = Client::AddLevelStartup(holder, nullptr, nullptr, nullptr, emitter);
  EXPECT_EQ(startup->world(), nullptr) << "nothing is built before the scene starts";
  engine::Loop::RunFrame(1.0f / 60);
  ASSERT_NE(startup->world(), nullptr) << "the world is built when the startup starts";
  ASSERT_NE(startup->updateSystems(), nullptr);
  ASSERT_NE(startup->fixedUpdateSystems(), nullptr);
  EXPECT_EQ(emitter->world(), startup->world()) << "taps reach the level world";
  // Teardown is called directly and the holder is kept, because destroying the holder would take
  // the startup with it and the getters below could not be read.
  startup->OnDestroy();
  EXPECT_EQ(startup->world(), nullptr) << "teardown forgets the world";
  EXPECT_EQ(startup->updateSystems(), nullptr);
  EXPECT_EQ(startup->fixedUpdateSystems(), nullptr);
  EXPECT_EQ(emitter->world(), nullptr) << "the emitter lets go of the world before it goes";
}

}  // namespace
