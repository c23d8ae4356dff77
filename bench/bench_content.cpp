// Building a level scene from its file: reading and checking the file, creating every
// object and baking the navmesh, or reading it from the navmesh cache as every build after
// the first on a machine does. Goals for the largest shipped level: 50 ms baked, 25 ms from
// the cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/LevelFile.h"
#include "content/LevelGeometry.h"
#include "content/LevelNavMesh.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"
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

// `cached`: the navmesh comes from its file in a cache folder of the benchmark's own (as in
// a new run on a machine that played the level before); else it is baked every time.
void BuildLargestLevel(benchmark::State& state, bool cached) {
  engine::Log::SetQuiet(true);
  const std::string file = LargestLevel();
  const Client::GameAssets& assets = Client::ShippedGameAssets();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("floodtower-bench-navcache-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  engine::NavMeshCache::SetFolder(cached ? folder.string() : "");
  auto& scenes = engine::SceneManager::Get();
  scenes.Reset();
  bool built = false;
  scenes.Register("Largest", [&](engine::Scene&) { built = Client::BuildLevelFromFile(file, assets); });
  if (cached) scenes.LoadSceneNow("Largest");  // the first build on the machine bakes and stores
  for (auto _ : state) {
    engine::NavMeshCache::ClearMemory();  // a new run: nothing kept in memory
    scenes.LoadSceneNow("Largest");
    benchmark::DoNotOptimize(built);
  }
  state.SetLabel(Client::LevelFile::LevelNameOf(file) + (built ? "" : " (refused!)"));
  scenes.Reset();
  engine::NavMeshCache::SetFolder("");
  engine::NavMeshCache::ClearMemory();
  std::filesystem::remove_all(folder);
}

void BM_BuildLargestLevel_Baked(benchmark::State& state) { BuildLargestLevel(state, false); }
BENCHMARK(BM_BuildLargestLevel_Baked)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_BuildLargestLevel_FromCache(benchmark::State& state) { BuildLargestLevel(state, true); }
BENCHMARK(BM_BuildLargestLevel_FromCache)->Unit(benchmark::kMillisecond)->MinTime(0.5);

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
