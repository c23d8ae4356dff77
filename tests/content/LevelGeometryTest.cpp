/*
 * Pins the numbers of the level geometry on a two-floor level built in code: heights in blocks of
 * 0.3, stair steps, turned boxes, and the order in which block lists, grids and scatters turn into
 * single places. The tests compare plain values, so no scene is needed. The last test turns to the
 * reader of level files and compares its complete list of problems for one faulty JSON text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/LevelFile.h"
#include "content/LevelGeometry.h"

namespace Client {
namespace {

namespace Geo = LevelGeometry;

// The floors lie 3 units apart in height, which is ten blocks of 0.3, so a bridge of length 10
// that starts at z 10 on the low floor ends at z 20, exactly at the high floor's height.
LevelData TwoStages() {
  LevelData level;
  StageData low;
  low.position = {0, 0, 10};
  low.size = {10, 20};
  StageData high;
  high.position = {0, 3, 30};
  high.size = {10, 20};
  level.stages = {low, high};
  level.water.height = -1;
  return level;
}

TEST(ContentGeometryTest, StageHeightRoundsToWholeBlocks) {
  // Heights snap to the nearest multiple of 0.3: 1.04 is 3.47 blocks and counts as 3, so 0.9,
  // while 1.06 is 3.53 blocks and counts as 4, so 1.2.
  const struct {
    float y, height;
  } cases[] = {{0, 0}, {0.9f, 0.9f}, {2.99f, 3.0f}, {1.04f, 0.9f}, {1.06f, 1.2f}, {-0.3f, -0.3f}};
  for (const auto& c : cases) {
    StageData s;
    s.position.y = c.y;
    EXPECT_NEAR(Geo::StageHeight(s), c.height, 1e-5) << "a stage at y " << c.y << " should count as " << c.height;
  }
}

TEST(ContentGeometryTest, HeadingZeroClimbsTowardPlusZAndNinetyTowardPlusX) {
  EXPECT_NEAR(Geo::HeadingDirection(0).z, 1, 1e-6) << "heading 0 should point along +z";
  EXPECT_NEAR(Geo::HeadingDirection(90).x, 1, 1e-6) << "heading 90 should point along +x";
}

TEST(ContentGeometryTest, BridgeStepsRiseOneBlockPerUnitAndMeetTheTop) {
  const LevelData level = TwoStages();
  BridgeData bridge;
  bridge.position = {2, 10};
  bridge.length = 10;
  const StageData& stage = level.stages[0];
  const glm::vec3 top = Geo::BridgeTop(stage, bridge);
  EXPECT_NEAR(top.y, 3, 1e-5) << "ten steps of one block should rise 3";
  EXPECT_NEAR(top.z, 20, 1e-5) << "ten steps of one unit should end 10 further on";
  // Steps count from 0, so step 3 is centred at z 10 + 3 = 13 and its top is (3 + 1) * 0.3 = 1.2.
  const WorldBox step3 = Geo::BridgeStep(stage, bridge, 3);
  EXPECT_NEAR(step3.Top(), 1.2f, 1e-5) << "step 3's tread should be 4 blocks up";
  EXPECT_NEAR(step3.center.z, 13, 1e-5) << "step 3's tread should span z 12.5 to 13.5, where it is paid for";
  EXPECT_NEAR(step3.size.z, 1, 1e-5);
  EXPECT_TRUE(step3.Contains({2, 0.6f, 13})) << "the step is solid down to the floor";
  EXPECT_FALSE(step3.Contains({2, 1.3f, 13})) << "above the tread is free";
  // A regular step 9 would span z 18.5 to 19.5; the last one has to run on to 20, or half a unit
  // would stay open before the next floor.
  const WorldBox first = Geo::BridgeStep(stage, bridge, 0), last = Geo::BridgeStep(stage, bridge, 9);
  EXPECT_NEAR(first.center.z - first.size.z * 0.5f, 9.5f, 1e-5) << "the first tread starts half a step before the foot";
  EXPECT_NEAR(last.center.z + last.size.z * 0.5f, 20, 1e-5) << "the last tread reaches the top";
  EXPECT_NEAR(last.Top(), top.y, 1e-5) << "at the next floor's height";
}

TEST(ContentGeometryTest, TurnedBoxesContainTheirTurnedPoints) {
  const WorldBox box{{0, 0, 0}, {4, 2, 1}, 90};  // long along x before the turn, along z after
  EXPECT_TRUE(box.Contains({0, 0, 1.8f})) << "after a quarter turn the long side lies along z";
  EXPECT_FALSE(box.Contains({1.8f, 0, 0})) << "and the short side along x";
}

TEST(ContentGeometryTest, GridsExpandRowByRowAroundTheirCentre) {
  LevelData level = TwoStages();
  BlockGrid grid;
  grid.center = {0, 5};
  grid.columns = 3;
  grid.rows = 2;
  grid.spacing = {1, 2};
  level.stages[0].blocks.items.push_back({{4, 4}, 0});
  level.stages[0].blocks.grids.push_back(grid);
  // After the one listed block, the index is 1 + row * 3 + column. Columns lie at x -1, 0 and 1,
  // rows at z 4 and 6; the second part of a place is z.
  const auto blocks = Geo::ExpandBlocks(level, 0);
  ASSERT_EQ(blocks.size(), 7u) << "one listed block and a 3 x 2 grid";
  EXPECT_EQ(blocks[0].place.position, glm::vec2(4, 4)) << "listed blocks come first";
  EXPECT_EQ(blocks[1].place.position, glm::vec2(-1, 4)) << "the grid starts at its first row's first column";
  EXPECT_EQ(blocks[3].place.position, glm::vec2(1, 4)) << "then runs along x";
  EXPECT_EQ(blocks[4].place.position, glm::vec2(-1, 6)) << "then the next row";
}

TEST(ContentGeometryTest, ScattersAreRepeatableAndKeepOffStairs) {
  LevelData level = TwoStages();
  BridgeData bridge;
  bridge.position = {0, 10};
  bridge.length = 10;
  bridge.width = 4;
  level.stages[0].bridges.push_back(bridge);
  BlockScatter scatter;
  scatter.count = 40;
  scatter.seed = 77;
  level.stages[0].blocks.scatters.push_back(scatter);
  const auto first = Geo::ExpandBlocks(level, 0);
  const auto again = Geo::ExpandBlocks(level, 0);
  ASSERT_EQ(first.size(), 40u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].place.position, again[i].place.position) << "the same seed should give the same places";
    const glm::vec2 p = first[i].place.position;
    // The stair is 4 wide around x 0 and runs from z 10 to 20, which gives these bounds; p.y holds
    // z.
    EXPECT_FALSE(std::abs(p.x) < 2 && p.y > 10 && p.y < 20) << "block " << i << " should not lie under the stair";
    EXPECT_TRUE(Geo::OnFloor(level.stages[0], p, 0.5f)) << "block " << i << " should keep the margin from the edges";
  }
}

TEST(ContentLevelFileTest, ReadsEveryProblemOfAFileInOnePass) {
  const auto root = nlohmann::json::parse(R"({
    "format": 1,
    "stages": [{"position": [0, 0], "size": [10, 10], "blocks": {"items": [[1, 2, 3, 4]]}}],
    "crown": {"position": [0, 0]},
    "water": {"height": -1, "speed": -2},
    "player": {"position": [0, 0], "speedMultiplier": "fast"},
    "opponents": [],
    "podium": {"position": [0, 0, 0], "points": []},
    "settings": {"characterSideDelBlock": "Middle"}
  })");
  ContentIssues issues;
  LevelFile::Read(root, "Test", issues);
  std::vector<std::string> lines;
  for (const auto& i : issues) lines.push_back(i.path + ": " + i.message);
  // The comparison is exact in number, text and order. The order is the reader's own: settings
  // come first although they stand last in the text. The empty opponents and podium points are no
  // reading problem, so they must not appear.
  const std::vector<std::string> expected = {
      "$.settings.characterSideDelBlock: must be one of \"Up\" or \"Down\"",
      "$.stages[0].position: must be an array of 3 numbers",
      "$.stages[0].blocks.items[0]: must be [x, z] or [x, z, heading]",
      "$.water.speed: must be between 0 and 100, not -2",
      "$.player.speedMultiplier: must be a number",
  };
  EXPECT_EQ(lines, expected) << "each problem should be reported once, with its path, in reading order";
}

}  // namespace
}  // namespace Client
