#include <gtest/gtest.h>

#include "support/GameServicesSupport.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/DataDirectory.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/BootBehaviours.h"
#include "frame/Config.h"
#include "frame/GameSaves.h"
#include "hats/HatConfig.h"
#include "kestrum/Service.h"
#include "levels/LevelGroupConfig.h"
#include "match/GameSession.h"

using engine::GameObject;
using engine::SceneManager;

namespace {

class FrameServicesInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = "ft-services-";
    name += std::to_string(::getpid());  // one folder per test process
    dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    engine::DataDirectory::SetOverride(dir.string());
    ResetServices();
    SceneManager::Get().Reset();
    engine::Time::Reset();
    hats.hats.resize(3);
    groups.groups = {{"g", "", {"Level"}}};
    SceneManager::Get().Register("Boot", [this](engine::Scene&) {
      AddBootBehaviours(GameObject::Create("Boot"), Client::BootAssets{&config, &groups, &hats, nullptr});
    });
    SceneManager::Get().Register("Level", [](engine::Scene&) { GameObject::Create("level"); });
  }
  void TearDown() override {
    SceneManager::Get().Reset();
    ResetServices();
    engine::DataDirectory::SetOverride("");
    std::filesystem::remove_all(dir);
  }
  static void ResetServices() { testsupport::ResetGameServices(); }

  std::filesystem::path dir;
  Client::Config config;
  Client::LevelGroupConfig groups;
  Client::HatConfig hats;
};

TEST_F(FrameServicesInitTest, BootRegistersTheServicesThenLoadsTheCurrentLevel) {
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
  EXPECT_TRUE(Kestrum::Service<engine::AnalyticsSdk>::IsRegistered()) << "the analytics object comes first";
  ASSERT_TRUE(Kestrum::Service<Client::GameSaves>::IsRegistered()) << "the save root is loaded at boot";
  EXPECT_TRUE(Kestrum::Service<Client::GameSession>::IsRegistered());
  EXPECT_TRUE(Kestrum::Service<engine::AttributionSdk>::IsRegistered());
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get()->levelState->currentLevel, 0) << "a new player";
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(SceneManager::Get().ActiveScene()->name(), "Level") << "the boot world loads the current level";
  EXPECT_TRUE(Kestrum::Service<engine::AnalyticsSdk>::Get()) << "the analytics object survives the load";
}

TEST_F(FrameServicesInitTest, ASecondBootKeepsTheFirstServices) {
  SceneManager::Get().LoadSceneNow("Boot");
  Client::GameSaves* saves = Kestrum::Service<Client::GameSaves>::Get();
  Client::GameSession* session = Kestrum::Service<Client::GameSession>::Get();
  engine::AnalyticsSdk* analytics = Kestrum::Service<engine::AnalyticsSdk>::Get();
  saves->levelState->currentLevel = 7;
  SceneManager::Get().LoadSceneNow("Boot");
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get(), saves) << "an already registered service is not created again";
  EXPECT_EQ(Kestrum::Service<Client::GameSession>::Get(), session);
  EXPECT_EQ(Kestrum::Service<engine::AnalyticsSdk>::Get(), analytics);
  EXPECT_EQ(saves->levelState->currentLevel, 7) << "progress in memory is kept";
}

}  // namespace
