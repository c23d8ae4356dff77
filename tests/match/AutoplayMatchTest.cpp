#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdService.h"
#include "content/GameScenes.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/CanvasView.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "levels/LevelState.h"
#include "match/AutoplayBot.h"
#include "match/GameSession.h"
#include "match/MatchComponents.h"

namespace Client {
namespace {

// The whole game from its boot scene, headless, with the bot as the player: the shipped
// levels, the real pipeline, taps through the input feeds and the joystick.
class MatchAutoplayTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ft-autoplay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
    ResetServices();
    engine::SceneManager::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    engine::Input::Reset();
    engine::Random::Seed(11);
    engine::Log::SetQuiet(true);
    RegisterGameScenes();
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
  }
  void TearDown() override {
    engine::Joystick::Main().SetScriptedDirection(std::nullopt);
    engine::SceneManager::Get().Reset();
    ResetServices();
    engine::Input::Reset();
    engine::Log::SetQuiet(false);
    engine::DataDirectory::SetOverride("");
    std::filesystem::remove_all(dir_);
  }
  static void ResetServices() {
    Kestrum::Service<GameSaves>::Reset();
    Kestrum::Service<GameSession>::Reset();
    Kestrum::Service<AdService>::Reset();
    Kestrum::Service<engine::AnalyticsSdk>::Reset();
    Kestrum::Service<engine::AttributionSdk>::Reset();
  }

  // Frames of 1/60 s, the bot looking after each, until `until` holds or `seconds` of game
  // time have passed; true when it held.
  template <class Until>
  bool Play(AutoplayBot& bot, float seconds, Until until) {
    while (engine::Time::time < seconds) {
      engine::Loop::RunFrame(1.0f / 60);
      bot.AfterFrame();
      if (until()) return true;
    }
    return false;
  }
  static engine::ecs::World* LevelWorld() {
    engine::GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    EcsStartup* startup = holder ? holder->GetComponent<EcsStartup>() : nullptr;
    return startup ? startup->world() : nullptr;
  }
  static std::string SceneName() { return engine::SceneManager::Get().ActiveScene()->name(); }

  std::filesystem::path dir_;
  std::vector<std::string> lines_;
};

TEST_F(MatchAutoplayTest, TheBotWinsTheFirstLevelUpToTheResultsScreen) {
  AutoplayBot bot(1, [this](const AutoplayMatch&, const std::string& line) { lines_.push_back(line); });
  const bool results = Play(bot, 120, [] {
    engine::ecs::World* world = LevelWorld();
    return world && !world->Filter<FinalStatsScreen>().End().Empty();
  });
  ASSERT_TRUE(results) << "the match reaches the results screen within two minutes of game time (in " << SceneName() << ")";
  EXPECT_EQ(SceneName(), "Level01") << "a new player starts at the first level";
  engine::ecs::World* world = LevelWorld();
  const GameState* race = &world->Get<GameState>(world->Filter<GameState>().End().First());
  EXPECT_TRUE(race->isWin) << "the bot takes the crown of the first level";
}

}  // namespace
}  // namespace Client
