// The ads in the whole game, headless from its boot scene: the hat shop's FREE hat and the
// results screen's x3 through the real overlay, closed early and watched to the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ads/AdOverlay.h"
#include "content/GameScenes.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/CanvasView.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "hats/HatPopup.h"
#include "hats/SkinService.h"
#include "kestrum/Service.h"
#include "match/MatchComponents.h"
#include "support/GameServicesSupport.h"
#include "wallet/MoneyService.h"

namespace Client {
namespace {

// Plays the real game from its boot scene with a save directory of its own. The process id in the
// directory name keeps test processes that run at the same time apart, and the directory is
// removed before and after each test, so every test starts without a save.
class AdGameTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ft-adgame-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    // Set before the boot, so that the game's saves are kept in the test's directory from the
    // start.
    engine::DataDirectory::SetOverride(dir_.string());
    RegisterGameScenes();
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
    Frames(60);  // the first level loads and the SDK loads its first ads
    // At 60 frames a second a 2 s ad takes about 120 frames, well inside the 600 that WaitForAd
    // allows.
    sdk().settings.showDuration = 2;
    ASSERT_NE(Startup(), nullptr);
    ASSERT_NE(AdOverlay::Instance(), nullptr);
    saves_ = Kestrum::Service<GameSaves>::Get(false);
    ASSERT_NE(saves_, nullptr);
  }
  void TearDown() override {
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir_);
  }

  static engine::AdMediationSdk& sdk() { return engine::AdMediationSdk::Get(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(1.0f / 60);
  }
  // Looked up afresh on each call, so the result belongs to the scene that is active now; null
  // when that scene has no "SceneData" root.
  static EcsStartup* Startup() {
    engine::GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    return holder ? holder->GetComponent<EcsStartup>() : nullptr;
  }
  static glm::vec2 CentreOf(const engine::GameObject* go) {
    return go->GetComponent<engine::UiRect>()->screenRect().center();
  }
  // A tap where the level canvas has its widget `name`, taken in the next frame; false when
  // the widget is not shown.
  static bool TapWidget(const std::string& name) {
    for (engine::UiButton* b : Startup()->canvasView->gameObject()->GetComponentsInChildren<engine::UiButton>()) {
      // A hidden widget of the same name does not end the search, as a visible one may follow.
      if (b->widgetName() != name || !b->gameObject()->activeInHierarchy()) continue;
      engine::Input::FeedTap(CentreOf(b->gameObject()));
      Frames(1);
      return true;
    }
    return false;
  }
  static void TapOverlayClose() {
    engine::Input::FeedTap(CentreOf(AdOverlay::Instance()->closeButton()->gameObject()));
    Frames(1);
  }
  // Runs at most 600 frames, which is 10 s of frame time, until the SDK's showing state equals
  // `showing`. The return value tells whether it got there, so a timeout fails the caller's
  // assertion instead of hanging the test.
  static bool WaitForAd(bool showing) {
    for (int i = 0; i < 600 && sdk().IsShowing() != showing; ++i) Frames(1);
    return sdk().IsShowing() == showing;
  }
  int OpenHats() const { return saves_->skinService->openHats.Count(); }

  std::filesystem::path dir_;
  GameSaves* saves_ = nullptr;
};

TEST_F(AdGameTest, TheFreeHatComesOnlyWithAWatchedAdAndTheShopWaitsUnderIt) {
  ASSERT_TRUE(TapWidget("start.skins"));
  Frames(30);  // past the shop's tap guard
  const HatPopup* popup = Startup()->canvasView->hatPopup;
  ASSERT_TRUE(popup->gameObject()->activeInHierarchy());
  // Both halves of the test compare with this count: the closed ad must leave it alone and the
  // watched one must raise it by 1.
  const int before = OpenHats();

  ASSERT_TRUE(TapWidget("hatPopup.buyAdRv"));
  ASSERT_TRUE(WaitForAd(true)) << "the FREE hat shows a rewarded ad";
  EXPECT_EQ(sdk().ShowingKind(), engine::AdKind::Rewarded);
  // TapWidget returns true here because the button is still active in the hierarchy, even though
  // the overlay lies above it. The popup's state after the tap is therefore what decides the
  // check.
  EXPECT_FALSE(TapWidget("hatPopup.close") && !popup->gameObject()->activeInHierarchy())
      << "the shop's close button lies under the ad and takes no tap";
  EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
  TapOverlayClose();
  ASSERT_TRUE(WaitForAd(false));
  // Gives the ad's result a few frames to travel from the service to the shop before the hats are
  // counted.
  Frames(5);
  EXPECT_EQ(OpenHats(), before) << "an ad closed early earns no hat";

  Frames(60);  // a new ad loads
  ASSERT_TRUE(TapWidget("hatPopup.buyAdRv"));
  ASSERT_TRUE(WaitForAd(true));
  // Nobody taps the close button this time, so the ad runs out by itself after its 2 s.
  ASSERT_TRUE(WaitForAd(false));
  Frames(5);
  EXPECT_EQ(OpenHats(), before + 1) << "one watched to the end gives a hat";
}

TEST_F(AdGameTest, TheTripleRewardComesOnlyWithAWatchedAdAndTheScreenOffersTheChoiceAgain) {
  engine::ecs::World& world = *Startup()->world();
  // The results screen is requested directly on a new entity, which spares the test from playing a
  // level to its end.
  const engine::ecs::Entity e = world.NewEntity();
  FinalStatsScreen& screen = world.Add<FinalStatsScreen>(e);
  screen.isWin = true;
  screen.reward = 100;
  Frames(5);
  const View::FinalStatsScreen* view = Startup()->canvasView->finalStatsScreen;
  ASSERT_TRUE(view->gameObject()->activeInHierarchy());
  const int coins = saves_->moneyService->amount();

  ASSERT_TRUE(TapWidget("final.rv"));
  ASSERT_TRUE(WaitForAd(true)) << "x3 shows a rewarded ad";
  TapOverlayClose();
  ASSERT_TRUE(WaitForAd(false));
  // Twice the wait of the paid case below, so a payment made by mistake would have landed by the
  // time the balance is compared.
  Frames(200);
  EXPECT_EQ(saves_->moneyService->amount(), coins) << "an ad closed early pays nothing";
  ASSERT_TRUE(view->rvButton->gameObject()->activeInHierarchy()) << "the player may choose again";
  EXPECT_TRUE(view->coinButton->gameObject()->activeInHierarchy());

  Frames(30);  // a new ad loads
  ASSERT_TRUE(TapWidget("final.rv"));
  ASSERT_TRUE(WaitForAd(true));
  ASSERT_TRUE(WaitForAd(false));
  // 100 frames are about 1.67 s. A coin's flight takes 1 s and each coin starts 0.025 s behind the
  // previous one, which leaves time for about 26 delays.
  Frames(100);  // the coins fly to the counter
  // The reward of 100 times three; the balance must not have moved during the closed ad, or this
  // sum would be off.
  EXPECT_EQ(saves_->moneyService->amount(), coins + 300) << "watched to the end it pays three times the reward";
}

}  // namespace
}  // namespace Client
