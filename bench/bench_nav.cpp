// Navigation costs: building a tower's navmesh and one crowd update of a few or many agents.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {

// A tower of `stages` floors of 14 x 14, each 1.5 above and 12 behind the one before, so the
// floors overlap by 2 (the lower floor runs under the upper one's front). Each upper floor
// is a solid block reaching down to the ground; a stair of five 0.3 steps (1 deep, 2 wide)
// leads up at alternating sides, and a crate stands on each floor.
engine::NavMeshSource Tower(int stages) {
  engine::NavMeshSource src;
  for (int k = 0; k < stages; ++k) {
    const float top = 1.5f * k;
    const float z = 12.0f * k;
    src.AddBox({0, (top - 1) * 0.5f, z}, {14, top + 1, 14});
    src.AddBox({3, top + 0.5f, z - 2}, {1, 1, 1}, 30, engine::NavArea::NotWalkable);
    if (k + 1 == stages) break;
    const float x = k % 2 == 0 ? -5.0f : 5.0f;
    const float front = z + 12 - 7;  // the next floor's front edge
    for (int i = 0; i < 5; ++i) {
      const float h = 0.3f * (i + 1);
      src.AddBox({x, top + h * 0.5f, front - 5 + i + 0.5f}, {2, h, 1}, 0, engine::NavArea::Bridge);
    }
  }
  return src;
}

void BM_NavMeshBuildTower(benchmark::State& state) {
  const engine::NavMeshSource src = Tower(static_cast<int>(state.range(0)));
  int polys = 0;
  for (auto _ : state) {
    auto mesh = engine::NavMesh::Build(src);
    if (!mesh) state.SkipWithError("the tower should build");
    else polys = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_NavMeshBuildTower)->Arg(3)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_NavMeshPathQuery(benchmark::State& state) {
  auto mesh = engine::NavMesh::Build(Tower(6));
  if (mesh->CalculatePath({0, 0, -4}, {0, 7.5f, 60}).status != engine::NavPathStatus::Complete)
    state.SkipWithError("the top floor should be reachable");
  for (auto _ : state) benchmark::DoNotOptimize(mesh->CalculatePath({0, 0, -4}, {0, 7.5f, 60}));
}
BENCHMARK(BM_NavMeshPathQuery)->Unit(benchmark::kMicrosecond);

// `n` agents spread over the first two floors, all walking to random-looking points of the
// tower and re-targeted every 0.3 s as the game's opponents are; one update is one frame.
void BM_CrowdUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::SceneManager::Get().Reset();
  std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(Tower(6));
  engine::Navigation& nav = engine::Navigation::Get();
  nav.SetMesh(mesh);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = engine::GameObject::Create("agent");
    go->transform()->SetPosition({-6 + (i % 10) * 1.3f, 1.5f * (i / 50), -6 + ((i / 10) % 5) * 1.3f + 12.0f * (i / 50)});
    auto* agent = go->AddComponent<engine::NavAgent>();
    agent->updatePosition = false;
    agents.push_back(agent);
  }
  auto target = [](int i, int round) {
    const int k = (i * 7 + round * 3) % 23;
    return glm::vec3(-6 + (k % 6) * 2.4f, 0, -6 + (k / 6) * 3.0f);
  };
  const float dt = 1.0f / 60;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 18 == 0)
      for (int i = 0; i < n; ++i) agents[i]->SetDestination(target(i, frame / 18));
    nav.Update(dt);
    ++frame;
  }
  state.counters["us_per_agent"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
  engine::SceneManager::Get().Reset();
  nav.Clear();
}
BENCHMARK(BM_CrowdUpdate)->Arg(6)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
