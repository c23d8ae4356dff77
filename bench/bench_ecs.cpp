// Speed of the entity world: filter iteration, component churn, entity turnover and
// one-frame stripping, at sizes above what a level uses.
#include <benchmark/benchmark.h>

#include "engine/ecs/Systems.h"

#include <string>
#include <vector>

namespace {

using engine::ecs::Entity;
using engine::ecs::World;

struct Position {
  float x, y, z;
};
struct Velocity {
  float x, y, z;
};
struct Health {
  int value;
};
struct Tag {};
struct Named {
  std::string name;
  std::vector<int> items;
  static void AutoReset(Named& n) {
    n.name.clear();
    n.items.clear();
  }
};
struct Hit {
  int amount;
};

constexpr float kStep = 1.0f / 60;

void Populate(World& world, int count) {
  for (int i = 0; i < count; ++i) {
    const Entity e = world.NewEntity();
    world.Get<Position>(e) = {float(i), 0, 0};
    world.Get<Velocity>(e) = {1, 2, 3};
    world.Get<Health>(e).value = 1000000;
  }
}

// The common way systems are written: world.Get per component inside the loop.
void BM_FilterIterate3_WorldGet(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  Populate(world, count);
  auto& filter = world.Filter<Position, Velocity, Health>().End();
  for (auto _ : state) {
    for (const Entity e : filter) {
      Position& p = world.Get<Position>(e);
      const Velocity& v = world.Get<Velocity>(e);
      p.x += v.x * kStep;
      p.y += v.y * kStep;
      p.z += v.z * kStep;
      world.Get<Health>(e).value -= 1;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FilterIterate3_WorldGet)->Arg(100000)->MinTime(0.2);

// The same loop with the pools fetched once before it.
void BM_FilterIterate3_CachedPools(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  Populate(world, count);
  auto& filter = world.Filter<Position, Velocity, Health>().End();
  auto& positions = world.GetPool<Position>();
  auto& velocities = world.GetPool<Velocity>();
  auto& healths = world.GetPool<Health>();
  for (auto _ : state) {
    for (const Entity e : filter) {
      Position& p = positions.Get(e);
      const Velocity& v = velocities.Get(e);
      p.x += v.x * kStep;
      p.y += v.y * kStep;
      p.z += v.z * kStep;
      healths.Get(e).value -= 1;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FilterIterate3_CachedPools)->Arg(100000)->MinTime(0.2);

// Adds and removes a tag on every entity, with two filters watching the tag.
void BM_TagAddRemove(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  Populate(world, count);
  auto& tagged = world.Filter<Position, Tag>().End();
  auto& untagged = world.Filter<Position>().Exc<Tag>().End();
  std::vector<Entity> entities;
  for (const Entity e : world.Filter<Position>().End()) entities.push_back(e);
  for (auto _ : state) {
    for (const Entity e : entities) world.Get<Tag>(e);
    for (const Entity e : entities) world.Del<Tag>(e);
    benchmark::DoNotOptimize(tagged.Count() + untagged.Count());
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_TagAddRemove)->Arg(10000)->MinTime(0.2);

// The same churn driven from inside an iteration of a filter that the tag changes,
// so every change is queued and replayed when the loop ends.
void BM_TagAddRemoveDuringIteration(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  Populate(world, count);
  auto& untagged = world.Filter<Position>().Exc<Tag>().End();
  auto& tagged = world.Filter<Position, Tag>().End();
  for (auto _ : state) {
    for (const Entity e : untagged) world.Get<Tag>(e);
    for (const Entity e : tagged) world.Del<Tag>(e);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_TagAddRemoveDuringIteration)->Arg(10000)->MinTime(0.2);

// Creates entities with three components (one owning heap memory) and destroys them all.
void BM_EntityCreateDestroy(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  auto& filter = world.Filter<Position, Velocity>().End();
  std::vector<Entity> entities(count);
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      const Entity e = world.NewEntity();
      world.Get<Position>(e).x = float(i);
      world.Get<Velocity>(e).y = 1;
      world.Get<Named>(e).items.push_back(i);
      entities[i] = e;
    }
    benchmark::DoNotOptimize(filter.Count());
    for (const Entity e : entities) world.DelEntity(e);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EntityCreateDestroy)->Arg(10000)->MinTime(0.2);

// A pipeline run in which a system raises one event per entity and a strip point removes them.
class HitSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Run() override {
    for (const Entity e : world->Filter<Health>().End()) world->Get<Hit>(e).amount = 1;
  }
};

void BM_OneFrameStrip(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  Populate(world, count);
  engine::ecs::Systems systems(world);
  systems.Add<HitSystem>();
  systems.OneFrameAtEnd<Hit>();
  systems.Init();
  for (auto _ : state) systems.Run();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OneFrameStrip)->Arg(10000)->MinTime(0.2);

}  // namespace
