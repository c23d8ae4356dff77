/*
 * Plays the game headless from its boot scene with a bot in the player's place. Each loop step
 * runs one engine frame, lets the bot react, then evaluates the test's condition; the bot hands
 * its finished match to a callback. One test follows a win through the results, report, analytics
 * and saved progress. The other replays a match and compares the steering frame by frame. Both
 * depend on a reset process, an emptied data folder and fixed seeds, set up before the boot scene
 * loads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/GameServicesSupport.h"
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

namespace Client {
namespace {

// The whole game from its boot scene, headless, with the bot as the player: the shipped
// levels, the real pipeline, taps through the input feeds and the joystick.
class MatchAutoplayTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    // The process id keeps test processes running side by side out of each other's saves.
    dir_ = std::filesystem::temp_directory_path() / ("ft-autoplay-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id could hold progress, and the player
    // would then not start as a new one.
    std::filesystem::remove_all(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
    engine::Random::Seed(11);
    RegisterGameScenes();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test plays
    // without a scene.
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
  }
  void TearDown() override {
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir_);
  }
  static void ResetServices() { testsupport::ResetGameServices(); }

  // Frames of 1/60 s, the bot looking after each, until `until` holds or `seconds` of game
  // time have passed; true when it held.
  template <class Until>
  bool Play(AutoplayBot& bot, float seconds, Until until) {
    // The limit is compared with the engine clock itself, not with the time since this call. From
    // a clock at zero, 120 seconds allow about 7200 frames.
    while (engine::Time::time < seconds) {
      engine::Loop::RunFrame(1.0f / 60);
      bot.AfterFrame();
      // Evaluated exactly once per frame and after the bot has acted, so a condition may also
      // record a sample of each frame.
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

TEST_F(MatchAutoplayTest, TheBotWinsTheFirstLevelCollectsTheRewardAndMovesOn) {
  std::vector<AutoplayMatch> reports;
  std::string askedFor;  // the scene load pending as the match is reported
  AutoplayBot bot(1, [&](const AutoplayMatch& match, const std::string& line) {
    reports.push_back(match);
    lines_.push_back(line);
    // Read inside the callback because the request is gone again once the run has stopped, as the
    // check after the match shows.
    askedFor = engine::SceneManager::Get().PendingLoad();
  });
  bool resultsShown = false;
  const bool over = Play(bot, 120, [&] {
    // Looked up anew in every frame, since the active scene changes from boot to level and a kept
    // pointer could outlive its scene. A scene without the holder or the canvas is passed over.
    engine::GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    const EcsStartup* startup = holder ? holder->GetComponent<EcsStartup>() : nullptr;
    if (startup && startup->canvasView && startup->canvasView->finalStatsScreen)
      resultsShown |= startup->canvasView->finalStatsScreen->gameObject()->activeInHierarchy();
    return bot.done();
  });
  ASSERT_TRUE(over) << "one match is played within two minutes of game time (now in " << SceneName() << ")";
  EXPECT_TRUE(resultsShown) << "the results screen was shown";
  // Fatal, since the next line reads the first report.
  ASSERT_EQ(reports.size(), 1u);
  const AutoplayMatch& match = reports[0];
  EXPECT_EQ(match.level, "Level01") << "a new player starts at the first level";
  EXPECT_TRUE(match.finished) << "the match ran through to the level request";
  EXPECT_TRUE(match.isWin) << "the bot takes the crown of the first level";
  EXPECT_EQ(match.place, 1) << "the crown's taker is first";
  EXPECT_EQ(match.coins, 100) << "the plain choice pays the winner's 100 coins";
  // The data folder began empty, so the balance is this reward alone: 0 + 100.
  EXPECT_EQ(match.balance, 100) << "which reached the wallet before the level was left";
  EXPECT_GT(match.seconds, 1) << "the race took its time";
  EXPECT_EQ(lines_[0], AutoplayBot::Describe(match)) << "one line per match";

  // The match report tells the same story runner by runner.
  const MatchReport& report = match.report;
  EXPECT_EQ(report.level, "Level01");
  EXPECT_EQ(report.bot, "expert");
  EXPECT_EQ(report.result, "win");
  EXPECT_EQ(report.end, "crown") << "it ended at the crown";
  EXPECT_EQ(report.place, 1);
  EXPECT_GT(report.seconds, 1);
  EXPECT_LT(report.seconds, match.seconds) << "race time leaves out the lobby before the race";
  ASSERT_EQ(report.runners.size(), 5u) << "the player and the level's four opponents";
  const RunnerReport& you = report.runners[0];
  EXPECT_TRUE(you.player);
  EXPECT_EQ(you.name, "You");
  // Stages are numbered from zero, so the top one of five is 4.
  EXPECT_EQ(you.highestStage, 4) << "the player got to the top of the five stages";
  // Fatal, because the optional is dereferenced next.
  ASSERT_TRUE(you.topAt.has_value());
  EXPECT_LE(*you.topAt, report.seconds) << "before the race ended";
  EXPECT_FALSE(you.drownedAt.has_value());
  EXPECT_LT(you.stuckSeconds, 5) << "the bot kept moving";
  for (size_t k = 1; k < report.runners.size(); ++k) {
    EXPECT_FALSE(report.runners[k].player);
    EXPECT_FALSE(report.runners[k].name.empty()) << "an opponent is named by its label";
  }

  // The start and finish events are one-frame facts raised mid-pipeline: the analytics
  // system, later in the same run, reports each exactly once.
  const engine::AnalyticsSdk* analytics = Kestrum::Service<engine::AnalyticsSdk>::Get(false);
  ASSERT_NE(analytics, nullptr);
  int starts = 0, finishes = 0;
  for (const std::string& line : analytics->SentEvents()) {
    const nlohmann::json e = nlohmann::json::parse(line);
    const nlohmann::json& p = e["params"];
    // The event name is compared first: indexing a const JSON object with a missing key is
    // undefined, and && keeps events of other kinds from being asked for these fields. A match
    // adds one to the count.
    starts += e["event"] == "level_start" && p["level"] == 0 && p["levelName"] == "Level01";
    finishes += e["event"] == "level_finish" && p["level"] == 0 && p["levelName"] == "Level01" && p["result"] == "win" &&
                p["place"] == 1;
  }
  EXPECT_EQ(starts, 1) << "one start report for the one start tap";
  EXPECT_EQ(finishes, 1) << "one finish report, a win on level 0";

  EXPECT_EQ(askedFor, "Level02") << "a win leads to the next level";
  // The bot's last match is over: the run stops in this frame, without building the next level.
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "");
  // One further frame gives a leftover scene request the chance to be carried out; the scene name
  // then shows there was none.
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(SceneName(), "Level01") << "the next level is not built for a run that has stopped";
  const GameSaves* saves = Kestrum::Service<GameSaves>::Get(false);
  ASSERT_NE(saves, nullptr);
  // Positions count from zero, so 1 stands for Level02, the scene asked for at the report.
  EXPECT_EQ(saves->levelState->currentLevel, 1) << "the progress moved on";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "KestrumSaves" / "gs")) << "and was saved";
}

// The casual bot's lag, wobble and habits draw from the run's seed only: the same seed steers
// the same way frame by frame, another seed steers differently.
TEST_F(MatchAutoplayTest, TheCasualBotPlaysTheSameMatchForTheSameSeed) {
  // Repeats the fixture's setup for each seed. Without the reset and the deleted folder, a second
  // run could start from the progress or state of the first, and equal seeds would no longer mean
  // equal matches.
  const auto steering = [this](unsigned long long seed) {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    std::filesystem::remove_all(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
    engine::Random::Seed(seed);
    RegisterGameScenes();
    EXPECT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
    // Stores the report's JSON in the fixture, so the lines of all three runs can be compared
    // after their bots are gone.
    AutoplayBot bot(1, [this](const AutoplayMatch& match, const std::string&) { lines_.push_back(ToJsonLine(match.report)); },
                    seed, AutoplayBot::Kind::Casual);
    std::vector<glm::vec2> directions;
    // The result is ignored, since the match need not end within 20 seconds. Each frame adds one
    // direction, about 1200 in a full run.
    Play(bot, 20, [&] {
      directions.push_back(engine::Joystick::Main().direction());
      return bot.done();
    });
    bot.Finish();  // the match still runs: reported as cut short
    return directions;
  };
  const std::vector<glm::vec2> first = steering(5);
  const std::vector<glm::vec2> again = steering(5);
  const std::vector<glm::vec2> other = steering(6);
  int moving = 0;
  // Counts frames with the stick pushed more than halfway. More than 300 of them is over 5 seconds
  // at 60 frames a second, which keeps two idle runs from passing as equal steering.
  for (const glm::vec2& d : first) moving += glm::length(d) > 0.5f;
  EXPECT_GT(moving, 300) << "the bot steers for seconds of the race";
  // Compares lengths and exact float values with no tolerance, so a difference in a single frame
  // fails.
  EXPECT_TRUE(first == again) << "the same seed steers the same way in every frame";
  EXPECT_FALSE(first == other) << "another seed plays another match";
  ASSERT_EQ(lines_.size(), 3u) << "each run reports its match";
  EXPECT_NE(lines_[0].find(R"("seed": 5, "bot": "casual")"), std::string::npos) << "the report names the bot: " << lines_[0];
  EXPECT_EQ(lines_[0], lines_[1]) << "and the same seed reports the same match";
}

}  // namespace
}  // namespace Client
