// Frame time of a real race at 1280x720: a shipped level (the first and the fifteenth) with
// its whole pipeline, the interface and the race counters, the autoplay bot steering the
// player's runner, at native resolution (no resolution scale). Each iteration is one frame
// simulated, drawn and finished (glFinish), as in the game's window on Mesa's software
// rasteriser (the offscreen SDL driver, LP_NUM_THREADS 2 by default): `median_ms`. Then
// frames with the renderer waiting after each pass give each pass's median time
// (`<pass>_ms`) and `other_ms`, the rest of those frames (game logic, physics, UI).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentCatalog.h"
#include "content/GameScenes.h"
#include "engine/app/WindowBackend.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "match/AutoplayBot.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 240;  // the start tap, the lobby and the first seconds of the race
constexpr int kTimedPassFrames = 60;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_RaceFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "floodtower-bench-race";
  std::filesystem::remove_all(data);
  engine::DataDirectory::SetOverride(data.string());
  engine::Log::SetInfoOnStderr(false);
  engine::Random::Seed(1);
  // FLOODTOWER_BENCH_LEVELS=DIR plays the level files of DIR (older levels, to compare).
  if (const char* levels = std::getenv("FLOODTOWER_BENCH_LEVELS")) Client::ContentCatalog::SetLevelsDir(levels);
  Client::RegisterGameScenes();
  engine::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.hidden = true;
  options.vsync = false;
  options.fixedFrameTime = 1.0f / 60;
  engine::WindowBackend backend(options);
  std::string error;
  if (!backend.Open(error) || !engine::SceneManager::Get().LoadSceneNow(Client::kBootSceneName)) {
    state.SkipWithError(("no game window: " + error).c_str());
    return;
  }
  // The boot scene has loaded the save; its world loads the current level in the first frame.
  if (Client::GameSaves* saves = Kestrum::Service<Client::GameSaves>::Get(false); saves && saves->levelState)
    saves->levelState->currentLevel = level;
  Client::AutoplayBot bot(1, [](const Client::AutoplayMatch&, const std::string&) {}, 1);
  auto frame = [&] {
    float dt = 0;
    backend.BeginFrame(dt);
    engine::Loop::RunFrame(dt);
    backend.EndFrame();
    bot.AfterFrame();
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Median(ms);
  // Each pass on its own: the renderer waits for the GPU after every one.
  engine::Renderer* renderer = backend.renderer();
  renderer->SetPassTiming(true);
  constexpr int kPasses = static_cast<int>(engine::RenderPass::Count);
  std::vector<std::vector<double>> passes(kPasses);
  std::vector<double> other;
  for (int i = 0; i < kTimedPassFrames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (int p = 0; p < kPasses; ++p) {
      const double pass = renderer->passMilliseconds(static_cast<engine::RenderPass>(p));
      passes[p].push_back(pass);
      total -= pass;
    }
    other.push_back(total);
  }
  renderer->SetPassTiming(false);
  for (int p = 0; p < kPasses; ++p)
    state.counters[std::string(engine::RenderPassName(static_cast<engine::RenderPass>(p))) + "_ms"] = Median(passes[p]);
  state.counters["other_ms"] = Median(other);
  engine::SceneManager::Get().Reset();
  std::filesystem::remove_all(data);
}
// Arguments: the level's position (0: Level01, 14: Level15).
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(14)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
