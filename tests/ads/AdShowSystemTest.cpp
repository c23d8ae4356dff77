/*
 * Runs the ad rows of the level pipeline and checks how a request entity turns into a result that
 * lives for one frame. Within a frame the requester probe runs first, then the result strips,
 * AdShowSystem, AdDebugSystem, the observer probe and TestAdSystem. A result made in frame N is
 * therefore seen by the observer in N and by the requester in N + 1, just before the strips remove
 * it. Tests that need loaded ads call Build and let two frames pass before the request. The
 * test-interstitial key, the lookup by sender and the debugger taps are covered too.
 */
#include "frame/DevShortcuts.h"
#include "ads/AdShowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdDebugSystem.h"
#include "ads/AdTestSupport.h"
#include "ads/TestAdSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace {

using AdTest::Seen;
using Client::AdService;
using engine::AdKind;
using engine::AdOutcome;

class AdShowSystemTest : public AdTest::AdPipelineFixture {
 protected:
  long long Frame() const { return engine::Time::frameCount; }
};

// A reason why a request cannot be served: ads switched off, no ad loaded, or both. With ads
// active and an ad loaded the request would be shown, so that combination is no case here.
struct UnavailableCase {
  const char* name;
  bool adsActive;
  bool adLoaded;
};

class AdShowSystemUnavailableTest : public AdShowSystemTest, public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(AdShowSystemUnavailableTest, ARequestThatCannotBeShownFailsInTheFrameOfTheRequest) {
  const UnavailableCase& c = GetParam();
  if (!c.adLoaded) sdk.settings.defaultLoad = AdOutcome::Failure(204);
  AdService* service = MakeService(AdTest::MakeConfig(c.adsActive));
  Build(service);
  Frames(2);
  // Stops the test if the setup did not produce the case: with ads inactive the ad must still be
  // loaded, or the second case would only repeat the third.
  ASSERT_EQ(service->IsRewardedAdReady(), c.adLoaded);
  ASSERT_EQ(service->IsInterstitialReady(), c.adLoaded);

  requester->rewardedRequests = {"final.rv"};
  requester->interstitialRequests = {"finalScreen.next"};
  Frames(1);
  const long long requestFrame = Frame();
  EXPECT_EQ(observer->rewarded, (std::vector<Seen>{{requestFrame, "final.rv", false}}))
      << "systems after AdShowSystem see the failed result in the frame of the request";
  EXPECT_EQ(observer->interstitials, (std::vector<Seen>{{requestFrame, "finalScreen.next", false}}));
  // In the first frame the requester sees the result before the strips run; the second would
  // reveal a result that was not removed.
  Frames(2);
  EXPECT_EQ(requester->rewarded, (std::vector<Seen>{{requestFrame + 1, "final.rv", false}}))
      << "the requester sees it in the next frame, and only then";
  EXPECT_EQ(requester->interstitials, (std::vector<Seen>{{requestFrame + 1, "finalScreen.next", false}}));
  EXPECT_EQ(observer->rewarded.size(), 1u) << "the result lives for one frame";
  EXPECT_FALSE(sdk.IsShowing()) << "no ad is shown";
  EXPECT_EQ(world.EntityCount(), 0) << "the command entities are destroyed and the results stripped";
}

INSTANTIATE_TEST_SUITE_P(Cases, AdShowSystemUnavailableTest,
                         ::testing::Values(UnavailableCase{"NoAdLoaded", true, false},
                                           UnavailableCase{"AdsInactiveEvenWithAnAdLoaded", false, true},
                                           UnavailableCase{"AdsInactiveAndNoAd", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdShowSystemTest, WithoutAnAdServiceEveryRequestFails) {
  Build(nullptr);
  requester->rewardedRequests = {"hatPopup.buyAdRv"};
  Frames(1);
  EXPECT_EQ(observer->rewarded, (std::vector<Seen>{{Frame(), "hatPopup.buyAdRv", false}}))
      << "a level world without the service still answers";
}

// How the viewer treats a rewarded ad, and the completion flag its result must carry. The two
// inputs are separate because leaving early must forfeit a reward that the full ad would have
// given.
struct RewardedCase {
  const char* name;
  bool viewerEarnsReward;
  bool closeEarly;
  bool expectedComplete;
};

class AdShowSystemRewardedTest : public AdShowSystemTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(AdShowSystemRewardedTest, AWatchedRewardedAdIsAnsweredOnceForOneFrame) {
  const RewardedCase& c = GetParam();
  sdk.settings.viewerEarnsReward = c.viewerEarnsReward;
  AdService* service = MakeService(AdTest::MakeConfig());
  Build(service);
  Frames(2);
  requester->rewardedRequests = {"final.rv"};
  Frames(1);
  EXPECT_TRUE(sdk.IsShowing()) << "the ad is on screen";
  EXPECT_TRUE(observer->rewarded.empty()) << "no result while the ad shows";
  if (c.closeEarly) {
    Frames(1);
    sdk.CloseShownAd();
  }
  // FramesUntil tests its condition before each frame, so it stops right after the frame that
  // produced the result and Frame() below names that frame.
  ASSERT_TRUE(FramesUntil([&] { return !observer->rewarded.empty(); })) << "the closed ad is answered";
  const long long answerFrame = Frame();
  // Three extra frames let the requester see the result and would reveal a second one, or one that
  // stays on.
  Frames(3);
  EXPECT_EQ(observer->rewarded, (std::vector<Seen>{{answerFrame, "final.rv", c.expectedComplete}}))
      << "exactly one result with the sender, seen after AdShowSystem in the frame it was made";
  EXPECT_EQ(requester->rewarded, (std::vector<Seen>{{answerFrame + 1, "final.rv", c.expectedComplete}}))
      << "and by the requester in the next frame only";
  EXPECT_TRUE(observer->interstitials.empty()) << "a rewarded ad yields no interstitial result";
}

INSTANTIATE_TEST_SUITE_P(Cases, AdShowSystemRewardedTest,
                         ::testing::Values(RewardedCase{"WatchedToTheReward", true, false, true},
                                           RewardedCase{"ViewerDidNotEarnIt", false, false, false},
                                           RewardedCase{"ClosedBeforeTheEnd", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdShowSystemTest, AnInterstitialIsAnsweredWhenItCloses) {
  engine::LogCapture log;
  AdService* service = MakeService(AdTest::MakeConfig());
  Build(service);
  Frames(2);
  requester->interstitialRequests = {"finalScreen.next"};
  Frames(1);
  EXPECT_TRUE(sdk.IsShowing());
  ASSERT_TRUE(FramesUntil([&] { return !observer->interstitials.empty(); }));
  EXPECT_EQ(observer->interstitials, (std::vector<Seen>{{Frame(), "finalScreen.next", false}}));
  EXPECT_EQ(log.Count("ad finish"), 0) << "the test shortcut reacts only to its own sender";
}

TEST_F(AdShowSystemTest, SeveralFinishedAdsAreHandedOverInOrder) {
  AdService* service = MakeService(AdTest::MakeConfig());
  Build(service);
  // Fills the service's lists directly, as if these ads had ended between two runs, so no ad has
  // to be shown. A single run must hand over both results of each kind in list order.
  service->rewardAdResults = {{true, "a"}, {false, "b"}};
  service->interstitialResults = {{"c"}, {"d"}};
  Frames(1);
  EXPECT_EQ(observer->rewarded, (std::vector<Seen>{{Frame(), "a", true}, {Frame(), "b", false}}));
  EXPECT_EQ(observer->interstitials, (std::vector<Seen>{{Frame(), "c", false}, {Frame(), "d", false}}));
  EXPECT_TRUE(service->rewardAdResults.empty()) << "the service's lists are drained";
  EXPECT_TRUE(service->interstitialResults.empty());
}

TEST_F(AdShowSystemTest, KeyPAsksForATestInterstitialAndLogsItsEnd) {
  Client::ScopedDevShortcuts shortcuts;
  // Input state is shared by the whole process, so it is cleared before and after the test; a key
  // press left behind could ask for an ad in another test.
  engine::Input::Reset();
  engine::LogCapture log;
  Build(MakeService(AdTest::MakeConfig()));
  Frames(2);
  engine::Input::FeedKeyPress(engine::Key::P);
  Frames(1);
  EXPECT_EQ(log.Count("ad start"), 1) << "the key press asks for an ad";
  // TestAdSystem runs after AdShowSystem, so the request it made on the key press waits for this
  // frame.
  Frames(1);
  EXPECT_TRUE(sdk.IsShowing()) << "the test interstitial is shown in the next frame";
  EXPECT_EQ(log.Count("ad start"), 1) << "one press asks once";
  ASSERT_TRUE(FramesUntil([&] { return log.Count("ad finish") > 0; })) << "the closed ad is reported";
  EXPECT_EQ(observer->interstitials, (std::vector<Seen>{{Frame(), "debug", false}}))
      << "its result carries the debug sender";
  Frames(2);
  EXPECT_EQ(log.Count("ad finish"), 1) << "the result is reported in one frame only";
  engine::Input::Reset();
}

TEST_F(AdShowSystemTest, TheDebugSenderLogsAdFinishInTheFrameOfARefusal) {
  engine::LogCapture log;
  Build(MakeService(AdTest::MakeConfig(/*activeOnAndroid=*/false)));
  // Puts the request into the world before the frame, in place of the key press, so AdShowSystem
  // finds it in its first run. It refuses because ads are inactive, and TestAdSystem, running
  // later in that frame, finds the result.
  Client::EcsSystemsExtension::SetAdInterShow(world, Client::Systems::TestAdSystem::kSender);
  Frames(1);
  EXPECT_EQ(log.Count("ad finish"), 1) << "TestAdSystem sees the debug result in the same frame";
  Frames(2);
  EXPECT_EQ(log.Count("ad finish"), 1) << "the result is gone the next frame";
}

struct HasSenderCase {
  const char* name;
  std::vector<std::string> present;
  std::string asked;
  bool expected;
};

class AdHasSenderTest : public ::testing::TestWithParam<HasSenderCase> {};

TEST_P(AdHasSenderTest, FindsAnInterstitialResultBySenderName) {
  const HasSenderCase& c = GetParam();
  engine::ecs::World world;
  // Carrying the asked name, this entity would turn each expected false into true if the lookup
  // mixed up the result kinds.
  world.Add<Client::AdRewardedResult>(world.NewEntity()).senderName = c.asked;  // another kind never counts
  for (const std::string& sender : c.present) world.Add<Client::AdInterstitialResult>(world.NewEntity()).senderName = sender;
  engine::ecs::Filter& results = world.Filter<Client::AdInterstitialResult>().End();
  EXPECT_EQ(Client::EcsSystemsExtension::HasSender(world, results, c.asked), c.expected) << c.name;
}

// The near misses pin down an exact comparison: Debug differs in case and debug2 merely begins
// with the asked name. AmongOthers and Last put the match behind other results, so a lookup that
// stopped at the first one would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdHasSenderTest,
    ::testing::Values(HasSenderCase{"Empty", {}, "debug", false},
                      HasSenderCase{"OnlyOthers", {"finalScreen.next"}, "debug", false},
                      HasSenderCase{"AmongOthers", {"finalScreen.next", "debug", "x"}, "debug", true},
                      HasSenderCase{"Last", {"a", "b", "debug"}, "debug", true},
                      HasSenderCase{"CaseMatters", {"Debug"}, "debug", false},
                      HasSenderCase{"NoPrefixMatch", {"debug2"}, "debug", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdShowSystemTest, EverySixthDebugTapOpensTheDebugger) {
  AdService* service = MakeService(AdTest::MakeConfig());
  Build(service);
  const auto tap = [&] { world.Add<Client::AdDebuggerShowCmd>(world.NewEntity()); };
  for (int i = 0; i < 5; ++i) {
    tap();
    Frames(1);
  }
  EXPECT_EQ(sdk.DebuggerOpenCount(), 0) << "five taps do nothing visible";
  EXPECT_EQ(service->clickCountForShowDebugWindow, 5);
  tap();
  Frames(1);
  EXPECT_EQ(sdk.DebuggerOpenCount(), 1) << "the sixth tap opens the debugger";
  EXPECT_EQ(service->clickCountForShowDebugWindow, 0) << "and the count starts over";
  // The count starts from 0 again, reaches 6 within a single run and opens the debugger once, not
  // once per tap.
  for (int i = 0; i < 6; ++i) tap();
  Frames(1);
  EXPECT_EQ(sdk.DebuggerOpenCount(), 2) << "six taps in one frame open it once";
  EXPECT_EQ(world.EntityCount(), 0) << "every tap entity is destroyed";
}

TEST_F(AdShowSystemTest, TheTapCountCarriesOverToTheNextLevelWorld) {
  AdService* service = MakeService(AdTest::MakeConfig());
  for (int level = 0; level < 2; ++level) {
    // Each pass builds its own world and systems, while the service outside the loop keeps
    // clickCountForShowDebugWindow. The first level leaves the count at 3 and the second brings it
    // to 6.
    engine::ecs::World levelWorld;
    engine::ecs::Systems levelSystems(levelWorld);
    Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Ads})).AddTo(levelSystems);
    levelSystems.Inject(service);
    levelSystems.Init();
    for (int i = 0; i < 3; ++i) levelWorld.Add<Client::AdDebuggerShowCmd>(levelWorld.NewEntity());
    levelSystems.Run();
    levelSystems.Destroy();
  }
  EXPECT_EQ(sdk.DebuggerOpenCount(), 1) << "three taps in each of two levels make six";
}

}  // namespace
