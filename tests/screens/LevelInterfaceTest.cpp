/*
 * Loads the shipped first level as a real scene and plays its interface from the outside, with
 * taps, key presses and whole engine frames. The fixture registers a set of player saves, loads
 * the scene and keeps pointers to the level's start-up component, its canvas and the money
 * service. The tests then feed input, run frames and read the outcome from widgets, saves, haptics
 * and the engine clock. Input takes effect only when a frame runs, so a feed is followed by at
 * least one frame before anything is checked.
 */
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
#include "match/MatchComponents.h"
#include "runners/WaterView.h"
#include "support/GameServicesSupport.h"

namespace {

using engine::GameObject;

// A shipped level started by its own start-up behaviour with the player's saves registered,
// as after boot: the interface's systems sit at their rows of the real pipeline.
class ScreensLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saves service, scene manager, input and screen size are all process-wide, so the reset
    // comes before any of them is set up here, and again in TearDown.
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
    // The starting balance behind the first test's figures: 1234 - 500 for a hat = 734, then + 100
    // from key G = 834.
    saves->moneyService->amount(1234);
    // Taken before the saves are moved away. Moving a unique_ptr leaves the object where it is, so
    // this pointer stays good while the registered saves live.
    money = saves->moneyService.get();
    // Must precede the scene load: the level's systems take the balance and the vibration setting
    // from these saves.
    Kestrum::Service<Client::GameSaves>::Set(std::move(saves));

    const std::string file = Client::ContentCatalog::LevelsDir() + "/Level01.json";
    // The path is captured by value because the builder is stored and can run after SetUp has
    // returned, when its locals are gone.
    engine::SceneManager::Get().Register("Level01", [file](engine::Scene&) {
      Client::BuildLevelFromFile(file, Client::ShippedGameAssets());
    });
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // level.
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Level01"));
    GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    ASSERT_NE(holder, nullptr);
    startup = holder->GetComponent<Client::EcsStartup>();
    view = startup->canvasView;
  }
  void TearDown() override {
    testsupport::ResetProcessState();
  }

  // A step of 1/16 s has an exact float value, so frame counts convert neatly: 5 frames are 0.3125
  // s, 25 are 1.5625 s, 200 are 12.5 s.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(1.0f / 16);
  }
  // Taps the middle of a named button and runs the frame that handles it, so the effect can be
  // checked on return. The search does not stop at the first match: the last one found wins. That
  // matters for "settings", a name shared by the button that opens the popup and the one that
  // closes it. The assertion leaves only this helper, so a missing button marks the test failed
  // but the test goes on.
  void TapFrame(const std::string& widget) {
    engine::UiButton* target = nullptr;
    for (auto* b : view->gameObject()->GetComponentsInChildren<engine::UiButton>(false))
      if (b->widgetName() == widget) target = b;
    ASSERT_NE(target, nullptr) << "a shown \"" << widget << "\" button";
    engine::Input::FeedTap(target->gameObject()->GetComponent<engine::UiRect>()->screenRect().center());
    Frames(1);
  }

  // None of these own what they point to. The first two belong to the scene loaded in SetUp and
  // must not be used once another scene has replaced it, as after a restart.
  Client::EcsStartup* startup = nullptr;
  Client::CanvasView* view = nullptr;
  Client::MoneyService* money = nullptr;
};

TEST_F(ScreensLevelTest, TheLevelsPipelineRunsTheInterface) {
  // Stays in scope for the whole test, as the key G press comes at its very end.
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
  // Five frames, 0.3125 s, let the shop's guard against double taps run out; a tap sent sooner
  // could be ignored.
  Frames(5);
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money->amount(), 734) << "a hat costs 500 coins";
  // The balance is checked right after the tap, the label one frame later, once the interface has
  // had a further run to write it.
  Frames(1);
  EXPECT_EQ(view->coinLabels.at(0)->text, "734") << "the labels follow the purchase";
  EXPECT_EQ(Kestrum::Service<Client::GameSaves>::Get()->skinService->openHats.Count(), 2) << "one more hat is owned";
  Frames(5);
  TapFrame("hatPopup.close");
  EXPECT_FALSE(view->hatPopup->gameObject()->activeSelf()) << "and closes it";

  engine::Input::FeedKeyPress(engine::Key::G);
  // The coins are credited when their flight is over, so the balance is read only after about 1.6
  // s.
  Frames(25);
  EXPECT_EQ(money->amount(), 834) << "key G's coins fly to the counter and are credited";
}

// The level's race state, or null before the level world has one.
const Client::GameState* RaceState(Client::EcsStartup* startup) {
  engine::ecs::World* world = startup ? startup->world() : nullptr;
  if (!world) return nullptr;
  // Returns the first match, since a level has one race. Callers ask again after running frames
  // instead of keeping the pointer, because it leads into the world's own storage.
  for (const engine::ecs::Entity e : world->Filter<Client::GameState>().End()) return &world->Get<Client::GameState>(e);
  return nullptr;
}

// Looks at the whole parent chain, so a popup that is active itself but sits under a hidden parent
// counts as not shown. Null counts as not shown too.
bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

// Two popups times two ways of closing make four rounds. Each popup is closed by Escape first and
// then opened again, which also shows that closing by Escape leaves it able to reopen.
TEST_F(ScreensLevelTest, EveryLobbyPopupClosesByBackAndByItsButton) {
  Frames(1);
  view->startScreen->gameObject()->SetActive(true);  // the match flow shows it
  // For the settings row the opening and closing names are the same; which button gets the tap
  // depends on what is shown at that moment.
  struct Case {
    const char* open;
    GameObject* popup;
    const char* close;
  } cases[] = {
      {"start.skins", view->hatPopup->gameObject(), "hatPopup.close"},
      {"settings", view->settingsPopup->gameObject(), "settings"},
  };
  for (const Case& c : cases) {
    for (const bool byBack : {true, false}) {
      TapFrame(c.open);
      ASSERT_TRUE(Shown(c.popup)) << c.open << " opens its popup";
      Frames(5);  // past the shop's guard against double taps
      if (byBack) {
        engine::Input::FeedKeyPress(engine::Key::Escape);
        Frames(1);
      } else {
        TapFrame(c.close);
      }
      EXPECT_FALSE(Shown(c.popup)) << c.open << "'s popup closes by " << (byBack ? "Escape" : c.close);
      EXPECT_TRUE(Shown(view->startScreen->gameObject())) << "and the start screen stays";
    }
  }
  engine::Input::FeedKeyPress(engine::Key::Escape);
  Frames(2);
  EXPECT_FALSE(Shown(view->hatPopup->gameObject()) || Shown(view->settingsPopup->gameObject()))
      << "Escape with no popup open opens nothing";
}

TEST_F(ScreensLevelTest, ThePauseMenuStopsTheClockAndClosesByBackOrResume) {
  Frames(1);
  view->startScreen->gameObject()->SetActive(true);
  TapFrame("start.start");
  // Waits for the race to begin, for 200 frames at most. The assertion below tells a started race
  // from a wait that ran out.
  for (int i = 0; i < 200 && !(RaceState(startup) && RaceState(startup)->state == Client::GameState::State::Run); ++i)
    Frames(1);
  ASSERT_TRUE(RaceState(startup) && RaceState(startup)->state == Client::GameState::State::Run) << "the race runs";
  Frames(3);
  GameObject* pause = view->pausePopup;
  ASSERT_NE(pause, nullptr);

  engine::Input::FeedKeyPress(engine::Key::Escape);
  Frames(1);
  ASSERT_TRUE(Shown(pause)) << "Escape in a race opens the pause menu";
  EXPECT_EQ(engine::Time::timeScale, 0.0f) << "and stops the game clock";
  // Exact comparison is right here: with a time scale of zero, each paused frame adds nothing.
  // Unpaused, the 20 frames would add 1.25 s.
  const float time = engine::Time::time;
  // The water is optional in a level; without it the height is a dummy zero and the check below is
  // skipped.
  const float water = startup->sceneData->waterView ? startup->sceneData->waterView->Height() : 0.0f;
  Frames(20);
  EXPECT_EQ(engine::Time::time, time) << "no game time passes while paused";
  if (startup->sceneData->waterView) {
    EXPECT_EQ(startup->sceneData->waterView->Height(), water) << "the water waits";
  }
  engine::Input::FeedKeyPress(engine::Key::Escape);
  Frames(1);
  EXPECT_FALSE(Shown(pause)) << "Escape again resumes";
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  // One more frame, because the frame that handled Escape had begun with the clock stopped.
  Frames(1);
  EXPECT_GT(engine::Time::time, time) << "and the clock runs on";

  TapFrame("game.pause");
  ASSERT_TRUE(Shown(pause)) << "the pause button opens the menu too";
  TapFrame("pause.resume");
  EXPECT_FALSE(Shown(pause)) << "RESUME closes it";
  EXPECT_EQ(engine::Time::timeScale, 1.0f);

  // The settings popup opens over the menu; Back closes it first, then the menu.
  TapFrame("game.pause");
  TapFrame("settings");
  ASSERT_TRUE(Shown(view->settingsPopup->gameObject())) << "the menu's SETTINGS opens the settings popup";
  engine::Input::FeedKeyPress(engine::Key::Escape);
  Frames(1);
  EXPECT_FALSE(Shown(view->settingsPopup->gameObject())) << "Back closes the topmost popup";
  EXPECT_TRUE(Shown(pause)) << "and leaves the menu under it";
  // The first tap opens the popup from the menu, the second hits the popup's own button of the
  // same name.
  TapFrame("settings");
  TapFrame("settings");
  EXPECT_FALSE(Shown(view->settingsPopup->gameObject())) << "its CLOSE button closes it as well";
  engine::Input::FeedKeyPress(engine::Key::Escape);
  Frames(1);
  EXPECT_FALSE(Shown(pause));

  // RESTART plays the level again from its start, with the clock running.
  TapFrame("game.pause");
  TapFrame("pause.restart");
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  // Looked up anew: the fixture's pointers still refer to the level that the restart replaced.
  GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
  ASSERT_NE(holder, nullptr);
  Frames(2);
  const Client::GameState* race = RaceState(holder->GetComponent<Client::EcsStartup>());
  // A missing race state passes as well, since a freshly loaded level may not have created one
  // yet.
  EXPECT_TRUE(!race || race->state != Client::GameState::State::Run) << "the level was loaded anew, back before its race";
}

}  // namespace
