/*
 * Runs the music system over a small world and checks which phase it picks for a race, for the
 * results screen and for an ad covering either. Each test adds the record that calls for some
 * music, runs frames, shows an interstitial and waits for it to end.
 */
#include <gtest/gtest.h>

#include "engine/ecs/Systems.h"
#include "engine/scene/Loop.h"
#include "engine/sdk/AdMediationSdk.h"
#include "match/MatchComponents.h"
#include "sound/MusicSystem.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

using Phase = Systems::MusicSystem::Phase;

// The music system alone over a world, with the ad stand-in showing real ads.
class MusicSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    // With no delays an ad can be shown one frame after it was requested, and it then lasts one
    // second.
    sdk.settings.initDelay = 0;
    sdk.settings.loadDelay = 0;
    sdk.settings.showDuration = 1;
    sdk.SetSdkKey("music-test-key");
    sdk.InitializeSdk();
    music = &systems.Add<Systems::MusicSystem>();
    // Injections are resolved before Init, so the system has what it needs when it starts.
    systems.ResolveInjections();
    systems.Init();
  }
  void TearDown() override {
    systems.Destroy();
    testsupport::ResetProcessState();
  }
  // The engine frame comes first, so the systems see the ad's state as of the same frame. At 0.25
  // s a frame, 8 frames make 2 s, twice an ad's length.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::Loop::RunFrame(0.25f);
      systems.Run();
    }
  }
  void ShowInterstitial() {
    sdk.LoadInterstitial("unit");
    // Gives the requested ad a frame to finish loading before it is shown.
    Frames(1);
    sdk.ShowInterstitial("unit");
  }

  engine::AdMediationSdk& sdk = engine::AdMediationSdk::Get();
  engine::ecs::World world;
  // Declared after the world it is built on: members are destroyed in reverse order, so the
  // systems go first.
  engine::ecs::Systems systems{world};
  Systems::MusicSystem* music = nullptr;
};

TEST_F(MusicSystemTest, TheMusicFallsSilentWhileAnAdShowsAndComesBackToTheMomentAfter) {
  world.Get<GameState>(world.NewEntity()).state = GameState::State::Run;
  Frames(1);
  ASSERT_EQ(music->phase(), Phase::Race) << "a running race has the race music";

  ShowInterstitial();
  ASSERT_TRUE(sdk.IsShowing());
  Frames(1);
  EXPECT_EQ(music->phase(), Phase::Ad) << "the music is silent under the ad";

  Frames(8);
  ASSERT_FALSE(sdk.IsShowing()) << "a one-second ad has ended after two seconds";
  EXPECT_EQ(music->phase(), Phase::Race) << "the race music comes back once the ad is gone";
}

TEST_F(MusicSystemTest, TheResultsMusicComesBackAfterAnAdOnTheResultsScreen) {
  // The returned record is not needed; the call is there to put a results screen into the world.
  world.Get<FinalStatsScreen>(world.NewEntity());
  Frames(1);
  ASSERT_EQ(music->phase(), Phase::Results);
  ShowInterstitial();
  Frames(1);
  EXPECT_EQ(music->phase(), Phase::Ad);
  Frames(8);
  EXPECT_EQ(music->phase(), Phase::Results) << "the results screen keeps its music after the ad";
}

// The mix depends on the phase alone, so it is checked without a world or a running system.
TEST(MusicMixTest, AnAdSilencesBothLayers) {
  const Systems::MusicSystem::Mix mix = Systems::MusicSystem::MixOf(Phase::Ad);
  EXPECT_EQ(mix.theme, 0.0f);
  EXPECT_EQ(mix.drive, 0.0f);
  EXPECT_GT(mix.fadeSeconds, 0.0f) << "the music fades out rather than clicking off";
}

}  // namespace
}  // namespace Client
