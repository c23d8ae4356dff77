#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/DevShortcuts.h"
#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/CanvasView.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "frame/SceneData.h"
#include "hats/HatComponents.h"
#include "hats/HatPopup.h"
#include "kestrum/Service.h"
#include "support/GameServicesSupport.h"

namespace {

using engine::GameObject;

// A shipped level started by its own start-up behaviour with the player's saves registered,
// as after boot: the interface's systems sit at their rows of the real pipeline.
class ScreensLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;

    auto saves = std::make_unique<Client::GameSaves>();
    saves->levelState = std::make_unique<Client::Systems::LevelState>();
    saves->gameStats = std::make_unique<Client::GameStats>();
    saves->gameStats->isVibroActive = false;
    saves->skinService = Client::SkinService::New();
    saves->skinService->Init(Client::ShippedGameAssets().hats);
    saves->moneyService = std::make_unique<Client::MoneyService>();
    saves->moneyService->amount(1234);
    money = saves->moneyService.get();
    Kestrum::Service<Client::GameSaves>::Set(std::move(saves));

    const std::string file = Client::ContentCatalog::LevelsDir() + "/Level01.json";
    engine::SceneManager::Get().Register("Level01", [file](engine::Scene&) {
      Client::BuildLevelFromFile(file, Client::ShippedGameAssets());
    });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Level01"));
    GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    ASSERT_NE(holder, nullptr);
    startup = holder->GetComponent<Client::EcsStartup>();
    view = startup->canvasView;
  }
  void TearDown() override {
    testsupport::ResetProcessState();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(1.0f / 16);
  }
  void TapFrame(const std::string& widget) {
    engine::UiButton* target = nullptr;
    for (auto* b : view->gameObject()->GetComponentsInChildren<engine::UiButton>(false))
      if (b->widgetName() == widget) target = b;
    ASSERT_NE(target, nullptr) << "a shown \"" << widget << "\" button";
    engine::Input::FeedTap(target->gameObject()->GetComponent<engine::UiRect>()->screenRect().center());
    Frames(1);
  }

  Client::EcsStartup* startup = nullptr;
  Client::CanvasView* view = nullptr;
  Client::MoneyService* money = nullptr;
};

TEST_F(ScreensLevelTest, TheLevelsPipelineRunsTheInterface) {
  Client::ScopedDevShortcuts shortcuts;
  ASSERT_NE(view, nullptr);
  Frames(1);
  ASSERT_NE(startup->world(), nullptr) << "the level world starts with the scene";
  EXPECT_FALSE(engine::Haptics::IsEnabled()) << "the saved vibration setting reaches the haptics at the start";
  EXPECT_EQ(view->coinLabels.at(0)->text, "1234") << "the first run writes the balance to the labels";

  view->startScreen->gameObject()->SetActive(true);  // the match flow shows it
  TapFrame("start.skins");
  ASSERT_NE(view->hatPopup, nullptr) << "the canvas carries the shop's view";
  EXPECT_TRUE(view->hatPopup->gameObject()->activeSelf()) << "the hat button opens the shop";
  Frames(5);
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money->amount(), 734) << "a hat costs 500 coins";
  Frames(1);
  EXPECT_EQ(view->coinLabels.at(0)->text, "734") << "the labels follow the purchase";
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get()->skinService->openHats.Count(), 2) << "one more hat is owned";
  Frames(5);
  TapFrame("hatPopup.close");
  EXPECT_FALSE(view->hatPopup->gameObject()->activeSelf()) << "and closes it";

  engine::Input::FeedKeyPress(engine::Key::G);
  Frames(25);
  EXPECT_EQ(money->amount(), 834) << "key G's coins fly to the counter and are credited";
}

}  // namespace
