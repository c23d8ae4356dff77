// The ad overlay as the player meets it: drawn over the game, taking its taps, pausing its
// clock, with the skip and close buttons at their times and the debugger panel.
#include "ads/AdOverlay.h"

#include <gtest/gtest.h>

#include "AdTestSupport.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBackAction.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/DevShortcuts.h"

namespace {

using AdTest::Seen;
using Client::AdOverlay;

// Records the analytics reports of the ad service.
class AdReports : public engine::IAnalyticsReporter {
 public:
  // Flattens a report into one line such as "ad_show kind=interstitial placement=final.rv".
  // Parameters are appended in the order in which the container yields them, and the expected
  // lines of the tests depend on that order. std::get throws when a value is not a string, so a
  // parameter of another type fails the test.
  void ReportEvent(const std::string& name, const engine::AnalyticsParams& params) override {
    std::string line = name;
    for (const auto& [key, value] : params) line += " " + key + "=" + std::get<std::string>(value);
    lines.push_back(line);
  }
  // Reports are recorded as they arrive, so there is nothing to send later.
  void SendBufferedEvents() override {}
  std::vector<std::string> lines;
};

// Sets the overlay above a small stand-alone game canvas instead of the real game. gameTaps counts
// every tap that gets through to that canvas, whether by pointer or by Back, so an unchanged count
// proves that the overlay kept the input to itself.
class AdOverlayTest : public AdTest::AdPipelineFixture {
 protected:
  void SetUp() override {
    AdPipelineFixture::SetUp();
    // Screen, input, interface and joystick are shared by the whole process, so what an earlier
    // test left in them must go before the canvases are built.
    engine::Screen::Reset();
    engine::Input::Reset();
    engine::UiSystem::Reset();
    engine::Joystick::Main().Release();
    engine::Joystick::Main().enabled = true;
    sdk.settings.showDuration = 10;  // an interstitial may be skipped after 5 of them
    service = MakeService(AdTest::MakeConfig());
    // Attached before the first frame, so no report of the service can be missed.
    service->analytics = &reports;
    Build(service);
    overlay = AdOverlay::Create();
    // The game's own canvas: one big button in the middle of the window.
    engine::GameObject* canvas = engine::CreateUiCanvas("Game", {1080, 1920}, false);
    // At 3000 by 3000 units the button reaches beyond the 1080 by 1920 canvas on all sides. A tap
    // anywhere on the screen, the corner included, hits it unless the overlay takes it first.
    gameButton = engine::CreateUiButton("game.button", canvas->transform(), {0.5f, 0.5f}, {3000, 3000}, {0, 0},
                                        glm::vec4(1));
    gameButton->onClick.push_back([this] { ++gameTaps; });
    // Back on the game's canvas taps its button too, as a popup's close button is tapped.
    canvas->AddComponent<engine::UiBackAction>()->button = gameButton->gameObject();
    Frames(2);  // the SDK initialises and loads one ad of each kind
  }
  void TearDown() override {
    engine::Input::Reset();
    AdPipelineFixture::TearDown();
  }

  // The component's object must carry a UiRect. The centre is read at the time of the call, so it
  // follows the current layout.
  static glm::vec2 CentreOf(const engine::Component* c) {
    return c->gameObject()->GetComponent<engine::UiRect>()->screenRect().center();
  }
  // A tap at a point, taken in the next frame.
  static void TapAt(glm::vec2 point) {
    engine::Input::FeedTap(point);
    Frames(1);
  }
  static bool Active(const engine::Component* c) { return c->gameObject()->activeInHierarchy(); }
  glm::vec2 Corner() const { return {40, 40}; }

  AdReports reports;
  Client::AdService* service = nullptr;
  AdOverlay* overlay = nullptr;
  engine::UiButton* gameButton = nullptr;
  int gameTaps = 0;
};

// Checks pointer, joystick, clock and development keys while the ad shows, then the same things
// once it is gone, so that a state left behind by the overlay is noticed too.
TEST_F(AdOverlayTest, AShownAdCoversTheGameTakesItsInputAndStopsItsClock) {
  TapAt(CentreOf(gameButton));
  ASSERT_EQ(gameTaps, 1) << "without an ad the game's button takes taps";

  // The requester passes this on in the next frame, which is also the frame in which the ad has to
  // appear.
  requester->interstitialRequests = {"finalScreen.next"};
  Frames(1);
  ASSERT_TRUE(sdk.IsShowing());
  EXPECT_TRUE(overlay->IsBlocking());
  EXPECT_TRUE(overlay->adCard()->activeInHierarchy()) << "the card is drawn in the frame the ad was asked for";
  // Canvases come in drawing order, so the last one lies on top.
  const auto canvases = engine::UiSystem::Canvases();
  ASSERT_FALSE(canvases.empty());
  EXPECT_EQ(canvases.back()->gameObject(), overlay->canvasObject()) << "the overlay draws over every canvas";

  // Noted while the ad is already up; the frames run by the taps below must not advance it.
  const float gameTime = engine::Time::time;
  TapAt(CentreOf(gameButton));
  TapAt(Corner());
  // Press and release are fed separately, with a frame between them, because the joystick has to
  // be checked while the pointer is still held down.
  engine::Input::FeedPointerDown(Corner());
  Frames(1);
  EXPECT_FALSE(engine::Joystick::Main().isActive()) << "a press on the overlay does not steer";
  engine::Input::FeedPointerUp(Corner());
  Frames(1);
  EXPECT_EQ(gameTaps, 1) << "taps on the overlay never reach the game";
  EXPECT_EQ(engine::Time::time, gameTime) << "the game clock stands still while the ad shows";
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  EXPECT_TRUE(Client::DevShortcuts::suspended) << "development keys are off too";

  ASSERT_TRUE(FramesUntil([&] { return !sdk.IsShowing(); }));
  // The overlay follows the SDK's state, so it gets one more frame to take itself down after the
  // ad has ended.
  Frames(1);
  EXPECT_FALSE(overlay->IsBlocking());
  EXPECT_FALSE(overlay->canvasObject()->activeSelf()) << "the overlay is gone with the ad";
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_FALSE(Client::DevShortcuts::suspended);
  TapAt(CentreOf(gameButton));
  EXPECT_EQ(gameTaps, 2) << "the game takes taps again";
  EXPECT_GT(engine::Time::time, gameTime) << "and its clock runs again";
}

// Covers both sides of the 5 s limit: input before it must change nothing, and the first tap on
// the button after it must end the ad and answer the requester.
TEST_F(AdOverlayTest, AnInterstitialCanBeSkippedOnlyAfterFiveSeconds) {
  requester->interstitialRequests = {"finalScreen.next"};
  Frames(1);
  ASSERT_TRUE(sdk.IsShowing());
  EXPECT_FALSE(Active(overlay->skipButton())) << "no skip button at first";
  EXPECT_FALSE(Active(overlay->closeButton()));
  EXPECT_TRUE(Active(overlay->skipCountdownLabel()));
  EXPECT_EQ(overlay->skipCountdownLabel()->text, "Skip in 5");
  EXPECT_EQ(overlay->secondsLabel()->text, "Ad ends in 10 s");

  // Taps and Escape where the skip button will be, in every frame of the first five seconds
  // (each is taken at the start of the next frame).
  const glm::vec2 skipPoint = CentreOf(overlay->skipCountdownLabel());
  // A tap fed here is taken in the frame that follows, so the loop looks one frame ahead and stops
  // before that frame could reach 4.99 s. The limit of 100 rounds and the showing check end the
  // loop even if the ad's time does not advance or the ad goes away.
  for (int i = 0; i < 100 && sdk.IsShowing() && sdk.ElapsedTime() + AdTest::kFrame < 4.99f; ++i) {
    engine::Input::FeedKeyPress(engine::Key::Escape);
    TapAt(skipPoint);
  }
  EXPECT_TRUE(sdk.IsShowing()) << "the interstitial cannot be skipped before 5 s";
  EXPECT_EQ(gameTaps, 0) << "Back never reaches the game below the ad";
  // Part of a second still counts as a whole one: at 4.9 s the remaining 0.1 s reads as 1.
  EXPECT_EQ(overlay->skipCountdownLabel()->text, "Skip in 1");
  EXPECT_TRUE(observer->interstitials.empty());

  ASSERT_TRUE(FramesUntil([&] { return Active(overlay->skipButton()); }));
  // The button can only appear on a frame boundary, hence one frame of tolerance; the small extra
  // absorbs float rounding.
  EXPECT_NEAR(sdk.ElapsedTime(), 5.0f, AdTest::kFrame + 1e-4f) << "the skip button comes at 5 s";
  TapAt(CentreOf(overlay->skipButton()));
  EXPECT_FALSE(sdk.IsShowing()) << "the skip tap ends the ad in its frame";
  ASSERT_EQ(observer->interstitials.size(), 1u);
  EXPECT_EQ(observer->interstitials[0].senderName, "finalScreen.next") << "the requester gets its answer";
  // Exactly two reports, one for showing and one for closing: the early taps and Back presses must
  // not have produced any of their own.
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"ad_show kind=interstitial placement=finalScreen.next",
                                                     "ad_close kind=interstitial placement=finalScreen.next outcome=skipped"}));
}

TEST_F(AdOverlayTest, AnInterstitialNotSkippedRunsItsTime) {
  requester->interstitialRequests = {"finalScreen.next"};
  Frames(1);
  ASSERT_TRUE(FramesUntil([&] { return !observer->interstitials.empty(); }));
  // Measured on the unscaled clock, as the game clock stands still during the ad.
  EXPECT_NEAR(engine::Time::unscaledTime, 10.75f, 2 * AdTest::kFrame) << "about 10 s of real time later";
  EXPECT_EQ(reports.lines.back(), "ad_close kind=interstitial placement=finalScreen.next outcome=completed");
}

// One way of leaving a rewarded ad. `name` becomes the suffix of the test's name, `complete` is
// what the requester is told, and `outcome` is the word expected in the closing report.
struct RewardedCloseCase {
  const char* name;
  float closeAfter;  // seconds of the ad; < 0: watched to the end
  bool complete;
  const char* outcome;
};

class AdOverlayRewardedTest : public AdOverlayTest, public ::testing::WithParamInterface<RewardedCloseCase> {};

TEST_P(AdOverlayRewardedTest, ARewardedAdClosesAtAnyTimeAndOnlyTheEndEarnsTheReward) {
  const RewardedCloseCase& c = GetParam();
  requester->rewardedRequests = {"final.rv"};
  Frames(1);
  ASSERT_TRUE(sdk.IsShowing());
  EXPECT_TRUE(Active(overlay->closeButton())) << "a rewarded ad has its close button from the start";
  EXPECT_FALSE(Active(overlay->skipButton()));
  EXPECT_EQ(overlay->secondsLabel()->text, "Reward in 10 s");
  // A negative time skips the tap and lets the ad run out. With 0 the loop does not run at all and
  // the button is tapped at once; with 9 the tap comes about a second before the end of the 10 s
  // ad.
  if (c.closeAfter >= 0) {
    for (int i = 0; i < 100 && sdk.ElapsedTime() < c.closeAfter; ++i) Frames(1);
    TapAt(CentreOf(overlay->closeButton()));
  }
  ASSERT_TRUE(FramesUntil([&] { return !observer->rewarded.empty(); }));
  // Closing and running out must each give a single answer, so that a reward cannot be granted
  // twice.
  EXPECT_EQ(observer->rewarded.size(), 1u);
  EXPECT_EQ(observer->rewarded[0].senderName, "final.rv");
  EXPECT_EQ(observer->rewarded[0].isComplete, c.complete);
  EXPECT_EQ(reports.lines.back(), std::string("ad_close kind=rewarded placement=final.rv outcome=") + c.outcome);
}

// The second case shows that nearly watching the ad is not enough: 9 of 10 seconds still count as
// skipped.
INSTANTIATE_TEST_SUITE_P(Cases, AdOverlayRewardedTest,
                         ::testing::Values(RewardedCloseCase{"ClosedAtOnce", 0, false, "skipped"},
                                           RewardedCloseCase{"ClosedASecondBeforeTheEnd", 9, false, "skipped"},
                                           RewardedCloseCase{"WatchedToTheEnd", -1, true, "completed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The debugger shares the overlay's canvas with the ad card, so the test checks that only the
// panel is visible, that it blocks the game like an ad does, and that closing it gives the input
// back.
TEST_F(AdOverlayTest, TheDebuggerIsAClosableOverlayListingTheSdkState) {
  sdk.ShowMediationDebugger();
  Frames(1);
  ASSERT_TRUE(overlay->debuggerPanel()->activeInHierarchy());
  EXPECT_FALSE(overlay->adCard()->activeInHierarchy());
  const std::string& text = overlay->debuggerLinesLabel()->text;
  // Compared with the SDK's own lines, so the check keeps up when the SDK lists something new.
  for (const std::string& line : sdk.DebuggerLines())
    EXPECT_NE(text.find(line), std::string::npos) << "the panel lists \"" << line << "\"";
  EXPECT_NE(text.find("interstitial " + AdTest::kInterstitialId + ": ready"), std::string::npos) << text;
  EXPECT_EQ(text.find("test-account-key"), std::string::npos) << "the account key is never shown";

  TapAt(CentreOf(gameButton));
  EXPECT_EQ(gameTaps, 0) << "the debugger covers the game";
  // Found by its widget name among the panel's buttons; it stays null when the panel has no such
  // button, and the assertion stops the test before the tap.
  engine::UiButton* close = nullptr;
  for (auto* b : overlay->debuggerPanel()->GetComponentsInChildren<engine::UiButton>())
    if (b->widgetName() == AdOverlay::kDebuggerCloseWidget) close = b;
  ASSERT_NE(close, nullptr);
  TapAt(CentreOf(close));
  EXPECT_FALSE(sdk.IsDebuggerShowing()) << "the close button closes it";
  // The SDK's flag falls with the tap, while the overlay gets a further frame to stop blocking.
  Frames(1);
  EXPECT_FALSE(overlay->IsBlocking());
  TapAt(CentreOf(gameButton));
  EXPECT_EQ(gameTaps, 1);
}

// Any started second counts in full, so 9.2 reads as 10 and 0.1 as 1, while whole values such as
// 4.0 and 0 stay as they are. A countdown already past its end, here -1, shows 0 and not a
// negative number.
TEST(AdOverlayTexts, SecondsAreRoundedUp) {
  EXPECT_EQ(AdOverlay::SecondsText(false, 9.2f), "Ad ends in 10 s");
  EXPECT_EQ(AdOverlay::SecondsText(true, 0.1f), "Reward in 1 s");
  EXPECT_EQ(AdOverlay::SecondsText(true, 0), "Reward in 0 s");
  EXPECT_EQ(AdOverlay::SkipCountdownText(4.0f), "Skip in 4");
  EXPECT_EQ(AdOverlay::SkipCountdownText(-1), "Skip in 0");
}

}  // namespace
