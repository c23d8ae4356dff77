// What a player waits for, everything but drawing: the whole frame (input, the behaviours'
// callbacks, the level's pipelines, the physics steps, the navigation crowd, animation,
// tweens, the interface's work and the end of the frame) of
//  - a shipped level played headless by the autoplay bot from the boot scene on, as
//    `floodtower --headless --autoplay` plays it (BM_Frame_ShippedLevel),
//  - the synthetic arena of opponents on a field of free blocks at growing sizes, to show
//    the frame grows no faster than the level (BM_Frame_Arena/opponents/blocks),
// and the headless real-time ratio of a fixed set of matches: simulated seconds over wall
// seconds, start-up and level loads (navmeshes and level checks from the caches) included
// (BM_HeadlessMatches).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchArena.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/LevelCheckCache.h"
#include "engine/app/Application.h"
#include "engine/app/Backend.h"
#include "engine/audio/Audio.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Screen.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"
#include "kestrum/Service.h"
#include "levels/LevelState.h"
#include "match/AutoplayBot.h"
#include "support/GameServicesSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::kHeadlessFrame;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The position of the level scene `name` in the level sequence, or -1.
int LevelPosition(const std::string& name) {
  int position = 0;
  for (const auto& group : Client::ShippedGameAssets().levelGroups.groups)
    for (const std::string& level : group.levels) {
      if (level == name) return position;
      ++position;
    }
  return -1;
}

// The game as `floodtower --headless --autoplay --level N --seed S` runs it: a fresh
// process state, a scratch data folder of its own (its saves not durable, as the game's
// own), silent audio, the boot scene, the expert bot.
class HeadlessGame {
 public:
  HeadlessGame(int level, unsigned long long seed, int matches)
      : app_(std::make_unique<engine::HeadlessBackend>(kHeadlessFrame)) {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    data_ = std::filesystem::temp_directory_path() / ("floodtower-bench-frame-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    engine::DataDirectory::SetOverride(data_.string());
    Kestrum::SaveBin::SetDurable(false);  // as the game's own scratch folder
    engine::Random::Seed(seed);
    engine::Screen::drawn = false;  // as a headless run of the game says
    Client::RegisterGameScenes();
    engine::Audio::OpenSilent("benchmark");
    engine::SceneManager::Get().LoadSceneNow(Client::kBootSceneName);
    if (auto* saves = Kestrum::Service<Client::GameSaves>::Get(false); saves && saves->levelState)
      saves->levelState->currentLevel = level;
    bot_ = std::make_unique<Client::AutoplayBot>(
        matches, [this](const Client::AutoplayMatch& m, const std::string&) { played_.push_back(m); }, seed);
    bot_->SetMatchSeconds(300);
  }
  ~HeadlessGame() {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    engine::Audio::Close();
    Kestrum::SaveBin::SetDurable(true);
    engine::Screen::drawn = true;
    std::filesystem::remove_all(data_);
  }

  // One frame, then the bot plays as the application's after-frame step does; returns the
  // seconds of the frame alone (the bot stands for the player and is not timed).
  double Frame() {
    const auto t0 = Clock::now();
    engine::Loop::RunFrame(kHeadlessFrame);
    const double seconds = Seconds(Clock::now() - t0);
    ++frames_;
    bot_->AfterFrame();
    return seconds;
  }
  // Runs frames until the bot has played its matches (or `maxFrames` passed).
  void Play(long maxFrames) {
    while (!bot_->done() && frames_ < maxFrames) Frame();
  }
  long frames() const { return frames_; }
  const std::vector<Client::AutoplayMatch>& played() const { return played_; }
  bool done() const { return bot_->done(); }

 private:
  engine::Application app_;  // the bot asks the current application to quit; none runs here
  std::filesystem::path data_;
  std::unique_ptr<Client::AutoplayBot> bot_;
  std::vector<Client::AutoplayMatch> played_;
  long frames_ = 0;
};

// Navmesh and level-check cache folders of the benchmark's own, as the game keeps them per
// machine.
struct BenchNavMeshCache {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("floodtower-bench-frame-nav-" + std::to_string(::getpid()));
  BenchNavMeshCache() {
    std::filesystem::remove_all(folder);
    engine::NavMeshCache::SetFolder((folder / "navmeshes").string());
    Client::LevelCheckCache::SetFolder((folder / "levelchecks").string());
  }
  ~BenchNavMeshCache() {
    engine::NavMeshCache::SetFolder("");
    engine::NavMeshCache::ClearMemory();
    Client::LevelCheckCache::SetFolder("");
    std::filesystem::remove_all(folder);
  }
};

// ---- a shipped level ------------------------------------------------------------------

constexpr int kWarmUpFrames = 240;  // the start tap, the lobby and the first seconds of the race

void BM_Frame_ShippedLevel(benchmark::State& state, const std::string& name) {
  const int level = LevelPosition(name);
  if (level < 0) {
    state.SkipWithError(("no shipped level " + name).c_str());
    return;
  }
  BenchNavMeshCache cache;  // a level loaded during the timed frames comes from the cache, as in the game
  HeadlessGame game(level, 1, 1000);
  for (int i = 0; i < kWarmUpFrames; ++i) game.Frame();
  std::vector<double> us;
  for (auto _ : state) {
    const double s = game.Frame();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  state.counters["median_us"] = Median(us);
  state.counters["matches"] = static_cast<double>(game.played().size());
  state.SetLabel(name);
}
// 20 s of play per run: a race and, on a quick level, the results screen and the next load.
BENCHMARK_CAPTURE(BM_Frame_ShippedLevel, Level15, std::string("Level15"))
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1200);

// ---- the arena at growing sizes ---------------------------------------------------------

void BM_Frame_Arena(benchmark::State& state) {
  const int opponents = static_cast<int>(state.range(0));
  const int blocks = static_cast<int>(state.range(1));
  benchsupport::Arena arena(opponents, blocks, Client::EnemyAiType::Default);
  for (int i = 0; i < 120; ++i) engine::Loop::RunFrame(kHeadlessFrame);  // warm up: everyone on the move
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine::Loop::RunFrame(kHeadlessFrame);
    const double s = Seconds(Clock::now() - t0);
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  state.counters["median_us"] = Median(us);
  state.counters["us_per_1000_blocks"] = Median(us) * 1000 / blocks;
  state.counters["carried"] = arena.Carried();
}
BENCHMARK(BM_Frame_Arena)
    ->Args({6, 400})
    ->Args({25, 5000})
    ->Args({50, 10000})
    ->Args({100, 20000})
    ->ArgNames({"opponents", "blocks"})
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

// ---- the headless real-time ratio -------------------------------------------------------

// One match on each of these levels (seed 1, the expert bot), each from a fresh boot.
const char* const kMatchSet[] = {"Level01", "Level05", "Level10", "Level15", "Level20", "Level25"};

constexpr long kMaxMatchFrames = 60L * 60 * 6;

// Each match as a run of `floodtower --headless --autoplay` on a machine that made the same
// runs before: the navmeshes of every level a run loads (its own and, after the results
// screen, the next one) are in the cache folder (baked by an untimed first round), none in
// memory, and so are the passes of their level checks.
void BM_HeadlessMatches(benchmark::State& state) {
  BenchNavMeshCache cache;
  for (const char* name : kMatchSet) HeadlessGame(LevelPosition(name), 1, 1).Play(kMaxMatchFrames);
  double simulated = 0, wall = 0;
  int decided = 0;
  for (auto _ : state) {
    for (const char* name : kMatchSet) {
      const int level = LevelPosition(name);
      engine::NavMeshCache::ClearMemory();  // a new process
      const auto t0 = Clock::now();
      HeadlessGame game(level, 1, 1);
      game.Play(kMaxMatchFrames);
      wall += Seconds(Clock::now() - t0);
      simulated += game.frames() * kHeadlessFrame;
      for (const auto& m : game.played()) decided += m.decided ? 1 : 0;
    }
  }
  state.counters["simulated_s"] = simulated / state.iterations();
  state.counters["realtime_x"] = simulated / wall;
  state.counters["decided"] = decided / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessMatches)->Unit(benchmark::kMillisecond)->Iterations(1);

// Start-up: from a fresh process state to the first level's first frame, its navmesh from
// the cache folder (the assets and the level list, read once per process, are not timed).
void BM_HeadlessStartUp(benchmark::State& state) {
  BenchNavMeshCache cache;
  const int level = LevelPosition("Level15");
  HeadlessGame(level, 1, 1).Frame();
  for (auto _ : state) {
    state.PauseTiming();
    engine::NavMeshCache::ClearMemory();
    state.ResumeTiming();
    auto game = std::make_unique<HeadlessGame>(level, 1, 1);
    game->Frame();
    state.PauseTiming();
    game.reset();  // the tear-down is not start-up
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeadlessStartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
