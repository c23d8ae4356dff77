#include "ads/AdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdTestSupport.h"
#include "engine/core/Log.h"

namespace {

using AdTest::kInterstitialId;
using AdTest::kRewardedId;
using Client::AdService;
using engine::AdKind;
using engine::AdOutcome;

// Game times at which the SDK received loads of `unit`, and at which it reported failures.
struct LoadTimeline {
  std::vector<float> loads;
  std::vector<float> failures;
};

// Splits the SDK's history for one ad unit into two lists, both in history order. While every load
// so far has failed, failures[n] answers loads[n], so loads[n + 1] - failures[n] is the delay the
// service waited.
LoadTimeline Timeline(const engine::AdMediationSdk& sdk, const std::string& unit) {
  LoadTimeline t;
  for (const auto& r : sdk.History()) {
    if (r.adUnitId != unit) continue;
    // A failure entry also starts with "load ", so it has to be excluded here or each failure
    // would count as another request.
    if (r.what.rfind("load ", 0) == 0 && r.what != "load failed") t.loads.push_back(r.time);
    if (r.what == "load failed") t.failures.push_back(r.time);
  }
  return t;
}

class AdServiceTest : public AdTest::AdFixture {};

TEST_F(AdServiceTest, InitStartsTheSdkAndLoadsBothKindsOnceItIsReady) {
  engine::LogCapture log;
  AdService* service = MakeService(AdTest::MakeConfig());
  EXPECT_TRUE(service->canAdShow) << "on Linux the Android flag applies";
  EXPECT_TRUE(sdk.HasSdkKey()) << "the key from the settings reaches the SDK";
  EXPECT_FALSE(sdk.IsInitialized()) << "initialisation answers between frames";
  Frames(1);
  EXPECT_EQ(log.Count("Admed| Initialized"), 1) << "the service logs the SDK's initialisation";
  Frames(1);
  EXPECT_TRUE(service->IsInterstitialReady()) << "the interstitial of the Android unit id is loaded";
  EXPECT_TRUE(service->IsRewardedAdReady()) << "the rewarded ad of the Android unit id is loaded";
  EXPECT_EQ(log.Count("Admed| OnInterstitialLoaded"), 1);
  EXPECT_EQ(log.Count("Admed| OnRewardedAdLoaded"), 1);
  EXPECT_TRUE(sdk.IsInterstitialReady(kInterstitialId)) << "the Android interstitial id is used on Linux";
  EXPECT_TRUE(sdk.IsRewardedAdReady(kRewardedId));
  for (const std::string& line : log.Lines())
    EXPECT_EQ(line.find("test-account-key"), std::string::npos) << "the account key is never logged: " << line;
}

TEST_F(AdServiceTest, InactiveAdsStillStartTheSdk) {
  AdService* service = MakeService(AdTest::MakeConfig(/*activeOnAndroid=*/false));
  EXPECT_FALSE(service->canAdShow) << "the Android flag is off";
  Frames(2);
  EXPECT_TRUE(service->IsRewardedAdReady()) << "ads load even while they may not be shown";
}

TEST_F(AdServiceTest, RetryDelayDoublesUpTo64Seconds) {
  // The delay is 2 to the power of the attempt with the exponent held at 6: attempt 5 gives 32,
  // attempt 6 gives 64, and 40 still gives 64. These powers of two are exact floats, so plain
  // equality is enough.
  const std::vector<std::pair<int, float>> cases = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
  for (const auto& [attempt, seconds] : cases)
    EXPECT_EQ(AdService::RetryDelay(attempt), seconds) << "after " << attempt << " failed loads";
}

TEST_F(AdServiceTest, FailedLoadsAreRetriedAfter2Then4Then8Seconds) {
  engine::LogCapture log;
  sdk.ScriptLoads(AdKind::Interstitial, {AdOutcome::Failure(204), AdOutcome::Failure(204), AdOutcome::Failure(-1009)});
  AdService* service = MakeService(AdTest::MakeConfig());
  // The waits add up to 2 + 4 + 8 = 14 s and each answer costs a frame of 0.25 s, so 20 s leaves
  // room for the fourth load to be answered.
  RunUntil(20);
  const LoadTimeline t = Timeline(sdk, kInterstitialId);
  ASSERT_EQ(t.failures.size(), 3u) << "three scripted failures";
  ASSERT_EQ(t.loads.size(), 4u) << "the first load and three retries";
  EXPECT_FLOAT_EQ(t.loads[1] - t.failures[0], 2) << "the first retry waits 2 s";
  EXPECT_FLOAT_EQ(t.loads[2] - t.failures[1], 4) << "the second retry waits 4 s";
  EXPECT_FLOAT_EQ(t.loads[3] - t.failures[2], 8) << "the third retry waits 8 s";
  EXPECT_TRUE(service->IsInterstitialReady()) << "the fourth load succeeds";
  EXPECT_EQ(service->interstitialRetryAttempt(), 0) << "a success resets the count";
  EXPECT_EQ(log.Count("Admed| OnInterstitialFailed id=inter-android; errorCode=204"), 2);
  EXPECT_EQ(log.Count("Admed| OnInterstitialFailed id=inter-android; errorCode=-1009"), 1);
  EXPECT_TRUE(service->IsRewardedAdReady()) << "rewarded ads keep their own cycle";
}

TEST_F(AdServiceTest, ASuccessInBetweenStartsTheDelaysOverAt2Seconds) {
  engine::LogCapture log;
  // The script runs across a shown ad: loads 1 and 2 fail, load 3 succeeds and is shown, load 4 is
  // the reload after it closes and fails, and load 5 takes the SDK's default outcome.
  sdk.ScriptLoads(AdKind::Rewarded, {AdOutcome::Failure(204), AdOutcome::Failure(204), AdOutcome::Success(),
                                     AdOutcome::Failure(204)});
  AdService* service = MakeService(AdTest::MakeConfig());
  ASSERT_TRUE(FramesUntil([&] { return service->IsRewardedAdReady(); })) << "the third load succeeds";
  ASSERT_TRUE(service->ShowRewardedAd("final.rv"));
  RunUntil(engine::Time::time + 10);
  const LoadTimeline t = Timeline(sdk, kRewardedId);
  ASSERT_EQ(t.failures.size(), 3u);
  ASSERT_EQ(t.loads.size(), 5u) << "first load, two retries, the reload after the ad, one retry";
  EXPECT_FLOAT_EQ(t.loads[1] - t.failures[0], 2);
  EXPECT_FLOAT_EQ(t.loads[2] - t.failures[1], 4);
  // failures[2] answers loads[3], because the successful loads[2] left no failure entry. Three
  // failures counted without a reset would give 2^3 = 8 s here.
  EXPECT_FLOAT_EQ(t.loads[4] - t.failures[2], 2) << "after a success the next failure waits 2 s again, not 8";
  EXPECT_EQ(log.Count("Admed| OnRewardedAdFailed id=rv-android; errorCode=204"), 3);
}

TEST_F(AdServiceTest, TheDelayStopsGrowingAt64SecondsWhileTheCountGoesOn) {
  sdk.settings.defaultLoad = AdOutcome::Failure(204);
  AdService* service = MakeService(AdTest::MakeConfig());
  // The seven waits add up to 190 s; the extra 10 s take in the one-frame answers but fall short
  // of another 64 s wait. That makes the first load plus seven retries, and the eight failures
  // counted below.
  RunUntil(2 + 4 + 8 + 16 + 32 + 64 + 64 + 10);
  const LoadTimeline t = Timeline(sdk, kInterstitialId);
  ASSERT_GE(t.loads.size(), 8u);
  EXPECT_FLOAT_EQ(t.loads[6] - t.failures[5], 64) << "the sixth retry waits 64 s";
  EXPECT_FLOAT_EQ(t.loads[7] - t.failures[6], 64) << "the seventh too";
  EXPECT_EQ(service->interstitialRetryAttempt(), 8) << "eight failures counted";
}

struct HiddenCase {
  const char* name;
  bool viewerEarnsReward;
  bool expectedComplete;
};

class AdServiceRewardedTest : public AdServiceTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(AdServiceRewardedTest, AClosedRewardedAdQueuesItsOutcomeAndLoadsTheNext) {
  sdk.settings.viewerEarnsReward = GetParam().viewerEarnsReward;
  AdService* service = MakeService(AdTest::MakeConfig());
  Frames(2);
  ASSERT_TRUE(service->ShowRewardedAd("hatPopup.buyAdRv")) << "a loaded ad is shown";
  EXPECT_FALSE(service->IsRewardedAdReady()) << "the shown ad is no longer ready";
  ASSERT_TRUE(FramesUntil([&] { return !service->rewardAdResults.empty(); })) << "the ad closes";
  ASSERT_EQ(service->rewardAdResults.size(), 1u) << "one outcome per ad";
  EXPECT_EQ(service->rewardAdResults[0].senderName, "hatPopup.buyAdRv") << "the outcome names its sender";
  EXPECT_EQ(service->rewardAdResults[0].isComplete, GetParam().expectedComplete);
  // The reload is requested as the ad hides, so one more frame is enough for its answer.
  Frames(1);
  EXPECT_TRUE(service->IsRewardedAdReady()) << "the next ad was loaded at once";
  EXPECT_EQ(service->rewardAdResults.size(), 1u) << "no second outcome";
  ASSERT_TRUE(service->ShowRewardedAd("final.rv"));
  // Turned off after the second show call and before that ad ends. In the first case a reward flag
  // kept from the earlier ad would make this second outcome complete.
  sdk.settings.viewerEarnsReward = false;
  ASSERT_TRUE(FramesUntil([&] { return service->rewardAdResults.size() == 2; }));
  EXPECT_FALSE(service->rewardAdResults[1].isComplete) << "the earned reward of the first ad does not carry over";
}

INSTANTIATE_TEST_SUITE_P(Cases, AdServiceRewardedTest,
                         ::testing::Values(HiddenCase{"WatchedToTheReward", true, true},
                                           HiddenCase{"ClosedBeforeTheReward", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdServiceTest, ShowWithoutALoadedAdChangesNothing) {
  // Only the first interstitial load fails and its retry waits 2 s, so nothing is loaded when the
  // show is asked for after two frames.
  sdk.ScriptLoads(AdKind::Interstitial, {AdOutcome::Failure(204)});
  AdService* service = MakeService(AdTest::MakeConfig());
  Frames(2);
  EXPECT_FALSE(service->ShowInterstitial("finalScreen.next")) << "no interstitial is loaded";
  EXPECT_FALSE(sdk.IsShowing()) << "nothing is shown";
  // Eight frames are 2 s, twice as long as a shown ad lasts, so the outcome of an ad started by
  // mistake would have arrived by then.
  Frames(8);
  EXPECT_TRUE(service->interstitialResults.empty()) << "a refused show has no later outcome";
}

TEST_F(AdServiceTest, AnAdThatFailsToDisplayIsAnsweredAndReplaced) {
  engine::LogCapture log;
  AdService* service = MakeService(AdTest::MakeConfig());
  Frames(2);
  // Scripted after the loads, so both ads are ready and the show calls return true; the failure
  // arrives as an event in the next frame.
  sdk.ScriptDisplays(AdKind::Interstitial, {AdOutcome::Failure(-23)});
  sdk.ScriptDisplays(AdKind::Rewarded, {AdOutcome::Failure(-23)});
  ASSERT_TRUE(service->ShowInterstitial("finalScreen.next"));
  ASSERT_TRUE(service->ShowRewardedAd("final.rv"));
  Frames(1);
  ASSERT_EQ(service->interstitialResults.size(), 1u) << "the requester is answered instead of waiting forever";
  EXPECT_EQ(service->interstitialResults[0].senderName, "finalScreen.next");
  ASSERT_EQ(service->rewardAdResults.size(), 1u);
  EXPECT_EQ(service->rewardAdResults[0].senderName, "final.rv");
  EXPECT_FALSE(service->rewardAdResults[0].isComplete) << "an ad never shown earns nothing";
  EXPECT_TRUE(log.Contains("Admed| OnInterstitialDisplayFailed id=inter-android; errorCode=-23"));
  Frames(1);
  EXPECT_TRUE(service->IsInterstitialReady()) << "a new interstitial is loaded";
  EXPECT_TRUE(service->IsRewardedAdReady()) << "a new rewarded ad is loaded";
}

TEST_F(AdServiceTest, ADestroyedServiceHearsNoMoreEventsAndLeavesTheLocator) {
  AdService* service = MakeService(AdTest::MakeConfig());
  Kestrum::Service<AdService>::SetSceneOwned(service);
  Frames(2);
  ASSERT_TRUE(service->ShowRewardedAd("final.rv"));
  // The ad shown above lasts 1 s and only one frame passes before the locator is checked, so the
  // ad hides after the service is gone.
  engine::GameObject::Destroy(service->gameObject());
  Frames(1);
  EXPECT_FALSE(Kestrum::Service<AdService>::IsRegistered()) << "the locator forgets a destroyed service";
  Frames(8);  // the ad hides: its events must reach no dead service
  EXPECT_EQ(sdk.Rewarded.OnAdHiddenEvent.Count(), 0) << "every subscription was dropped";
  EXPECT_EQ(sdk.OnSdkInitializedEvent.Count(), 0);
}

}  // namespace
