#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/EcsStartup.h"
#include "frame/LevelStartup.h"

using engine::GameObject;

namespace {

class FrameEcsStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
  }
  void TearDown() override { engine::SceneManager::Get().Reset(); }
};

TEST_F(FrameEcsStartupTest, DestroyingAStartupWhoseStartNeverRanDoesNothing) {
  GameObject* holder = GameObject::Create("level");
  holder->SetActive(false);  // never started
  auto* startup = Client::AddLevelStartup(holder, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(startup->world(), nullptr);
  GameObject::DestroyImmediate(holder);  // must not touch pipelines that do not exist
  SUCCEED();
}

TEST_F(FrameEcsStartupTest, TheWorldExistsFromStartUntilTheSceneGoes) {
  GameObject* holder = GameObject::Create("level");
  auto* startup = Client::AddLevelStartup(holder, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(startup->world(), nullptr) << "nothing is built before the scene starts";
  engine::Loop::RunFrame(1.0f / 60);
  ASSERT_NE(startup->world(), nullptr) << "the world is built when the startup starts";
  ASSERT_NE(startup->updateSystems(), nullptr);
  ASSERT_NE(startup->fixedUpdateSystems(), nullptr);
  startup->OnDestroy();
  EXPECT_EQ(startup->world(), nullptr) << "teardown forgets the world";
  EXPECT_EQ(startup->updateSystems(), nullptr);
}

}  // namespace
