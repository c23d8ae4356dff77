/*
 * Plays two whole matches with the bot, starting from the boot scene, and compares the sounds
 * requested with what happened in the game. Each pass runs an engine frame, lets the bot act and
 * then samples the race music. The sound service, the silent audio output and the haptics count
 * throughout, so the checks at the end cover both matches together.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/GameScenes.h"
#include "engine/audio/Audio.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Haptics.h"
#include "frame/EcsStartup.h"
#include "kestrum/Service.h"
#include "match/AutoplayBot.h"
#include "match/MatchComponents.h"
#include "sound/SoundService.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

// A whole headless match from the boot scene, the bot playing, with the sound requests the
// level world handled counted by the sound service.
class SoundMatchTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    // The process id keeps test processes that run at the same time out of each other's folder. An
    // old folder of the same name is cleared first, so the game starts without earlier saves.
    dir_ = std::filesystem::temp_directory_path() / ("ft-sound-match-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // Set before the boot scene loads, so that the game keeps its data in the temporary folder
    // from the start.
    engine::DataDirectory::SetOverride(dir_.string());
    // A fixed seed gives the bot's matches the same random numbers on every run.
    engine::Random::Seed(11);
    engine::Audio::OpenSilent("a test listens to nothing");
    engine::Audio::ResetCounts();
    RegisterGameScenes();
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
  }
  void TearDown() override {
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir_);
  }

  // Looked up on each call, because the active scene changes during the run. Null while the scene
  // has no "SceneData" root, no start-up component or no world yet.
  static engine::ecs::World* LevelWorld() {
    engine::GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    EcsStartup* startup = holder ? holder->GetComponent<EcsStartup>() : nullptr;
    return startup ? startup->world() : nullptr;
  }
  static bool RaceRunning() {
    engine::ecs::World* world = LevelWorld();
    if (!world) return false;
    for (const engine::ecs::Entity e : world->Filter<GameState>().End())
      if (world->Get<GameState>(e).state == GameState::State::Run) return true;
    return false;
  }

  std::filesystem::path dir_;
};

TEST_F(SoundMatchTest, EveryPickupRequestsOneSoundAndEveryMatchOneSting) {
  // Fetched once and used to the end: the counts only add up if the same service lives through
  // both matches.
  const SoundService* sound = Kestrum::Service<SoundService>::Get(false);
  ASSERT_NE(sound, nullptr) << "the boot scene made the sound service";
  // Two matches: the first level climbs by ledges, the second by stairs.
  std::vector<AutoplayMatch> matches;
  // The callback keeps a reference to `matches`, which is why that vector is declared before the
  // bot.
  AutoplayBot bot(2, [&](const AutoplayMatch& m, const std::string&) { matches.push_back(m); });
  bool heardTheRaceMusic = false, raceSeen = false;
  // The limit of 240 s of game time, 14400 frames at full clock speed, ends the loop if the bot
  // gets stuck; the assertion after it then fails.
  while (engine::Time::time < 240 && !bot.done()) {
    engine::Loop::RunFrame(1.0f / 60);
    bot.AfterFrame();
    if (RaceRunning()) {
      raceSeen = true;
      // Once true it stays true, so a single frame in which the layer is nearly at full volume is
      // enough.
      heardTheRaceMusic |= engine::Audio::LoopGain(sound->driveLoop()) > 0.9f;
    }
  }
  ASSERT_TRUE(bot.done()) << "the match was played to its end";

  // Each pickup by the player's runner also gives one light haptic tap, which makes this a count
  // of pickups that does not come from the sound code.
  const int pickups = engine::Haptics::LightTapCount();
  EXPECT_GT(pickups, 3) << "the bot picked up blocks";
  EXPECT_EQ(sound->Requests(SoundId::BlockPickup), pickups) << "one pickup sound per pickup of the player's runner";
  EXPECT_EQ(engine::Audio::PlayCount(sound->Effect(SoundId::BlockPickup)), pickups)
      << "and each reached the output (silent here, counted all the same)";
  ASSERT_EQ(matches.size(), 2u);
  // Every match ends in exactly one of the two stings: with one win, one winning and one losing
  // sting are expected.
  const int wins = static_cast<int>(std::count_if(matches.begin(), matches.end(), [](const AutoplayMatch& m) { return m.isWin; }));
  EXPECT_EQ(sound->Requests(SoundId::WinSting), wins) << "one win sting per won match";
  EXPECT_EQ(sound->Requests(SoundId::LoseSting), 2 - wins) << "one losing sting per lost match";
  // A range and not an exact number, since the crown may also be taken in a match that is then
  // lost.
  EXPECT_GE(sound->Requests(SoundId::CrownGrab), wins) << "every win took the crown";
  EXPECT_LE(sound->Requests(SoundId::CrownGrab), 2) << "once a match at most";
  EXPECT_GE(sound->Requests(SoundId::ButtonTap), 4) << "the start tap and the reward's tap, twice";
  EXPECT_EQ(sound->Requests(SoundId::CoinFlight), 2) << "each reward flew to the counter";
  EXPECT_GE(sound->Requests(SoundId::CoinLand), 2) << "and its coins landed with ticks";
  EXPECT_GT(sound->Requests(SoundId::LedgeStepUp), 0) << "the first level is climbed by ledges";
  EXPECT_GT(sound->Requests(SoundId::BlockPlaced), 0) << "the second by a stair, one knock per step";
  EXPECT_TRUE(raceSeen);
  EXPECT_TRUE(heardTheRaceMusic) << "the drive layer came in during the race";
  // Reads the level the loop is heading for and not its present gain, so a fade still under way
  // does not upset the check.
  EXPECT_LT(engine::Audio::LoopTarget(sound->driveLoop()), 0.01f) << "and left when the match was over";
  EXPECT_GT(engine::Audio::LoopTarget(sound->themeLoop()), 0.5f) << "the theme plays under the results";
}

}  // namespace
}  // namespace Client
