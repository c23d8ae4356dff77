// Counts heap allocations of the whole test program, to pin down that a world in steady
// state (the same churn repeated) allocates nothing per entity.
#include <gtest/gtest.h>

#include "engine/ecs/Systems.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
int allocations = 0;
}  // namespace

// GCC sees malloc/free behind the replaced new/delete once they are inlined into
// make_unique and calls them mismatched; they are the matching pair of this program.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::ecs::Entity;
using engine::ecs::World;

struct Body {
  float x, y, z;
};
struct Moving {
  float speed;
};
struct Carried {
  std::vector<int> blocks;
  static void AutoReset(Carried& c) { c.blocks.clear(); }  // keeps the capacity for the next user
};
struct Hit {
  int amount;
};

class HitAll : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Run() override {
    for (const Entity e : world->Filter<Body, Moving>().End()) world->Get<Hit>(e).amount = 1;
  }
};

// One frame of churn: entities come and go, tags flip during iterations, events are stripped.
void Churn(World& world, engine::ecs::Systems& systems, std::vector<Entity>& spawned) {
  for (int i = 0; i < 200; ++i) {
    const Entity e = world.NewEntity();
    world.Get<Body>(e).x = float(i);
    if (i % 2 == 0) world.Get<Moving>(e).speed = 1;
    world.Get<Carried>(e).blocks.assign(5, i);
    spawned.push_back(e);
  }
  auto& moving = world.Filter<Body, Moving>().End();
  for (const Entity e : moving) {
    world.Del<Moving>(e);
    for (const Entity inner : moving) (void)inner;
  }
  for (const Entity e : world.Filter<Body>().Exc<Moving>().End()) world.Get<Moving>(e);
  systems.Run();
  for (const Entity e : spawned) world.DelEntity(e);
  spawned.clear();
}

TEST(EcsAllocationTest, RepeatedChurnAllocatesNothingOnceWarm) {
  World world;
  engine::ecs::Systems systems(world);
  systems.Add<HitAll>();
  systems.OneFrame<Hit>();
  systems.Init();
  std::vector<Entity> spawned;
  spawned.reserve(200);
  for (int warm = 0; warm < 3; ++warm) Churn(world, systems, spawned);

  const int before = allocations;
  for (int frame = 0; frame < 20; ++frame) Churn(world, systems, spawned);
  EXPECT_EQ(allocations - before, 0)
      << "creating, changing, iterating, stripping and destroying entities reuses the world's storage";
  EXPECT_EQ(world.EntityCount(), 0) << "every spawned entity was destroyed";
}

}  // namespace
