/*
 * Pins down which entities a filter lists, in what order, and when changes reach it. Components
 * are added with Get and removed with Del on the world, and the filter follows: at once while
 * nobody iterates it, or after the outermost loop when somebody does. The tests compare the
 * visited entities with hand-written lists, or with a plain vector kept in joining order. Each
 * test builds its own world, whose ids count up from 0, so literal ids name entities by creation
 * order.
 */
#include <gtest/gtest.h>

#include "engine/ecs/World.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using engine::ecs::Entity;
using engine::ecs::Filter;
using engine::ecs::World;

// Only A carries data, which lets a test tell a new component from an old one under the same id;
// the other types matter by presence alone.
struct A {
  int value;
};
struct B {};
struct C {};
struct Keep {};  // holds entities alive while the types under test come and go

// Copies the members in iteration order, so a comparison checks membership and order together. It
// iterates the filter itself, so inside a loop over the same filter it would not show the pending
// changes.
std::vector<Entity> Members(Filter& filter) {
  std::vector<Entity> out;
  for (const Entity e : filter) out.push_back(e);
  return out;
}

TEST(EcsFilterTest, ListsEntitiesWithAllIncludedAndNoExcludedTypes) {
  struct Case {
    bool a, b, c;
    bool member;
  };
  const Case cases[] = {
      {true, true, false, true},   {true, true, true, false},   {true, false, false, false},
      {false, true, false, false}, {false, false, true, false}, {true, false, true, false},
  };
  World world;
  // The filter exists before any entity does, so its members come from following component changes
  // one by one, not from a scan of the world.
  Filter& filter = world.Filter<A, B>().Exc<C>().End();
  std::vector<Entity> expected;
  for (const Case& c : cases) {
    const Entity e = world.NewEntity();
    // An entity that loses its last component is recycled. The fifth case holds only C, so without
    // Keep the flip below would destroy it.
    world.Get<Keep>(e);
    if (c.a) world.Get<A>(e);
    if (c.b) world.Get<B>(e);
    if (c.c) world.Get<C>(e);
    if (c.member) expected.push_back(e);
  }
  EXPECT_EQ(Members(filter), expected) << "only A+B without C belongs to Filter<A,B>.Exc<C>";
  EXPECT_EQ(filter.Count(), static_cast<int>(expected.size())) << "Count agrees with iteration";

  // Flip the excluded type on every entity: the A+B+C one joins, the A+B one leaves.
  for (Entity e = 0; e < static_cast<Entity>(std::size(cases)); ++e) {
    if (world.Has<C>(e)) {
      world.Del<C>(e);
    } else {
      world.Get<C>(e);
    }
  }
  // Id 1 is the second case, A+B+C, which has just lost C. Ids 2 to 5 never held both A and B, so
  // flipping C cannot bring them in.
  EXPECT_EQ(Members(filter), std::vector<Entity>{1}) << "membership follows the excluded type both ways";
}

TEST(EcsFilterTest, SameTypesGiveTheSameFilterObject) {
  World world;
  Filter& ab = world.Filter<A, B>().End();
  EXPECT_EQ(&(world.Filter<A, B>().End()), &ab) << "the same builder arguments return the same filter";
  EXPECT_EQ(&(world.Filter<B, A>().End()), &ab) << "the order of the types does not matter";
  EXPECT_EQ(&world.Filter<A>().Inc<B>().End(), &ab) << "Inc adds to the included types";
  EXPECT_NE(&(world.Filter<A, B>().Exc<C>().End()), &ab) << "an exclusion makes another filter";
  EXPECT_NE(&world.Filter<A>().End(), &ab) << "fewer types make another filter";
}

TEST(EcsFilterTest, FilterCreatedLateListsExistingEntitiesThenFollowsChanges) {
  World world;
  for (int i = 0; i < 5; ++i) world.Get<A>(world.NewEntity()).value = i;
  // Entity 2 gets B before the filter is built, so the first listing must leave it out; removing B
  // later makes it a newcomer, behind entity 4.
  world.Get<B>(2);
  Filter& filter = world.Filter<A>().Exc<B>().End();
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 1, 3, 4})) << "existing matches are listed in id order";
  world.Del<B>(2);
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 1, 3, 4, 2})) << "a later match joins at the end";
  EXPECT_EQ(filter.First(), 0) << "First is the earliest member";
  world.Del<A>(0);
  EXPECT_EQ(filter.First(), 1) << "First skips a member that left";
}

TEST(EcsFilterTest, EmptyFilterHasNoFirstAndIteratesNothing) {
  World world;
  Filter& filter = world.Filter<A>().End();
  EXPECT_TRUE(filter.Empty()) << "no entity holds A yet";
  EXPECT_EQ(filter.First(), engine::ecs::kNoEntity) << "First of an empty filter is no entity";
  EXPECT_TRUE(filter.begin() == filter.end()) << "an empty filter iterates nothing";
  world.Get<A>(world.NewEntity());
  // A was the entity's sole component, so this empties the filter after it has had a member,
  // unlike the never-filled filter above.
  world.DelAll<A>();
  EXPECT_TRUE(Members(filter).empty()) << "a filter whose members all left iterates nothing";
  EXPECT_EQ(filter.First(), engine::ecs::kNoEntity) << "and has no first member";
}

TEST(EcsFilterTest, OrderIsTheJoiningOrderAndSurvivesRemovals) {
  World world;
  Filter& filter = world.Filter<A>().End();
  std::vector<Entity> expected;
  for (int i = 0; i < 10; ++i) {
    const Entity e = world.NewEntity();
    world.Get<Keep>(e);
    expected.push_back(e);
  }
  // Join in an order unlike the ids.
  std::reverse(expected.begin(), expected.end());
  // The reversed ids 9 to 0 become 9, 8, 2, 6, 5, 4, 3, 7, 1, 0, so neither ascending nor
  // descending id order could pass for the joining order.
  std::swap(expected[2], expected[7]);
  for (const Entity e : expected) world.Get<A>(e);
  EXPECT_EQ(Members(filter), expected) << "members are listed in joining order, not id order";

  // The braces copy the three ids before the loop starts, so erasing from expected does not shift
  // what is removed: 6, 9 and 1. That takes out a middle member, the first one and one near the
  // end, leaving 8, 2, 5, 4, 3, 7, 0.
  for (const Entity gone : {expected[3], expected[0], expected[8]}) {
    world.Del<A>(gone);
    expected.erase(std::find(expected.begin(), expected.end(), gone));
  }
  EXPECT_EQ(Members(filter), expected) << "removals keep the others' relative order";
  const Entity back = 5;
  if (std::find(expected.begin(), expected.end(), back) != expected.end()) {
    // Entity 5 is still a member here, so it has to leave before it can rejoin; Keep holds it
    // alive in between. The final order is 8, 2, 4, 3, 7, 0, 5.
    world.Del<A>(back);
    expected.erase(std::find(expected.begin(), expected.end(), back));
  }
  world.Get<A>(back);
  expected.push_back(back);
  EXPECT_EQ(Members(filter), expected) << "an entity that rejoins goes to the end";
}

// A long random run against a plain model of the joining order; crosses the point where
// holes are closed up many times, inside and outside iterations.
TEST(EcsFilterTest, RandomChurnKeepsMembershipAndOrderEqualToAModel) {
  World world;
  Filter& filter = world.Filter<A>().Exc<C>().End();
  std::mt19937 rng(12345);
  std::vector<Entity> model;  // members in joining order
  // The rule is worked out from the world alone, never from the filter under test. IsAlive comes
  // first so that a dead entity is not asked for its components.
  auto matches = [&](Entity e) { return world.IsAlive(e) && world.Has<A>(e) && !world.Has<C>(e); };
  // Updates the model only when membership changed. An entity that matched before and still
  // matches keeps its place, so adding a component it already has must not move it to the end.
  auto sync = [&](Entity e, bool before) {
    const bool after = matches(e);
    if (before && !after) model.erase(std::find(model.begin(), model.end(), e));
    if (!before && after) model.push_back(e);
  };
  std::vector<Entity> pool;
  for (int i = 0; i < 300; ++i) {
    pool.push_back(world.NewEntity());
    world.Get<Keep>(pool.back());
  }
  for (int step = 0; step < 20000; ++step) {
    const Entity e = pool[rng() % pool.size()];
    // Has to be read before the switch changes the entity, or sync could not tell a join or a
    // leave from no change.
    const bool before = matches(e);
    switch (rng() % 6) {
      // Two of the six cases add A and one removes it, which keeps the filter well filled during
      // the run.
      case 0:
      case 1: world.Get<A>(e); break;
      case 2: world.Del<A>(e); break;
      case 3: world.Get<C>(e); break;
      case 4: world.Del<C>(e); break;
      case 5:
        // The entity is synced while it is dead, before NewEntity can hand out its id again. The
        // replacement then enters the pool without A, so it is not yet a member.
        world.DelEntity(e);
        sync(e, before);
        pool.erase(std::find(pool.begin(), pool.end(), e));
        pool.push_back(world.NewEntity());
        world.Get<Keep>(pool.back());
        // Skips the sync below: with before still true, it would search the model for an entity
        // already removed and erase at end().
        continue;
    }
    sync(e, before);
    // Compares at step 0 and then every 997 steps, 21 times in all, since each comparison walks
    // the whole filter.
    if (step % 997 == 0) {
      ASSERT_EQ(Members(filter), model) << "membership and order match the model at step " << step;
    }
  }
  EXPECT_EQ(Members(filter), model) << "membership and order match the model at the end";
  EXPECT_EQ(filter.Count(), static_cast<int>(model.size())) << "Count matches the model";
}

TEST(EcsFilterTest, RemovalsDuringIterationApplyToTheFilterAfterTheLoop) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 5; ++i) {
    const Entity e = world.NewEntity();
    // Without Keep, losing A would destroy the entity, and destroyed entities are skipped. This
    // test is about entities that live on without the filtered type.
    world.Get<Keep>(e);
    world.Get<A>(e).value = i;
  }
  std::vector<Entity> visited;
  for (const Entity e : filter) {
    visited.push_back(e);
    if (e == 1) {
      world.Del<A>(1);  // the current one
      world.Del<A>(3);  // one still ahead
      EXPECT_FALSE(world.Has<A>(3)) << "the world sees the removal at once";
      EXPECT_EQ(filter.Count(), 5) << "the filter keeps its members until the loop ends";
    }
  }
  EXPECT_EQ(visited, (std::vector<Entity>{0, 1, 2, 3, 4}))
      << "an entity that lost an included type during the loop is still visited";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 2, 4})) << "after the loop both removals apply";
  EXPECT_EQ(filter.Count(), 3) << "and the count follows";
}

TEST(EcsFilterTest, DestroyingEntitiesDuringIterationSkipsTheDeadOnes) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 6; ++i) world.Get<A>(world.NewEntity());
  std::vector<Entity> visited;
  for (const Entity e : filter) {
    visited.push_back(e);
    if (e == 1) {
      world.DelEntity(1);  // the current one
      world.DelEntity(4);  // one ahead
    }
  }
  // Entity 1 was handed out before it died; entity 4 died before its turn, so it is missing
  // although its removal from the filter is still pending.
  EXPECT_EQ(visited, (std::vector<Entity>{0, 1, 2, 3, 5})) << "a destroyed entity is never handed out";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 2, 3, 5})) << "both leave the filter after the loop";
}

TEST(EcsFilterTest, AnIdReusedDuringIterationIsNeitherVisitedNorConfusedWithTheOldEntity) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 4; ++i) world.Get<A>(world.NewEntity()).value = i;
  std::vector<Entity> visited;
  for (const Entity e : filter) {
    visited.push_back(e);
    if (e == 0) {
      world.DelEntity(2);
      const Entity reborn = world.NewEntity();
      // The rest depends on the new entity having the same id as the destroyed one, so the test
      // stops here if it does not.
      ASSERT_EQ(reborn, 2) << "precondition: the freed id is reused at once";
      world.Get<A>(reborn).value = 20;
    }
  }
  // When the loop reaches the old entry for 2, that id is alive and holds A again, so a check by
  // id alone would wrongly hand out the newcomer.
  EXPECT_EQ(visited, (std::vector<Entity>{0, 1, 3})) << "neither the old nor the new entity 2 is visited";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 1, 3, 2})) << "the new entity 2 joins at the end";
  EXPECT_EQ(world.Get<A>(2).value, 20) << "and it is the new one";
}

TEST(EcsFilterTest, EntitiesAddedDuringIterationJoinAfterTheLoop) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 3; ++i) world.Get<A>(world.NewEntity());
  std::vector<Entity> visited;
  Entity added = engine::ecs::kNoEntity;
  for (const Entity e : filter) {
    visited.push_back(e);
    if (e == 0) {
      added = world.NewEntity();
      world.Get<A>(added);
      EXPECT_TRUE(world.Has<A>(added)) << "the world sees the new component at once";
      EXPECT_EQ(filter.Count(), 3) << "the filter does not grow during the loop";
    }
  }
  EXPECT_EQ(visited, (std::vector<Entity>{0, 1, 2})) << "an entity that joined during the loop is not visited";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 1, 2, added})) << "it is listed after the loop, last";
}

TEST(EcsFilterTest, NestedIterationAppliesChangesWhenTheOutermostLoopEnds) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 3; ++i) {
    const Entity e = world.NewEntity();
    world.Get<Keep>(e);
    world.Get<A>(e);
  }
  int pairs = 0;
  for (const Entity outer : filter) {
    for (const Entity inner : filter) {
      ++pairs;
      // The removal happens during the first outer pass. Applied when that inner loop ended, it
      // would shorten the later passes and leave fewer than 3 x 3 pairs.
      if (outer == 0 && inner == 2) world.Del<A>(2);
    }
    EXPECT_EQ(filter.Count(), 3) << "the inner loop's end does not apply changes while the outer one runs";
    EXPECT_TRUE(filter.IsLocked()) << "the outer loop still holds the filter";
  }
  EXPECT_EQ(pairs, 9) << "every pair is visited: removals wait for the outer loop";
  EXPECT_FALSE(filter.IsLocked()) << "the filter is free after the outer loop";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{0, 1})) << "the removal applies after the outer loop";
}

TEST(EcsFilterTest, ChangesToAnotherFilterDuringIterationApplyAtOnce) {
  World world;
  Filter& as = world.Filter<A>().End();
  Filter& bs = world.Filter<B>().End();
  for (int i = 0; i < 3; ++i) world.Get<A>(world.NewEntity());
  for (const Entity e : as) {
    // Adding B does not touch the filter being iterated, since it includes only A; the lock
    // belongs to one filter, not to the world.
    world.Get<B>(e);
    EXPECT_TRUE(bs.Contains(e)) << "a filter that is not being iterated updates at once";
  }
  EXPECT_EQ(bs.Count(), 3) << "all three joined the other filter";
}

TEST(EcsFilterTest, LeavingALoopEarlyReleasesTheFilter) {
  World world;
  Filter& filter = world.Filter<A>().End();
  for (int i = 0; i < 3; ++i) world.Get<A>(world.NewEntity());
  for (const Entity e : filter) {
    world.Del<A>(e);
    // The loop never reaches end(), so the filter has to be released when the loop's iterators go
    // out of scope.
    break;
  }
  EXPECT_FALSE(filter.IsLocked()) << "break ends the iteration";
  EXPECT_EQ(Members(filter), (std::vector<Entity>{1, 2})) << "the change applies after the break";
}

}  // namespace
