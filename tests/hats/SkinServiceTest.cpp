/*
 * Checks the record of owned hats: how Init repairs a loaded list against the catalogue, and how
 * hats are opened by id or by a random draw. The tests build a record with New or Stored, call
 * Init with a catalogue, and then look at the list, the worn id and the all-open flag. Init has to
 * come first, because it adds hat 0, drops bad ids and gives the record the catalogue against
 * which later openings are counted. Random draws go through one shared generator, which the tests
 * seed or script.
 */
#include "hats/SkinService.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {

using Client::HatConfig;
using Client::SkinService;

// The hats are default entries; the number of them is what these tests use, and valid ids run from
// 0 to n - 1.
HatConfig Hats(int n) {
  HatConfig c;
  c.hats.resize(static_cast<std::size_t>(n));
  return c;
}

// Copies to a vector so that the order of ids can be compared with a plain list.
std::vector<int> Ids(const Kestrum::List<int>& list) { return std::vector<int>(list.begin(), list.end()); }

// A stored record: the hats added in order, as loading would give them.
std::unique_ptr<SkinService> Stored(std::initializer_list<int> open, int current) {
  auto s = std::make_unique<SkinService>();
  // Adds to the list directly and not through SetHatOpen, so duplicates and unknown ids stay in
  // place for Init to deal with.
  for (int id : open) s->openHats.Add(id);
  s->currentHatId = current;
  return s;
}

TEST(SkinServiceNewTest, NewRecordOwnsNothingAndWearsNothing) {
  const auto s = SkinService::New();
  EXPECT_EQ(s->openHats.Count(), 0) << "no hat is open before Init";
  EXPECT_EQ(s->openHats.Capacity(), 8) << "room for 8 hats";
  EXPECT_EQ(s->currentHatId, -1) << "no hat worn";
  EXPECT_FALSE(s->HasCurrentHat());
}

TEST(SkinServiceInitTest, NewRecordWithFiveHatsOwnsAndWearsHatZero) {
  const auto hats = Hats(5);
  auto s = SkinService::New();
  s->Init(hats);
  EXPECT_EQ(Ids(s->openHats), std::vector<int>{0}) << "hat 0 is always owned";
  EXPECT_EQ(s->currentHatId, 0) << "hat 0 is worn when no other is";
  EXPECT_FALSE(s->isHatsAllOpen) << "one of five hats is open";
}

TEST(SkinServiceInitTest, CatalogueOfOneHatIsAllOpen) {
  const auto hats = Hats(1);
  auto s = SkinService::New();
  s->Init(hats);
  EXPECT_TRUE(s->isHatsAllOpen) << "the only hat is open";
}

TEST(SkinServiceInitTest, StoredRecordsAreCompleted) {
  struct Case {
    const char* what;
    std::initializer_list<int> open;
    int current;
    std::vector<int> expectedOpen;
    int expectedCurrent;
  };
  // With five hats the valid ids are 0 to 4. From {0, 7, 5, -1, 2} that leaves {0, 2}, with 5 as
  // the first id past the end. Stored order is kept, and hat 0 goes to the end only if it is
  // absent.
  const Case cases[] = {
      {"no worn hat becomes hat 0", {0, 2}, -1, {0, 2}, 0},
      {"a worn open hat stays", {0, 3}, 3, {0, 3}, 3},
      {"hat 0 is appended after the stored ids", {3, 1}, 3, {3, 1, 0}, 3},
      {"an empty stored list gets hat 0", {}, -1, {0}, 0},
      {"duplicates are dropped, the first place kept", {3, 0, 3, 3, 0}, 3, {3, 0}, 3},
      {"ids beyond the catalogue are dropped", {0, 7, 5, -1, 2}, 2, {0, 2}, 2},
      {"a worn hat that is not open is taken off", {0, 1}, 4, {0, 1}, 0},
      {"a worn hat beyond the catalogue is taken off", {0, 9}, 9, {0}, 0},
  };
  const auto hats = Hats(5);
  for (const auto& c : cases) {
    auto s = Stored(c.open, c.current);
    s->Init(hats);
    EXPECT_EQ(Ids(s->openHats), c.expectedOpen) << c.what;
    EXPECT_EQ(s->currentHatId, c.expectedCurrent) << c.what;
  }
}

// Five entries where three hats exist used to count as "all open" while hat 2 was closed.
TEST(SkinServiceInitTest, AllOpenMeansEveryCatalogueHatIsOpen) {
  const auto hats = Hats(3);
  struct Case {
    const char* what;
    std::initializer_list<int> open;
    bool allOpen;
  };
  // The first two rows hold five entries for three hats, yet only hats 0 and 1 are really there.
  // Comparing the raw count with 3 would report them as complete.
  const Case cases[] = {
      {"duplicates fill the count", {0, 1, 1, 1, 0}, false},
      {"ids beyond the catalogue fill the count", {0, 1, 3, 4, 5}, false},
      {"every hat once", {2, 0, 1}, true},
      {"every hat with dirt around it", {2, 2, 9, 0, 1, 1}, true},
  };
  for (const auto& c : cases) {
    auto s = Stored(c.open, 0);
    s->Init(hats);
    EXPECT_EQ(s->isHatsAllOpen, c.allOpen) << c.what;
    // Checks the flag against the list of closed hats, so the two ways of asking the same question
    // cannot drift apart.
    Kestrum::List<int> closed(16);
    s->GetHatsClosed(closed);
    EXPECT_EQ(closed.Count() == 0, c.allOpen) << c.what << ": all open exactly when no hat is closed";
  }
}

// An empty catalogue is treated as not known and not as zero hats; otherwise Init would drop each
// stored id and the player would lose the collection.
TEST(SkinServiceInitTest, WithoutACatalogueStoredHatsAreKept) {
  const HatConfig none;
  auto s = Stored({0, 4, 2}, 4);
  s->Init(none);
  EXPECT_EQ(Ids(s->openHats), (std::vector<int>{0, 4, 2})) << "no catalogue cannot tell an id unknown";
  EXPECT_EQ(s->currentHatId, 4);
}

TEST(SkinServiceOpenTest, OpeningTheLastHatSetsAllOpen) {
  const auto hats = Hats(3);
  auto s = SkinService::New();
  s->Init(hats);
  s->SetHatOpen(2);
  EXPECT_FALSE(s->isHatsAllOpen) << "two of three hats";
  EXPECT_TRUE(s->IsHatOpen(2));
  EXPECT_FALSE(s->IsHatOpen(1));
  s->SetHatOpen(1);
  EXPECT_TRUE(s->isHatsAllOpen) << "three of three hats";
}

TEST(SkinServiceClosedTest, ClosedHatsAreListedInIncreasingOrder) {
  const auto hats = Hats(4);
  auto s = Stored({2, 0}, 0);
  s->Init(hats);
  Kestrum::List<int> list(16);
  list.Add(99);  // a stale entry must go
  // The caller's list is emptied before it is filled, so the same list can be passed again and
  // again.
  s->GetHatsClosed(list);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3})) << "hats 0 and 2 open out of four";
}

TEST(SkinServiceRandomTest, SingleClosedHatIsAlwaysTheOneOpened) {
  const auto hats = Hats(4);
  for (int seed = 0; seed < 20; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    auto s = Stored({0, 1, 3}, 0);
    s->Init(hats);
    Kestrum::List<int> list(16);
    EXPECT_EQ(s->SetHatOpenRandom(list), 2) << "only hat 2 is closed (seed " << seed << ")";
    EXPECT_TRUE(s->isHatsAllOpen) << "every hat is open afterwards";
  }
}

TEST(SkinServiceRandomTest, DrawPicksAmongTheClosedHatsByPosition) {
  const auto hats = Hats(6);
  auto s = Stored({0, 2}, 0);
  s->Init(hats);
  Kestrum::List<int> list(16);
  engine::Random::ScriptInts({2});  // the third closed hat of [1, 3, 4, 5]
  EXPECT_EQ(s->SetHatOpenRandom(list), 4) << "the draw indexes the list of closed hats";
  // Ends the scripted draws so that the seeded ones below take effect.
  engine::Random::ClearScript();
  EXPECT_EQ(Ids(s->openHats), (std::vector<int>{0, 2, 4})) << "the drawn hat is appended";

  std::set<int> seen;
  // Four hats are closed, so with even draws the chance of missing a given one 200 times is 0.75
  // to the power of 200, practically nil. The seeds are fixed, so the outcome is the same on each
  // run.
  for (int seed = 0; seed < 200; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    auto t = Stored({0, 2}, 0);
    t->Init(hats);
    seen.insert(t->SetHatOpenRandom(list));
  }
  EXPECT_EQ(seen, (std::set<int>{1, 3, 4, 5})) << "every closed hat can be drawn, no open one is";
}

TEST(SkinServiceRandomTest, NoClosedHatOpensNothing) {
  const auto hats = Hats(2);
  auto s = Stored({0, 1}, 1);
  s->Init(hats);
  Kestrum::List<int> list;
  EXPECT_EQ(s->SetHatOpenRandom(list), -1) << "with every hat open there is nothing to draw";
  EXPECT_EQ(Ids(s->openHats), (std::vector<int>{0, 1})) << "nothing is added";
}

}  // namespace
