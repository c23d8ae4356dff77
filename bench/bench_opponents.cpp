// A part of the frame: the opponents' systems (spawning, the default behaviour with its
// state machine and navigation refresh, the bridge climber, activation and sight) inside the
// full runner pipeline: opponents collect blocks on a large stage, chase and bump into each
// other. Only the opponents' rows are timed; the runner mechanics, physics and the navigation
// crowd run between them as in the game (bench_frame times the whole frame).
#include <benchmark/benchmark.h>

#include "BenchArena.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "opponents/CharacterEyeSystem.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/EnemyAllActivateAiSystem.h"
#include "opponents/EnemyClearAiSystem.h"
#include "opponents/EnemyInitSystem.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "opponents/OpponentComponents.h"
#include "frame/LevelPipeline.h"
#include "runners/RunnerComponents.h"

namespace {

using engine::GameObject;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;

// Adds up the time between its start and stop systems, over every run of the pipeline.
struct Stopwatch {
  Clock::time_point started;
  double seconds = 0;
};
class StopwatchStart : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  explicit StopwatchStart(Stopwatch& w) : watch_(w) {}
  void Run() override { watch_.started = Clock::now(); }

 private:
  Stopwatch& watch_;
};
class StopwatchStop : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  explicit StopwatchStop(Stopwatch& w) : watch_(w) {}
  void Run() override { watch_.seconds += std::chrono::duration<double>(Clock::now() - watch_.started).count(); }

 private:
  Stopwatch& watch_;
};

void RunLevel(benchmark::State& state, int opponents, int blocks, Client::EnemyAiType aiType) {
  Stopwatch watch;
  benchsupport::Arena level(opponents, blocks, aiType, [&watch](Client::PipelineSubset& rows) {
    const auto start = [&watch](engine::ecs::Systems& s) { s.Add<StopwatchStart>(watch); };
    const auto stop = [&watch](engine::ecs::Systems& s) { s.Add<StopwatchStop>(watch); };
    rows.Before("EnemyInitSystem", start)
        .After("EnemyAllActivateAiSystem", stop)
        .Before("CharacterEyeSystem", start)
        .After("CharacterEyeSystem", stop);
  });
  for (int i = 0; i < 120; ++i) engine::Loop::RunFrame(kFrame);  // warm up: everyone on the move
  for (auto _ : state) {
    const double before = watch.seconds;
    engine::Loop::RunFrame(kFrame);
    state.SetIterationTime(watch.seconds - before);
  }
  state.counters["opponents"] = opponents;
  state.counters["blocks"] = blocks;
  state.counters["carried"] = level.Carried();
}

void BM_PartOpponentRows_Default_6(benchmark::State& state) { RunLevel(state, 6, 400, Client::EnemyAiType::Default); }
// Fixed frame counts: the timed part is a few microseconds of a frame that costs far more.
BENCHMARK(BM_PartOpponentRows_Default_6)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_PartOpponentRows_Default_100(benchmark::State& state) { RunLevel(state, 100, 20000, Client::EnemyAiType::Default); }
BENCHMARK(BM_PartOpponentRows_Default_100)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_PartOpponentRows_Bridge_6(benchmark::State& state) { RunLevel(state, 6, 400, Client::EnemyAiType::BlockBridge); }
BENCHMARK(BM_PartOpponentRows_Bridge_6)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// One block choice among many: the nearest of 20 000 blocks (the Melee rule walks them all).
void BM_PartOpponentBlockChoiceOf20000(benchmark::State& state) {
  engine::SceneManager::Get().Reset();
  GameObject* parent = GameObject::Create("Blocks");
  for (int i = 0; i < 20000; ++i)
    GameObject::Create("B", parent->transform())->transform()->SetPosition(glm::vec3(i % 141, 0, i / 141));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Client::Systems::EnemyAiSystem::GetBlock(parent->transform(), glm::vec3(70, 0, 70), Client::EnemyFindBlockType::Melee));
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_PartOpponentBlockChoiceOf20000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

}  // namespace
