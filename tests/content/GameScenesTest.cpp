/*
 * Checks that the game's scenes are registered by name and that the boot scene is wired to the
 * shipped assets. The first test compares the SceneManager's names with the level files and the
 * level groups. The second builds the boot scene under a name of its own, loads it and inspects
 * the components on its "Boot" object. Since loading starts services, the fixture redirects the
 * data directory to a temporary folder around each test.
 */
#include <gtest/gtest.h>

#include "support/GameServicesSupport.h"

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/LevelFile.h"
#include <unistd.h>

#include <filesystem>

#include "ads/AdService.h"
#include "engine/core/DataDirectory.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"
#include "engine/scene/SceneManager.h"
#include "frame/EcsStartup_AppInit.h"
#include "frame/ServicesInit.h"

namespace Client {
namespace {

// Loading the boot scene starts the process services: each test gets its own data folder
// and leaves no service behind.
class ContentGameScenesTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the path, so it is emptied first.
    dir_ = std::filesystem::temp_directory_path() / ("ft-content-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
  }
  void TearDown() override {
    // The services go before the folder does, so that none of them is still using files there.
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir_);
  }
  static void ResetServices() { testsupport::ResetGameServices(); }
  std::filesystem::path dir_;
};

TEST_F(ContentGameScenesTest, RegistersTheBootSceneAndEveryShippedLevelByName) {
  RegisterGameScenes();
  const auto& scenes = engine::SceneManager::Get();
  EXPECT_TRUE(scenes.IsRegistered(kBootSceneName)) << "the game starts in the boot scene";
  for (const std::string& file : ContentCatalog::ShippedLevelFiles())
    EXPECT_TRUE(scenes.IsRegistered(LevelFile::LevelNameOf(file))) << file << " should be a scene";
  // Groups name levels directly, while the loop above derives the names from files. A misspelt
  // level in a group therefore shows up only here.
  for (const auto& group : ShippedGameAssets().levelGroups.groups)
    for (const std::string& name : group.levels) EXPECT_TRUE(scenes.IsRegistered(name)) << "group level " << name;
}

TEST_F(ContentGameScenesTest, TheBootSceneHoldsTheServicesAndTheBootWorldWithTheShippedAssets) {
  const GameAssets& assets = ShippedGameAssets();
  // The lambda holds `assets` by reference; that works because LoadSceneNow runs it before this
  // test returns.
  engine::SceneManager::Get().Register("BootUnderTest", [&](engine::Scene& s) { BuildBootScene(s, assets); });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("BootUnderTest"));
  engine::GameObject* boot = engine::SceneManager::Get().ActiveScene()->FindRoot("Boot");
  ASSERT_NE(boot, nullptr) << "the boot scene has its object \"Boot\"";
  auto* services = boot->GetComponent<ServicesInit>();
  ASSERT_NE(services, nullptr) << "the service start-up sits on Boot";
  // Addresses are compared here and below, so a component that points to an equal copy of the
  // assets fails.
  EXPECT_EQ(services->hatConfig, &assets.hats) << "the saves are completed against the shipped hats";
  EXPECT_EQ(services->adConfig, &assets.ads) << "the ad service gets the shipped ad settings";
  auto* app = boot->GetComponent<EcsStartup_AppInit>();
  ASSERT_NE(app, nullptr) << "the boot world sits on Boot";
  EXPECT_EQ(app->levelGroupConfig, &assets.levelGroups) << "the boot world loads from the shipped level groups";
  EXPECT_EQ(app->config, &assets.config);
}

}  // namespace
}  // namespace Client
