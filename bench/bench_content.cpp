// Building a level scene from its file: reading and checking the file, creating every
// object and baking the navmesh. Goal: under 150 ms for the largest shipped level.
#include <benchmark/benchmark.h>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/LevelFile.h"
#include "content/LevelGeometry.h"
#include "content/LevelNavMesh.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneManager.h"

namespace {

// The shipped level with the most floor and blocks to build.
std::string LargestLevel() {
  std::string best;
  size_t bestSize = 0;
  for (const std::string& file : Client::ContentCatalog::ShippedLevelFiles()) {
    Client::ContentIssues issues;
    const auto level = Client::LevelFile::Load(file, issues);
    if (!level) continue;
    size_t size = 0;
    for (size_t i = 0; i < level->stages.size(); ++i)
      size += 10 + Client::LevelGeometry::ExpandBlocks(*level, static_cast<int>(i)).size() +
              static_cast<size_t>(level->stages[i].size.x * level->stages[i].size.y);
    if (size > bestSize) {
      bestSize = size;
      best = file;
    }
  }
  return best;
}

void BM_BuildLargestLevel(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  const std::string file = LargestLevel();
  const Client::GameAssets& assets = Client::ShippedGameAssets();
  auto& scenes = engine::SceneManager::Get();
  scenes.Reset();
  bool built = false;
  scenes.Register("Largest", [&](engine::Scene&) { built = Client::BuildLevelFromFile(file, assets); });
  for (auto _ : state) {
    scenes.LoadSceneNow("Largest");
    benchmark::DoNotOptimize(built);
  }
  state.SetLabel(Client::LevelFile::LevelNameOf(file) + (built ? "" : " (refused!)"));
  scenes.Reset();
}
BENCHMARK(BM_BuildLargestLevel)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The navmesh bake alone, the costliest part of a build.
void BM_BakeLargestNavMesh(benchmark::State& state) {
  Client::ContentIssues issues;
  const auto level = Client::LevelFile::Load(LargestLevel(), issues);
  const engine::NavMeshSource source = Client::LevelNavMeshSource(*level);
  for (auto _ : state) benchmark::DoNotOptimize(engine::NavMesh::Build(source, Client::LevelNavMeshSettings()));
  state.SetLabel(level->name);
}
BENCHMARK(BM_BakeLargestNavMesh)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
