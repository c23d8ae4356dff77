/*
 * Drives the ad SDK through the engine's frame loop and checks which events it delivers, in what
 * order and after how long. Calls ask for initialisation, loads and shows; the answers arrive as
 * events while frames run, and the fixture's handlers write them as text into one list that the
 * tests compare. Settings fix the delays and the length of an ad, and scripted outcomes replace
 * the default success for the next loads or displays. The SDK is one shared object, so it is reset
 * before and after each test.
 */
#include "engine/sdk/AdMediationSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"

namespace {

using engine::AdErrorCode::kAdNotReady;
using engine::AdErrorCode::kFullscreenAdAlreadyShowing;
using engine::AdErrorCode::kNoFill;
using engine::AdErrorCode::kNotInitialized;
using engine::AdKind;
using engine::AdMediationSdk;
using engine::AdOutcome;

// Two frames make 0.5 s and four make the 1 s that an ad lasts here; the frame counts in the tests
// follow from that.
constexpr float kFrame = 0.25f;  // exact in binary, so event times compare exactly
const std::string kUnit = "unit-inter";
const std::string kRvUnit = "unit-rv";

// Records every event the SDK delivers as "event unit [code]", in delivery order.
class AdMediationSdkTest : public ::testing::Test {
 protected:
  // The SDK is reset before Listen because a reset drops the handlers; in the other order the list
  // would stay empty. With both delays at 0, one frame is enough to get an answer.
  void SetUp() override {
    engine::SceneManager::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    sdk.Reset();
    sdk.settings.initDelay = 0;
    sdk.settings.loadDelay = 0;
    sdk.settings.showDuration = 1;
    Listen(sdk.Interstitial);
    Listen(sdk.Rewarded);
    sdk.OnSdkInitializedEvent.Add([this] { events.push_back("initialized"); });
  }
  // The handlers capture the fixture, and the SDK outlives it, so they have to be dropped before
  // the fixture goes away.
  void TearDown() override {
    sdk.Reset();
    engine::SceneManager::Get().Reset();
  }
  // The text does not name the ad kind; entries can be told apart because the tests use a
  // different unit id for each kind.
  void Listen(engine::AdKindEvents& e) {
    e.OnAdLoadedEvent.Add([this](const std::string& id) { events.push_back("loaded " + id); });
    e.OnAdLoadFailedEvent.Add(
        [this](const std::string& id, int code) { events.push_back("load failed " + id + " " + std::to_string(code)); });
    e.OnAdDisplayFailedEvent.Add([this](const std::string& id, int code) {
      events.push_back("display failed " + id + " " + std::to_string(code));
    });
    e.OnAdDisplayedEvent.Add([this](const std::string& id) { events.push_back("displayed " + id); });
    e.OnAdClickedEvent.Add([this](const std::string& id) { events.push_back("clicked " + id); });
    e.OnAdHiddenEvent.Add([this](const std::string& id) { events.push_back("hidden " + id); });
    e.OnAdReceivedRewardEvent.Add([this](const std::string& id, const engine::AdReward& r) {
      events.push_back("reward " + id + " " + std::to_string(r.amount));
    });
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(kFrame);
  }
  // The key has to be set first, since the SDK does not initialise without one. One frame suffices
  // while initDelay is 0, and the clear removes the "initialized" entry so that tests start from
  // an empty list.
  void Initialise() {
    sdk.SetSdkKey("account-key-123");
    sdk.InitializeSdk();
    Frames(1);
    events.clear();
  }

  AdMediationSdk& sdk = AdMediationSdk::Get();
  std::vector<std::string> events;
};

TEST_F(AdMediationSdkTest, InitialisationReportsBetweenFramesAndNeverShowsTheKey) {
  // Made before the key is set, so that lines logged from then on are searched for it too.
  engine::LogCapture log;
  // Two frames of 0.25 s: not yet initialised after the first, initialised after the second.
  sdk.settings.initDelay = 0.5f;
  sdk.SetSdkKey("account-key-123");
  sdk.InitializeSdk();
  EXPECT_TRUE(events.empty()) << "events wait for the frame loop, they never fire inside a call";
  Frames(1);
  EXPECT_FALSE(sdk.IsInitialized()) << "initialisation takes initDelay seconds";
  Frames(1);
  EXPECT_TRUE(sdk.IsInitialized()) << "after 0.5 s the SDK is initialised";
  EXPECT_EQ(events, std::vector<std::string>{"initialized"}) << "the initialised event arrives once";
  sdk.InitializeSdk();
  // Two frames again, as long as a repeated initialisation would need to report.
  Frames(2);
  EXPECT_EQ(events.size(), 1u) << "a second initialisation is ignored";

  sdk.ShowMediationDebugger();
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("account-key-123"), std::string::npos) << line;
  for (const auto& r : sdk.History()) EXPECT_EQ(r.what.find("account-key-123"), std::string::npos) << r.what;
  const std::vector<std::string> debugger = sdk.DebuggerLines();
  for (const std::string& line : debugger)
    EXPECT_EQ(line.find("account-key-123"), std::string::npos) << "the debugger shows only that a key is set";
  EXPECT_NE(std::find(debugger.begin(), debugger.end(), "account key: set"), debugger.end())
      << "the debugger says that a key is set";
}

TEST_F(AdMediationSdkTest, WithoutAKeyTheSdkStaysUninitialisedAndLoadsFail) {
  engine::LogCapture log;
  sdk.InitializeSdk();
  Frames(2);
  EXPECT_FALSE(sdk.IsInitialized()) << "an SDK without an account key does not initialise";
  EXPECT_TRUE(log.Contains("AdSdk| no account key")) << "the missing key is reported";
  sdk.LoadInterstitial(kUnit);
  Frames(1);
  // The list was not cleared, so this also shows that the two frames before the load delivered no
  // "initialized" event.
  EXPECT_EQ(events, std::vector<std::string>{"load failed " + kUnit + " " + std::to_string(kNotInitialized)})
      << "a load before initialisation fails with its own code";
}

TEST_F(AdMediationSdkTest, LoadsFollowTheScriptThenTheDefault) {
  Initialise();
  sdk.settings.loadDelay = 0.5f;
  // Queues a single outcome. The first load uses it up, and the loads after it fall back to
  // success.
  sdk.ScriptLoads(AdKind::Interstitial, {AdOutcome::Failure(kNoFill)});
  sdk.LoadInterstitial(kUnit);
  Frames(1);
  EXPECT_TRUE(events.empty()) << "a load takes loadDelay seconds";
  Frames(1);
  ASSERT_EQ(events, std::vector<std::string>{"load failed " + kUnit + " 204"}) << "the scripted failure comes first";
  EXPECT_FALSE(sdk.IsInterstitialReady(kUnit));
  sdk.LoadInterstitial(kUnit);
  // Asked while the load from the line before is still running. The list then holds the earlier
  // failure and one "loaded", two entries and not three.
  sdk.LoadInterstitial(kUnit);
  Frames(2);
  EXPECT_EQ(events.back(), "loaded " + kUnit) << "with the script used up, loads succeed";
  EXPECT_EQ(events.size(), 2u) << "a load asked for while one is running is answered once";
  EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
  EXPECT_FALSE(sdk.IsRewardedAdReady(kUnit)) << "readiness is per kind";
}

// One way for an ad to run and end. The name also becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct ShowCase {
  const char* name;
  AdKind kind;
  bool viewerEarnsReward;
  bool closeEarly;
  std::vector<std::string> expected;  // events after the load, in order
};

class AdMediationSdkShowTest : public AdMediationSdkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(AdMediationSdkShowTest, AShownAdIsAnOverlayThatEndsWithItsEvents) {
  const ShowCase& c = GetParam();
  Initialise();
  const std::string& unit = c.kind == AdKind::Rewarded ? kRvUnit : kUnit;
  sdk.settings.viewerEarnsReward = c.viewerEarnsReward;
  sdk.settings.reward.amount = 3;
  c.kind == AdKind::Rewarded ? sdk.LoadRewardedAd(unit) : sdk.LoadInterstitial(unit);
  Frames(1);
  // Drops the "loaded" entry, since the expected lists begin with the display.
  events.clear();

  // The checks that follow run before any frame: the screen is taken and the loaded ad used up
  // within the call itself, while the events still wait for the loop.
  c.kind == AdKind::Rewarded ? sdk.ShowRewardedAd(unit) : sdk.ShowInterstitial(unit);
  ASSERT_TRUE(sdk.IsShowing()) << "the ad is on screen from the show call";
  EXPECT_EQ(sdk.ShowingKind(), c.kind);
  EXPECT_EQ(sdk.ShowingAdUnitId(), unit);
  EXPECT_FLOAT_EQ(sdk.RemainingTime(), 1.0f) << "it lasts showDuration";
  EXPECT_FALSE(c.kind == AdKind::Rewarded ? sdk.IsRewardedAdReady(unit) : sdk.IsInterstitialReady(unit))
      << "a shown ad is used up";
  // The timeline is a click at 0.25 s, with the early close at the same moment if the case asks
  // for it. The next frame reaches 0.5 s; an ad left alone needs two more to reach 1 s and end.
  Frames(1);
  sdk.ClickShownAd();
  if (c.closeEarly) sdk.CloseShownAd();
  Frames(1);
  if (!c.closeEarly) {
    EXPECT_TRUE(sdk.IsShowing()) << "0.5 s into a 1 s ad it is still showing";
    EXPECT_FLOAT_EQ(sdk.RemainingTime(), 0.5f);
    Frames(2);
  }
  EXPECT_FALSE(sdk.IsShowing()) << "the ad has ended";
  EXPECT_EQ(events, c.expected);
  // Another full second, in which a second "hidden" would turn up if closing or running out were
  // reported twice.
  Frames(4);
  EXPECT_EQ(events, c.expected) << "hidden arrives exactly once";
}

// The interstitial case also has viewerEarnsReward set and still expects no reward, so earning
// counts for rewarded ads alone. The last case has it set too, but closing early loses the reward.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdMediationSdkShowTest,
    ::testing::Values(
        ShowCase{"InterstitialRunsItsTime", AdKind::Interstitial, true, false,
                 {"displayed " + kUnit, "clicked " + kUnit, "hidden " + kUnit}},
        ShowCase{"RewardedWatchedToTheEndRewardsBeforeHidden", AdKind::Rewarded, true, false,
                 {"displayed " + kRvUnit, "clicked " + kRvUnit, "reward " + kRvUnit + " 3", "hidden " + kRvUnit}},
        ShowCase{"RewardedWithoutEarningGivesNoReward", AdKind::Rewarded, false, false,
                 {"displayed " + kRvUnit, "clicked " + kRvUnit, "hidden " + kRvUnit}},
        ShowCase{"RewardedClosedEarlyGivesNoReward", AdKind::Rewarded, true, true,
                 {"displayed " + kRvUnit, "clicked " + kRvUnit, "hidden " + kRvUnit}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMediationSdkTest, ShowsThatCannotDisplayReportItWithACode) {
  Initialise();
  sdk.ShowInterstitial(kUnit);
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"display failed " + kUnit + " " + std::to_string(kAdNotReady)})
      << "showing without a loaded ad fails to display";
  EXPECT_FALSE(sdk.IsShowing());

  sdk.LoadInterstitial(kUnit);
  sdk.LoadRewardedAd(kRvUnit);
  Frames(1);
  events.clear();
  sdk.ShowInterstitial(kUnit);
  // Asked before any frame has run. The interstitial already holds the screen from its show call,
  // so this one is refused and its ad stays loaded.
  sdk.ShowRewardedAd(kRvUnit);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"displayed " + kUnit, "display failed " + kRvUnit + " " +
                                                                          std::to_string(kFullscreenAdAlreadyShowing)}))
      << "only one ad is on screen at a time";
  EXPECT_TRUE(sdk.IsRewardedAdReady(kRvUnit)) << "an ad that never reached the screen stays loaded";

  // Lets the 1 s interstitial run out, so that the next failure comes from the script and not from
  // an ad still on screen.
  Frames(4);
  sdk.LoadInterstitial(kUnit);
  Frames(1);
  // The scripted code reaches the event unchanged. Unlike the refused show above, this failure
  // costs the loaded ad.
  sdk.ScriptDisplays(AdKind::Interstitial, {AdOutcome::Failure(-7)});
  events.clear();
  sdk.ShowInterstitial(kUnit);
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"display failed " + kUnit + " -7"}) << "a scripted display failure";
  EXPECT_FALSE(sdk.IsShowing());
  EXPECT_FALSE(sdk.IsInterstitialReady(kUnit)) << "an ad that failed on its way to the screen is used up";
}

TEST_F(AdMediationSdkTest, TheDebuggerListsEveryUnitWithItsState) {
  Initialise();
  // Scripts are kept per kind: the interstitial still loads, while the rewarded unit fails and
  // keeps its error code for the debugger line.
  sdk.ScriptLoads(AdKind::Rewarded, {AdOutcome::Failure(kNoFill)});
  sdk.LoadInterstitial(kUnit);
  sdk.LoadRewardedAd(kRvUnit);
  Frames(1);
  EXPECT_FALSE(sdk.IsDebuggerShowing());
  sdk.ShowMediationDebugger();
  EXPECT_TRUE(sdk.IsDebuggerShowing());
  EXPECT_EQ(sdk.DebuggerOpenCount(), 1);
  EXPECT_EQ(sdk.DebuggerLines(), (std::vector<std::string>{"SDK: initialised", "account key: set",
                                                           "interstitial " + kUnit + ": ready",
                                                           "rewarded " + kRvUnit + ": not loaded (last error 204)"}));
  sdk.CloseMediationDebugger();
  EXPECT_FALSE(sdk.IsDebuggerShowing());
}

TEST_F(AdMediationSdkTest, AnUnsubscribedHandlerHearsNothingAndOldIdsSurviveAReset) {
  Initialise();
  int heard = 0;
  const int id = sdk.Interstitial.OnAdLoadedEvent.Add([&](const std::string&) { ++heard; });
  sdk.Interstitial.OnAdLoadedEvent.Remove(id);
  // The fixture's own handler is still attached and gets the event; just the counting one has been
  // removed.
  sdk.LoadInterstitial(kUnit);
  Frames(1);
  EXPECT_EQ(heard, 0) << "a removed handler is not called";

  // Also drops the fixture's handlers, which is why the count below is 1 and not 2.
  sdk.Reset();
  const int fresh = sdk.Interstitial.OnAdLoadedEvent.Add([&](const std::string&) { ++heard; });
  // If numbering began again after a reset, an id held from before could match a new handler and
  // remove it.
  sdk.Interstitial.OnAdLoadedEvent.Remove(id);  // a stale id from before the reset
  EXPECT_NE(fresh, id) << "ids are not reused after a reset";
  EXPECT_EQ(sdk.Interstitial.OnAdLoadedEvent.Count(), 1) << "a stale id does not remove a new handler";
}

}  // namespace
