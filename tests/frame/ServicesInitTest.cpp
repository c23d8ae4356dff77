/*
 * Boots the services in a small engine set-up and checks the service locator around scene loads.
 * The fixture registers two scenes: Boot, which adds the boot behaviours, and Level, which holds
 * one object. Loading Boot registers the services at once, while the change to Level waits for the
 * next frame, so a test picks the state it sees by running a frame or not. Service pointers taken
 * before a step are compared with those found after it.
 */
#include <gtest/gtest.h>

#include "support/GameServicesSupport.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdService.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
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
    testsupport::ResetProcessState();
    std::string name = "ft-services-";
    name += std::to_string(::getpid());  // one folder per test process
    dir = std::filesystem::temp_directory_path() / name;
    // Removes a folder left by an earlier process with the same id, so each test starts without a
    // save; a missing folder is no error.
    std::filesystem::remove_all(dir);
    // Set before a scene is loaded, because boot loads the saves and has to look in this folder.
    engine::DataDirectory::SetOverride(dir.string());
    hats.hats.resize(3);
    // One group with one level, so level 0, where a new player stands, is the scene Level.
    groups.groups = {{"g", "", {"Level"}}};
    // The callback runs on each load of Boot, not here. The boot assets are pointers to this
    // fixture's members, so these must outlive the scenes built from them; TearDown resets the
    // process state while they still exist.
    SceneManager::Get().Register("Boot", [this](engine::Scene&) {
      AddBootBehaviours(GameObject::Create("Boot"), Client::BootAssets{&config, &groups, &hats, nullptr});
    });
    SceneManager::Get().Register("Level", [](engine::Scene&) { GameObject::Create("level"); });
  }
  void TearDown() override {
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  Client::Config config;
  Client::LevelGroupConfig groups;
  Client::HatConfig hats;
};

TEST_F(FrameServicesInitTest, BootRegistersTheServicesInTheirOrderThenLoadsTheCurrentLevel) {
  engine::LogCapture log;
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
  std::vector<std::string> registered;
  // rfind limited to position 0 is a starts-with test. The prefix is 10 characters long, so
  // "Services| ads" leaves "ads".
  for (const std::string& line : log.Lines())
    if (line.rfind("Services| ", 0) == 0) registered.push_back(line.substr(10));
  EXPECT_EQ(registered, (std::vector<std::string>{"analytics", "saves", "session", "ads", "attribution"}))
      << "each service is registered once, in this order";
  EXPECT_TRUE(Kestrum::Service<engine::AnalyticsSdk>::IsRegistered());
  ASSERT_TRUE(Kestrum::Service<Client::GameSaves>::IsRegistered()) << "the save root is loaded at boot";
  EXPECT_TRUE(Kestrum::Service<Client::GameSession>::IsRegistered());
  EXPECT_TRUE(Kestrum::Service<Client::AdService>::IsRegistered());
  EXPECT_TRUE(Kestrum::Service<engine::AttributionSdk>::IsRegistered());
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get()->levelState->currentLevel, 0) << "a new player";
  EXPECT_EQ(SceneManager::Get().ActiveScene()->name(), "Boot") << "the level loads only when the boot world runs";
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(SceneManager::Get().ActiveScene()->name(), "Level") << "the boot world loads the current level";
}

// The scene objects among the services live on across the load, still registered: the
// locator reads empty for a destroyed object, so these checks never touch a dead one.
TEST_F(FrameServicesInitTest, EveryServiceSurvivesTheLoadOfTheLevel) {
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
  Client::GameSaves* saves = Kestrum::Service<Client::GameSaves>::Get();
  Client::GameSession* session = Kestrum::Service<Client::GameSession>::Get();
  engine::AnalyticsSdk* analytics = Kestrum::Service<engine::AnalyticsSdk>::Get();
  Client::AdService* ads = Kestrum::Service<Client::AdService>::Get();
  engine::AttributionSdk* attribution = Kestrum::Service<engine::AttributionSdk>::Get();
  // A null pointer here would equal a null pointer after the load, and the comparisons below would
  // pass without a service.
  ASSERT_NE(analytics, nullptr);
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(attribution, nullptr);
  engine::Loop::RunFrame(1.0f / 60);
  ASSERT_EQ(SceneManager::Get().ActiveScene()->name(), "Level");
  EXPECT_EQ(SceneManager::Get().ActiveScene()->FindRoot("Boot"), nullptr) << "the boot scene is gone";

  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get(), saves);
  EXPECT_EQ(Kestrum::Service<Client::GameSession>::Get(), session);
  EXPECT_EQ(Kestrum::Service<engine::AnalyticsSdk>::Get(), analytics) << "the analytics object survives the load";
  EXPECT_EQ(Kestrum::Service<Client::AdService>::Get(), ads) << "the ad service survives the load";
  EXPECT_EQ(Kestrum::Service<engine::AttributionSdk>::Get(), attribution) << "the attribution object survives the load";
  EXPECT_EQ(engine::AnalyticsSdk::Instance(), Kestrum::Service<engine::AnalyticsSdk>::Get())
      << "the level world's analytics reporter is the registered one";
  // The EXPECT checks above do not stop the test, so a lost service can still read as null here.
  if (engine::AnalyticsSdk* alive = Kestrum::Service<engine::AnalyticsSdk>::Get()) {
    // Reported first, then sent: a size of 1 below means that this is the only event sent so far.
    alive->ReportEvent("probe", {});
    alive->SendBufferedEvents();
    EXPECT_EQ(alive->SentEvents().size(), 1u) << "the surviving object still works";
  }
}

TEST_F(FrameServicesInitTest, ASecondBootKeepsTheFirstServices) {
  SceneManager::Get().LoadSceneNow("Boot");
  Client::GameSaves* saves = Kestrum::Service<Client::GameSaves>::Get();
  Client::GameSession* session = Kestrum::Service<Client::GameSession>::Get();
  engine::AnalyticsSdk* analytics = Kestrum::Service<engine::AnalyticsSdk>::Get();
  // A mark that exists in memory only: a second boot that made a new record would lose it, which
  // the pointer comparison alone could miss if the new object got the same address.
  saves->levelState->currentLevel = 7;
  SceneManager::Get().LoadSceneNow("Boot");
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get(), saves) << "an already registered service is not created again";
  EXPECT_EQ(Kestrum::Service<Client::GameSession>::Get(), session);
  EXPECT_EQ(Kestrum::Service<engine::AnalyticsSdk>::Get(), analytics);
  EXPECT_EQ(saves->levelState->currentLevel, 7) << "progress in memory is kept";
}

}  // namespace
