/*
 * Checks how a running level number is mapped onto grouped level names, and how load commands turn
 * that position into a scene request. The lookup tests call the configuration directly. The system
 * tests create a command entity, run the pipeline once, then read the stored progress, the pending
 * scene and the save commands. With groups of 3 and 2, the positions are 0 to 4 and repeat from
 * there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/ecs/Systems.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/GameSaveCmd.h"
#include "levels/LevelComponents.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelGroupLoadSystem.h"
#include "levels/LevelState.h"
#include "support/GameServicesSupport.h"

namespace {

using Client::LevelGroupConfig;

// The name counter runs on across the groups, so a name's number equals its position in the joined
// lists: {3, 2} gives L0, L1, L2 and then L3, L4.
LevelGroupConfig Groups(std::vector<int> sizes) {
  LevelGroupConfig c;
  int n = 0;
  for (int size : sizes) {
    LevelGroupConfig::Group g;
    for (int i = 0; i < size; ++i) g.levels.push_back("L" + std::to_string(n++));
    c.groups.push_back(g);
  }
  return c;
}

TEST(LevelsGroupLookupTest, PositionsWrapAroundTheConcatenatedLists) {
  const LevelGroupConfig c = Groups({3, 2});
  struct Case {
    // Position 7 is 7 mod 5 = 2, inside the first group; 8 gives 3, and taking off the first
    // group's 3 levels leaves index 0 of group 1. A negative level is expected at the very start,
    // not wrapped backwards.
    int level, group, index;
  } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}, {5, 0, 0}, {7, 0, 2}, {8, 1, 0}, {-4, 0, 0}, {1000, 0, 0}};
  for (const auto& k : cases) {
    // Starts at a value no case expects, so a lookup that leaves the index unwritten fails.
    int index = -1;
    EXPECT_EQ(c.GetGroupId(k.level, index), k.group) << "group of level " << k.level;
    EXPECT_EQ(index, k.index) << "index of level " << k.level;
  }
  // Comparing addresses requires the lookup to hand back the stored group itself, not a copy with
  // equal contents.
  EXPECT_EQ(&c.GetGroupRound(2), &c.groups[0]) << "the round lookup wraps to the first group";
}

TEST(LevelsGroupLookupTest, AnEmptyConfigurationDoesNotHang) {
  // Groups exist but hold no levels, so there is no total to wrap by and a search through the
  // groups would find no match.
  const LevelGroupConfig c = Groups({0, 0});
  int index = -1;
  EXPECT_EQ(c.GetGroupId(5, index), 0);
  EXPECT_EQ(index, 0);
}

class LevelsLoadSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    config = Groups({3, 2});
    // The scene builders are empty because only the load request is examined. Registration is what
    // makes a name loadable here, and the failure tests rely on a name left out of it.
    for (const auto& g : config.groups)
      for (const auto& name : g.levels) engine::SceneManager::Get().Register(name, [](engine::Scene&) {});
    systems.Add<Client::Systems::LevelGroupLoadSystem>();
    // State and configuration are passed by address, so a test can still change them after Init
    // and before its run.
    systems.Inject(&state).Inject(&config);
    systems.Init();
  }
  void TearDown() override { testsupport::ResetProcessState(); }
  int SaveRequests() { return world.Filter<Client::GameSaveCmd>().End().Count(); }

  // Declared before the systems, which are constructed with a reference to it; members are built
  // in order of declaration.
  engine::ecs::World world;
  engine::ecs::Systems systems{world};
  Client::Systems::LevelState state;
  LevelGroupConfig config;
};

TEST_F(LevelsLoadSystemTest, NextLevelAdvancesLoadsAndAsksForASave) {
  // The last position, L4, so one step has to cross the end of the lists.
  state.currentLevel = 4;
  world.Get<Client::LevelNextCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(state.currentLevel, 5);
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L0") << "5 levels in all: position 5 is the first again";
  EXPECT_EQ(SaveRequests(), 1);
  EXPECT_EQ(world.Filter<Client::LevelNextCmd>().End().Count(), 0) << "the command is consumed";
}

TEST_F(LevelsLoadSystemTest, TwoNextRequestsAdvanceTwiceAndCurrentReloadsWithoutAdvancing) {
  // Each request sits on its own entity, so both are there for the one run: progress goes 0, 1, 2.
  world.Get<Client::LevelNextCmd>(world.NewEntity());
  world.Get<Client::LevelNextCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(state.currentLevel, 2);
  EXPECT_EQ(SaveRequests(), 2) << "two loads, two saves";
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L2") << "the last load wins";
  world.Get<Client::LevelLoadCurrentCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(state.currentLevel, 2) << "reloading leaves the progress alone";
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L2");
}

// A configuration naming a level that does not exist used to advance the progress onto it
// and save; every later start then sat on the boot scene.
TEST_F(LevelsLoadSystemTest, TheProgressDoesNotMoveOntoALevelThatCannotBeLoaded) {
  // The first group fills positions 0 to 2, so index 1 of the second is position 4. SetUp
  // registered only the old name, L4.
  config.groups[1].levels[1] = "NoSuchLevel";  // position 4
  state.currentLevel = 3;
  engine::LogCapture log;
  world.Get<Client::LevelNextCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(state.currentLevel, 3) << "the progress stays";
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L3") << "the current level is played again";
  EXPECT_TRUE(log.Contains("Levels| level 4 (\"NoSuchLevel\") cannot be loaded; the progress stays at 3"));
  EXPECT_EQ(SaveRequests(), 1) << "the unchanged progress may be saved";
}

TEST_F(LevelsLoadSystemTest, AStoredPositionThatCannotBeLoadedPlaysTheNextLoadableLevel) {
  config.groups[1].levels[1] = "NoSuchLevel";  // position 4
  state.currentLevel = 4;  // stored before the configuration changed
  engine::LogCapture log;
  world.Get<Client::LevelLoadCurrentCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L0") << "position 5 wraps to the first level";
  EXPECT_EQ(state.currentLevel, 4) << "loading changes no progress";
  EXPECT_TRUE(log.Contains("cannot be loaded; playing \"L0\" instead"));
}

TEST_F(LevelsLoadSystemTest, TheProgressStopsAtTheLargestNumberInsteadOfWrapping) {
  // Adding one to this value would overflow a signed int, which C++ leaves undefined, so the
  // advance has to stop here and still load a level.
  state.currentLevel = std::numeric_limits<int>::max();
  world.Get<Client::LevelNextCmd>(world.NewEntity());
  systems.Run();
  EXPECT_EQ(state.currentLevel, std::numeric_limits<int>::max()) << "never negative";
  EXPECT_EQ(engine::SceneManager::Get().PendingLoad(), "L2") << "2147483647 mod 5 = 2";
}

}  // namespace
