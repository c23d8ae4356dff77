/*
 * Boots a scene with the real boot behaviours, follows it into a level scene and checks that a
 * single ad service is registered, outlives scene loads and answers the requests of the level's
 * world. The fixture registers both scenes as builder callbacks, so nothing of them exists until a
 * test loads "Boot". The builders hand out pointers to the fixture's configs, which therefore have
 * to live as long as the scenes. Services are shared by the whole process and are reset on both
 * sides of each test.
 */
#include <gtest/gtest.h>

#include "support/GameServicesSupport.h"

#include "ads/AdTestSupport.h"
#include "engine/core/Log.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/BootBehaviours.h"
#include "frame/Config.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "frame/LevelStartup.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"
#include "match/GameSession.h"
#include "support/SaveTestSupport.h"

namespace {

using Client::AdService;
using engine::GameObject;
using engine::SceneManager;

// The boot scene with its real services, leading to a level scene with the real startup.
class AdBootTest : public AdTest::AdFixture {
 protected:
  void SetUp() override {
    AdFixture::SetUp();
    // Without this reset, a service left by an earlier test could be taken for the one that this
    // boot registers.
    ResetServices();
    hats.hats.resize(1);
    // The only group holds the one level "Level", which has to match the scene name registered
    // below, since the boot leads there.
    groups.groups = {{"g", "", {"Level"}}};
    SceneManager::Get().Register("Boot", [this](engine::Scene&) {
      AddBootBehaviours(GameObject::Create("Boot"), Client::BootAssets{&config, &groups, &hats, &adConfig});
    });
    SceneManager::Get().Register("Level", [](engine::Scene&) {
      Client::AddLevelStartup(GameObject::Create("level"), nullptr, nullptr, nullptr, nullptr);
    });
  }
  void TearDown() override {
    AdFixture::TearDown();
    ResetServices();
  }
  static void ResetServices() { testsupport::ResetGameServices(); }
  // Boots and runs until the level's world exists.
  engine::ecs::World& BootIntoLevel() {
    // LoadSceneNow only brings up the boot scene; the change to the level happens in the frames
    // after it.
    EXPECT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
    Frames(2);
    EXPECT_EQ(SceneManager::Get().ActiveScene()->name(), "Level") << "the boot world loads the level";
    auto* startup = SceneManager::Get().ActiveScene()->FindRoot("level")->GetComponent<Client::EcsStartup>();
    return *startup->world();
  }

  SaveTest::TempDataDir dir;
  Client::Config config;
  Client::LevelGroupConfig groups;
  Client::HatConfig hats;
  Client::AdConfig adConfig = AdTest::MakeConfig();
};

TEST_F(AdBootTest, BootCreatesOneServiceOnAPersistentObject) {
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
  AdService* service = Kestrum::Service<AdService>::Get(false);
  ASSERT_NE(service, nullptr) << "the ad service is registered at boot";
  EXPECT_EQ(service->gameObject()->name, "AdService");
  EXPECT_EQ(service->gameObject()->scene(), SceneManager::Get().PersistentScene()) << "it survives scene loads";
  EXPECT_TRUE(sdk.HasSdkKey()) << "Init handed the account key to the SDK";
  EXPECT_TRUE(service->canAdShow);
  Frames(3);
  EXPECT_EQ(Kestrum::Service<AdService>::Get(false), service) << "the level load keeps the service";
  EXPECT_TRUE(service->IsRewardedAdReady()) << "the service loaded its ads";

  // The boot behaviours run a second time here and find a service already registered, which they
  // have to leave in place.
  SceneManager::Get().LoadSceneNow("Boot");
  EXPECT_EQ(Kestrum::Service<AdService>::Get(false), service) << "a second boot keeps the first service";
  int holders = 0;
  // Counted by object name, because the registry hands out one service and would not reveal a
  // spare object left beside it.
  for (const auto& o : SceneManager::Get().PersistentScene()->objects()) holders += o->name == "AdService" ? 1 : 0;
  EXPECT_EQ(holders, 1) << "no second AdService object";
}

TEST_F(AdBootTest, BootWithoutAdSettingsRunsTheServiceWithAdsOff) {
  // Registering "Boot" again replaces the fixture's builder; the new one differs only in passing
  // null for the ad settings.
  SceneManager::Get().Register("Boot", [this](engine::Scene&) {
    AddBootBehaviours(GameObject::Create("Boot"), Client::BootAssets{&config, &groups, &hats, nullptr});
  });
  // Capturing starts before the load, since the missing key is reported during the boot.
  engine::LogCapture log;
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("Boot"));
  AdService* service = Kestrum::Service<AdService>::Get(false);
  ASSERT_NE(service, nullptr) << "requests still get answers without settings";
  EXPECT_FALSE(service->canAdShow) << "no settings, no ads";
  EXPECT_TRUE(log.Contains("AdSdk| no account key")) << "the missing key is reported";
}

TEST_F(AdBootTest, TheLevelWorldHandlesAdRequestsWithTheRegisteredService) {
  engine::ecs::World& world = BootIntoLevel();
  // Loading an ad takes some frames, and the request below needs a loaded one to be shown at once.
  ASSERT_TRUE(FramesUntil([] { return Kestrum::Service<AdService>::Get(false)->IsRewardedAdReady(); }));
  Client::EcsSystemsExtension::SetAdRvShow(world, "final.rv");
  Frames(1);
  EXPECT_TRUE(sdk.IsShowing()) << "the level world's AdShowSystem shows through the registered service";
  EXPECT_EQ(world.Filter<Client::AdRewardedShowCmd>().End().Count(), 0) << "the command was handled";

  engine::LogCapture log;
  // The interstitial is loaded but cannot display while the rewarded ad is on screen.
  Client::EcsSystemsExtension::SetAdInterShow(world, "debug");
  // The log line is the only trace of the interstitial's answer that is checked here. The rewarded
  // ad is still running at this point, so the single line counted below can only belong to the
  // refused interstitial.
  ASSERT_TRUE(FramesUntil([&] { return log.Count("ad finish") > 0; }))
      << "the refused interstitial is still answered, and TestAdSystem reports it";
  EXPECT_TRUE(sdk.IsShowing()) << "the rewarded ad is still on screen";
  EXPECT_EQ(log.Count("ad finish"), 1);

  ASSERT_TRUE(FramesUntil([&] { return world.Filter<Client::AdRewardedResult>().End().Count() > 0; }))
      << "the rewarded ad ends with a result in the level world";
  // The result has to be read now: the next run of the world strips it, as the last check shows.
  const engine::ecs::Entity result = world.Filter<Client::AdRewardedResult>().End().First();
  EXPECT_EQ(world.Get<Client::AdRewardedResult>(result).senderName, "final.rv");
  EXPECT_TRUE(world.Get<Client::AdRewardedResult>(result).isComplete);
  Frames(1);
  EXPECT_EQ(world.Filter<Client::AdRewardedResult>().End().Count(), 0) << "stripped at its point in the next run";
}

}  // namespace
