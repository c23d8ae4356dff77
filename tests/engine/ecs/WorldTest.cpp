/*
 * Exercises an entity-component store: adding, resetting, recycling and destroying components, and
 * the packed handles that can outlive an entity. Each test builds its own World, drives it with
 * calls such as NewEntity, Get, Del and DelEntity, then checks ids, counts, addresses and values.
 * The structs below are probes that differ in how their storage has to be treated. Two of them
 * keep static counters that outlive a World, so a test that reads one sets it to zero first.
 * Several checks depend on an id or a slot being reused right after it was freed, so the order of
 * calls matters.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ecs/World.h"

#include <string>
#include <vector>

namespace {

using engine::ecs::Entity;
using engine::ecs::PackedEntity;
using engine::ecs::World;

struct Position {
  float x;
  float y;
};

// Carries no data. Tests add it to keep an entity alive while its other components come and go,
// because removing the last component recycles the entity.
struct Tag {};

// No reset routine: every add starts value-initialised, default member values included.
struct Plain {
  int count;
  float speed;
  // The one non-zero default tells real initialisation from zero filling: zeroed memory would read
  // 0 here, a properly started Plain reads 100.
  int health = 100;
  std::string name;
  std::vector<int> items;
};

// A reset routine that touches some fields and leaves `untouched` alone.
struct Recycled {
  // Incremented rather than assigned, so it records how often the routine ran on this one slot,
  // even across owners.
  int resets;
  int untouched;
  std::vector<int> list;
  // Counts runs over all slots and worlds. Being static it keeps its value from test to test, so
  // reset it before relying on exact numbers.
  static inline int calls = 0;
  // No test calls this directly, so every run that is counted was started by the World.
  static void AutoReset(Recycled& c) {
    ++calls;
    ++c.resets;
    c.list.clear();
  }
};

// Counts live instances to catch leaked or doubly destroyed components.
struct Tracked {
  // Each constructor adds one and the destructor takes one away, so a leak leaves the count above
  // zero and a double destruction pushes it below.
  static inline int live = 0;
  std::string text;
  Tracked() { ++live; }
  Tracked(const Tracked& o) : text(o.text) { ++live; }
  // The moved-from object still exists and will be destroyed later, so a move has to count as a
  // new instance too.
  Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
  // Assignment neither creates nor ends an object, so the defaults are right and the counter stays
  // as it is.
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) noexcept = default;
  ~Tracked() { --live; }
};

TEST(EcsComponentTest, GetIsGetOrAddAndReturnsTheSameComponent) {
  World world;
  const Entity e = world.NewEntity();
  EXPECT_FALSE(world.Has<Position>(e)) << "a new entity holds nothing";
  EXPECT_EQ(world.TryGet<Position>(e), nullptr) << "TryGet never adds";
  EXPECT_FALSE(world.Has<Position>(e)) << "TryGet of an absent type leaves the entity as it was";

  // Addresses are compared below as well as values, since an equal copy in another slot would pass
  // a check of the value alone.
  Position& first = world.Get<Position>(e);
  first.x = 3;
  Position& again = world.Get<Position>(e);
  EXPECT_EQ(&first, &again) << "a second Get returns the existing component";
  EXPECT_EQ(again.x, 3) << "the existing component keeps its values";
  EXPECT_EQ(&world.Add<Position>(e), &first) << "Add is get-or-add as well";
  EXPECT_EQ(world.TryGet<Position>(e), &first) << "TryGet finds the component";
  EXPECT_EQ(world.ComponentCount(e), 1) << "one type, one component";
}

TEST(EcsComponentTest, TypeWithoutResetRoutineStartsValueInitialisedOnEveryAdd) {
  World world;
  const Entity keep = world.NewEntity();
  world.Get<Tag>(keep);  // keeps the entity alive while its Plain comes and goes
  const Entity other = world.NewEntity();
  world.Get<Tag>(other);

  Plain& p = world.Get<Plain>(keep);
  EXPECT_EQ(p.count, 0) << "fields without a default start zeroed";
  EXPECT_EQ(p.health, 100) << "a default member value is honoured";
  p.count = 5;
  p.speed = 2;
  p.health = 1;
  p.name = "a name long enough to live on the heap, not inline";
  p.items = {1, 2, 3};
  // The component held 5, 2 and 1 until now. If neither the removal nor the next add cleared them,
  // the loop below would read them back. The reference p must not be used from here on.
  world.Del<Plain>(keep);

  // Tries both the entity that held the old values and one that never had a Plain. The Del that
  // ends each round frees the slot, so the second entity can take it over.
  for (const Entity e : {keep, other}) {
    const Plain& again = world.Get<Plain>(e);
    EXPECT_EQ(again.count, 0) << "a re-added component does not keep old values (entity " << e << ")";
    EXPECT_EQ(again.speed, 0) << "entity " << e;
    EXPECT_EQ(again.health, 100) << "entity " << e;
    EXPECT_TRUE(again.name.empty()) << "entity " << e;
    EXPECT_TRUE(again.items.empty()) << "entity " << e;
    world.Del<Plain>(e);
  }
}

TEST(EcsComponentTest, ResetRoutineRunsOnFirstUseAndOnRemovalAndNewComponentStartsAsItLeftIt) {
  World world;
  // The counter may hold runs from earlier tests, and the checks below expect exact totals.
  Recycled::calls = 0;
  const Entity a = world.NewEntity();
  world.Get<Tag>(a);

  // First use of a slot: the fields start zeroed, then the routine runs once, taking resets from 0
  // to 1.
  Recycled& first = world.Get<Recycled>(a);
  EXPECT_EQ(Recycled::calls, 1) << "the routine runs when the storage is first used";
  EXPECT_EQ(first.resets, 1) << "the new component starts as the routine left it";
  EXPECT_EQ(first.untouched, 0) << "a field the routine ignores starts zeroed on first use";
  first.untouched = 7;
  first.list = {4, 5};
  // The result is dropped on purpose, as only the effect on the counter is of interest.
  world.Get<Recycled>(a);
  EXPECT_EQ(Recycled::calls, 1) << "get of an existing component runs no routine";

  // The second run happens here: resets goes from 1 to 2, the list {4, 5} is emptied, and
  // untouched keeps its 7.
  world.Del<Recycled>(a);
  EXPECT_EQ(Recycled::calls, 2) << "the routine runs on removal";

  // The first entity is still alive through its Tag, so this is a different id. Whatever the new
  // component holds must come from the recycled slot, not from the entity.
  const Entity b = world.NewEntity();
  const Recycled& reused = world.Get<Recycled>(b);
  EXPECT_EQ(Recycled::calls, 2) << "adding into recycled storage runs no routine";
  EXPECT_EQ(reused.resets, 2) << "the new component is exactly what the removal's routine left";
  EXPECT_EQ(reused.untouched, 7) << "a field the routine ignores keeps its value from the earlier use";
  EXPECT_TRUE(reused.list.empty()) << "the routine cleared the list";
}

TEST(EcsComponentTest, ResetRoutineRunsForEveryComponentRemovedByDestroyAndStrip) {
  World world;
  Recycled::calls = 0;
  const Entity a = world.NewEntity();
  const Entity b = world.NewEntity();
  world.Get<Recycled>(a);
  world.Get<Recycled>(b);
  // Without a second component, stripping Recycled would take the last one from this entity and
  // recycle it, and the final check would fail.
  world.Get<Tag>(b);
  ASSERT_EQ(Recycled::calls, 2) << "two slots, each used for the first time";
  // This entity holds a single Recycled, so exactly one run is added: 2 becomes 3.
  world.DelEntity(a);
  EXPECT_EQ(Recycled::calls, 3) << "destroying an entity resets its components";
  // Just one Recycled is left in the world by now, so the count goes from 3 to 4.
  world.DelAll<Recycled>();
  EXPECT_EQ(Recycled::calls, 4) << "stripping a type resets each removed component";
  EXPECT_TRUE(world.IsAlive(b)) << "b still holds its Tag";
}

TEST(EcsComponentTest, ComponentsWithOwnedMemorySurviveGrowthAndAreDestroyedOnce) {
  // Starts the balance at zero before the World exists; the inner block then ends the World's
  // lifetime before the last check.
  Tracked::live = 0;
  {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 500; ++i) {
      const Entity e = world.NewEntity();
      // The returned reference is used within the statement and not kept, so it can't dangle when
      // a later add grows the storage.
      world.Get<Tracked>(e).text = "component number " + std::to_string(i) + " with a heap-sized text";
      entities.push_back(e);
    }
    // Takes the component from the 250 entities at even positions. It was their only one, so those
    // entities are recycled as well, and their entries in the vector must not be used afterwards.
    for (int i = 0; i < 500; i += 2) world.Del<Tracked>(entities[i]);
    // More adds than the 250 freed slots can hold, so this round has to both reuse old slots and
    // go beyond them: 250 remaining plus 300 new makes 550 components.
    for (int i = 0; i < 300; ++i) world.Get<Tracked>(world.NewEntity()).text = "late " + std::to_string(i);
    // Visits odd positions only, whose entities were never stripped. Get would not find the old
    // text on the even ones.
    for (int i = 1; i < 500; i += 2) {
      ASSERT_EQ(world.Get<Tracked>(entities[i]).text,
                "component number " + std::to_string(i) + " with a heap-sized text")
          << "growing and reusing the storage keeps every other component intact";
    }
    // Called while the World is still in scope, so the check inside the block judges Destroy
    // alone. The check after the block then shows that the World's destructor doesn't destroy
    // anything a second time.
    world.Destroy();
    EXPECT_EQ(Tracked::live, 0) << "Destroy frees every component, live ones and recycled slots alike";
  }
  EXPECT_EQ(Tracked::live, 0) << "every constructed component is destroyed exactly once";
}

TEST(EcsComponentTest, RemovingOneComponentDoesNotMoveTheOthers) {
  World world;
  std::vector<Entity> entities;
  for (int i = 0; i < 8; ++i) {
    entities.push_back(world.NewEntity());
    world.Get<Plain>(entities.back()).count = i;
  }
  // The address is taken after all eight adds, because growing the storage may move components
  // while removing them must not.
  Plain* last = &world.Get<Plain>(entities.back());
  // Frees the seven slots before the last one. Storage that closed gaps by moving its last element
  // would change the address checked next.
  for (int i = 0; i < 7; ++i) world.Del<Plain>(entities[i]);
  EXPECT_EQ(&world.Get<Plain>(entities.back()), last) << "removals leave other components where they are";
  EXPECT_EQ(last->count, 7) << "and with their values";
}

TEST(EcsComponentTest, RemovingTheLastComponentRecyclesTheEntity) {
  World world;
  const Entity e = world.NewEntity();
  world.Get<Position>(e);
  world.Get<Tag>(e);
  // Plain was never added to this entity, so the two components it does have must still be counted
  // afterwards.
  world.Del<Plain>(e);
  EXPECT_EQ(world.ComponentCount(e), 2) << "removing an absent type is a no-op";
  world.Del<Position>(e);
  EXPECT_TRUE(world.IsAlive(e)) << "an entity with a component left stays alive";
  EXPECT_TRUE(world.Has<Tag>(e)) << "removing one type leaves the others";
  world.Del<Tag>(e);
  EXPECT_FALSE(world.IsAlive(e)) << "the last removal recycles the entity";
  EXPECT_EQ(world.EntityCount(), 0) << "no live entity is left";
  EXPECT_EQ(world.ComponentCount(e), 0) << "a dead entity counts no components";
}

TEST(EcsComponentTest, DestroyingAnEntityRemovesAllItsComponents) {
  World world;
  const Entity e = world.NewEntity();
  world.Get<Position>(e);
  world.Get<Tag>(e);
  world.Get<Plain>(e);
  // Shares the Position storage with the entity about to be destroyed, so a removal that hit the
  // wrong slot would show up here.
  const Entity bystander = world.NewEntity();
  world.Get<Position>(bystander).x = 9;
  world.DelEntity(e);
  EXPECT_FALSE(world.IsAlive(e)) << "DelEntity recycles";
  const Entity reused = world.NewEntity();
  // An ASSERT, since the checks that follow say something about leftovers only if the number is
  // really the same.
  ASSERT_EQ(reused, e) << "the freed id is handed out again";
  EXPECT_EQ(world.ComponentCount(reused), 0) << "a reused id starts with no components";
  EXPECT_FALSE(world.Has<Position>(reused)) << "no component of the old entity is left on the id";
  EXPECT_EQ(world.Get<Position>(bystander).x, 9) << "other entities are untouched";
  world.DelEntity(e + 100);  // never created
  world.DelEntity(engine::ecs::kNoEntity);
  // The two are the bystander and the entity that took over the freed id.
  EXPECT_EQ(world.EntityCount(), 2) << "destroying unknown entities is a no-op";
}

TEST(EcsComponentTest, ComponentOfADeadEntityIsRefusedWithAnError) {
  World world;
  const Entity e = world.NewEntity();
  world.Get<Tag>(e);
  // Removing the only component kills the entity, while its number stays in hand as a stale id.
  world.Del<Tag>(e);
  // The errors below are expected, so output is silenced just around them and switched back before
  // the checks. The setting belongs to Log itself and would otherwise carry on into later tests.
  engine::Log::SetQuiet(true);
  engine::LogCapture log;
  // Get hands back a reference even when it refuses, so the caller's write has to land somewhere
  // outside the world's own data. The checks below look for any trace of it.
  world.Get<Position>(e).x = 5;
  world.Get<Position>(engine::ecs::kNoEntity).x = 6;
  engine::Log::SetQuiet(false);
  EXPECT_FALSE(world.IsAlive(e)) << "requesting a component does not revive a recycled entity";
  EXPECT_FALSE(world.Has<Position>(e)) << "nothing is stored on a dead entity";
  EXPECT_EQ(world.EntityCount(), 0) << "no entity appears";
  EXPECT_TRUE(log.Contains("Ecs| component requested on dead entity")) << "the misuse is logged";
  const Entity fresh = world.NewEntity();
  EXPECT_FALSE(world.Has<Position>(fresh)) << "the refused component does not show up on the reused id";
}

TEST(EcsEntityTest, RecycledHandleNoLongerUnpacksEvenWhenTheIdIsReused) {
  // Pairs a way of recycling with its label, so both ways go through the same checks. The lambdas
  // capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* how;
    void (*recycle)(World&, Entity);
  };
  const Case cases[] = {
      {"last component removed", [](World& w, Entity e) { w.Del<Tag>(e); }},
      {"entity destroyed", [](World& w, Entity e) { w.DelEntity(e); }},
  };
  for (const Case& c : cases) {
    World world;
    const Entity e = world.NewEntity();
    world.Get<Tag>(e);
    const PackedEntity handle = world.Pack(e);
    // Starts at a value that no check expects, so a match proves that Unpack wrote to it.
    Entity out = -7;
    ASSERT_TRUE(world.Unpack(handle, out)) << c.how << ": a live entity's handle unpacks";
    EXPECT_EQ(out, e) << c.how;

    c.recycle(world, e);
    // The variable still holds the id from the successful call, so the next check shows that a
    // failure overwrites it rather than leaving it stale.
    EXPECT_FALSE(world.Unpack(handle, out)) << c.how << ": a recycled entity's handle fails";
    EXPECT_EQ(out, engine::ecs::kNoEntity) << c.how << ": a failed unpack yields no entity";

    const Entity reused = world.NewEntity();
    ASSERT_EQ(reused, e) << c.how << ": the id comes back";
    EXPECT_FALSE(world.Unpack(handle, out)) << c.how << ": the old handle does not match the new entity";
    const PackedEntity fresh = world.Pack(reused);
    // The id is the same as before, so the generation is all that can tell the two handles apart.
    EXPECT_NE(fresh, handle) << c.how << ": the new entity's handle has a new generation";
    EXPECT_TRUE(world.Unpack(fresh, out)) << c.how << ": and unpacks";
  }
}

TEST(EcsEntityTest, EmptyHandleAndHandlesOfDeadEntitiesNeverUnpack) {
  World world;
  Entity out = 0;
  EXPECT_FALSE(world.Unpack(PackedEntity{}, out)) << "the default handle is no entity";
  const Entity e = world.NewEntity();
  // The entity is alive and its id is right, so the generation alone must cause the refusal.
  EXPECT_FALSE(world.Unpack(PackedEntity{e, 0}, out)) << "generation 0 is never a live one";
  world.DelEntity(e);
  EXPECT_EQ(world.Pack(e), PackedEntity{}) << "packing a dead entity gives the empty handle";
  // Brings a live entity back, so the id that was never created is tried against a world that
  // isn't empty.
  world.NewEntity();
  EXPECT_FALSE(world.Unpack(world.Pack(e + 5), out)) << "an id never created does not unpack";
}

// Having no components is not itself a reason to be recycled: only the removal of a last component
// or an explicit destroy ends an entity.
TEST(EcsEntityTest, EntityWithoutComponentsStaysAliveUntilDestroyed) {
  World world;
  const Entity a = world.NewEntity();
  const Entity b = world.NewEntity();
  EXPECT_NE(a, b) << "two live entities have distinct ids";
  EXPECT_TRUE(world.IsAlive(a)) << "a new entity is alive before it holds anything";
  EXPECT_EQ(world.EntityCount(), 2) << "both count as live";
  world.DelEntity(a);
  EXPECT_FALSE(world.IsAlive(a)) << "destroying an empty entity recycles it";
  EXPECT_EQ(world.EntityCount(), 1) << "one live entity left";
}

TEST(EcsEntityTest, DestroyEmptiesTheWorldAndLeavesItUsable) {
  World world;
  for (int i = 0; i < 10; ++i) world.Get<Position>(world.NewEntity());
  world.Destroy();
  EXPECT_EQ(world.EntityCount(), 0) << "no entity survives Destroy";
  EXPECT_FALSE(world.IsAlive(3)) << "old ids are gone";
  const Entity e = world.NewEntity();
  EXPECT_FALSE(world.Has<Position>(e)) << "a new entity after Destroy starts empty";
  world.Get<Position>(e).x = 1;
  // A count of 1 is the new entity alone. Had the ten earlier positions survived, the filter would
  // count them too.
  EXPECT_EQ(world.Filter<Position>().End().Count(), 1) << "filters work again after Destroy";
}

}  // namespace
