/*
 * Feeds broken levels to the reader and the checker and looks for the right message at the right
 * path. Two tables drive it: one changes a parsed fixture before Judge, for layouts; the other
 * replaces text before JudgeText, for mistakes that are lost once JSON is parsed. A row names the
 * path and a part of the message. The last test covers the size limit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/ContentIssue.h"
#include "content/JsonReader.h"
#include "content/LevelCheck.h"
#include "content/LevelFile.h"

namespace Client {
namespace {

using nlohmann::json;

const std::string kFixtures = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/";

json Fixture(const char* name) {
  std::ifstream in(kFixtures + name);
  return json::parse(in);
}

// Everything the game does with a level file before it builds a scene: read, then check.
ContentIssues Judge(const json& root) {
  ContentIssues issues;
  const auto level = LevelFile::Read(root, "Test", issues);
  // The layout check runs only on a level that was read without a problem, and its list then
  // replaces the empty one. A layout case therefore has to stay readable, or the check it is about
  // is never reached.
  if (level && issues.empty()) issues = LevelCheck::CheckLevel(*level, nullptr);
  return issues;
}

ContentIssues JudgeText(const std::string& text) {
  ContentIssues issues;
  json root;
  if (!ParseJsonText(text, root, issues)) return issues;
  return Judge(root);
}

std::string Describe(const ContentIssues& issues) {
  std::string s;
  for (const ContentIssue& i : issues) s += "\n  " + i.path + ": " + i.message;
  return s.empty() ? "\n  (nothing)" : s;
}

// The issue at `path` whose message contains `words`.
bool Reports(const ContentIssues& issues, const std::string& path, const std::string& words) {
  for (const ContentIssue& i : issues)
    if (i.path == path && i.message.find(words) != std::string::npos) return true;
  // Other issues in the list don't matter: one bad change may upset several checks, and a case
  // names just the one it is about.
  return false;
}

json Wall(float x, float z, float width, float height, float depth, float heading = 0) {
  return {{"position", {x, z}}, {"size", {width, height, depth}}, {"heading", heading}};
}

// A layout that the builder, the physics, the navigation or the runners cannot honour, made
// from a valid level, and where the checker must say so.
struct LayoutCase {
  const char* name;
  const char* fixture;
  std::function<void(json&)> change;
  const char* path;
  const char* words;
};

const LayoutCase kLayouts[] = {
    {"long_diagonal_wall_overflows_the_navmesh_grid", "valid_ledges.json",
     [](json& l) { l["stages"][0]["walls"] = json::array({Wall(0, 6, 1e9f, 2, 0.3f, 45)}); },
     "$.stages[0].walls[0].size", "a wall is at most 500 wide and deep"},
    {"wall_of_a_quintillion_units", "valid_ledges.json",
     [](json& l) { l["stages"][0]["walls"] = json::array({Wall(0, 6, 9e18f, 2, 0.3f)}); },
     "$.stages[0].walls[0].size", "a wall is at most 500"},
    {"ten_thousand_copies_of_one_block", "valid_ledges.json",
     [](json& l) {
       json items = json::array();
       // These 10000 replace the stage's own three; six blocks on the other stages make up the
       // 10006 of the message.
       for (int i = 0; i < 10000; ++i) items.push_back({2, 3});
       l["stages"][0]["blocks"]["items"] = items;
     },
     "$.stages", "at most 3000 free blocks, this one has 10006"},
    {"twenty_thousand_copies_of_one_wall", "valid_ledges.json",
     [](json& l) {
       json walls = json::array();
       for (int i = 0; i < 20000; ++i) walls.push_back(Wall(4, 6, 0.3f, 2, 5));
       l["stages"][0]["walls"] = walls;
     },
     "$.stages", "at most 500 walls, this one has 20000"},
    {"two_blocks_on_one_place", "valid_ledges.json",
     [](json& l) { l["stages"][0]["blocks"]["items"].push_back({0.1, 3.1}); },
     "$.stages[0].blocks.items[3]", "overlaps the block at (0, 3)"},
    {"a_wall_stacked_on_another", "valid_ledges.json",
     [](json& l) { l["stages"][0]["walls"] = json::array({Wall(4, 6, 0.3f, 2, 5), Wall(4, 6.5f, 0.3f, 3, 5)}); },
     "$.stages[0].walls[1].position", "stands inside the wall at (4, 6)"},
    {"a_scatter_too_crowded_for_its_blocks", "valid_ledges.json",
     [](json& l) { l["stages"][0]["blocks"]["scatters"] = json::array({{{"count", 2000}, {"seed", 3}}}); },
     "$.stages[0].blocks.scatters[0].count", "of the 2000 blocks find a free place"},
    {"the_crown_walled_in", "valid_ledges.json",
     [](json& l) {
       // The four walls close a ring around the crown at (0, 33): two of them span x -2 to 2, and
       // the side walls fill z 31.5 to 34.5 between them.
       l["stages"][2]["walls"] = json::array({Wall(0, 31.5f, 4, 3, 0.3f), Wall(0, 34.5f, 4, 3, 0.3f),
                                              Wall(-1.85f, 33, 0.3f, 3, 3), Wall(1.85f, 33, 0.3f, 3, 3)});
     },
     "$.crown.position", "cannot be reached from the player's start: the way ends on $.stages[2]"},
    {"the_player_boxed_in", "valid_ledges.json",
     [](json& l) {
       // The side walls run from z 0.35 to 2.65, as far as the outer faces of the other two, so
       // the ring has no gap. The player can't gather a block, hence the 0 in the message.
       l["stages"][0]["walls"] = json::array({Wall(0, 0.5f, 3, 3, 0.3f), Wall(0, 2.5f, 3, 3, 0.3f),
                                              Wall(-1.35f, 1.5f, 0.3f, 3, 2.3f), Wall(1.35f, 1.5f, 0.3f, 3, 2.3f)});
     },
     "$.crown.position", "the way ends on $.stages[0] (holding at most 0 blocks there)"},
    {"a_ledge_higher_than_the_blocks_below_it", "valid_ledges.json",
     [](json& l) {
       // Three blocks lift a runner 3 * 0.3 = 0.9, far below 3.0. The top stage moves to 3.9 to
       // stay 0.9 above the middle one, so the way breaks on the first stage and not higher up.
       l["stages"][1]["position"][1] = 3.0;
       l["stages"][2]["position"][1] = 3.9;
     },
     "$.crown.position", "the way ends on $.stages[0] (holding at most 3 blocks there)"},
    {"a_stair_longer_than_the_blocks_below_it", "valid_bridges.json",
     [](json& l) { l["stages"][0]["blocks"]["items"].erase(0); },
     "$.crown.position", "the way ends on $.stages[0]"},
    {"floors_too_far_apart_for_the_navmesh", "valid_ledges.json",
     [](json& l) { l["stages"][2]["position"][0] = 900; l["crown"]["position"][0] = 900; },
     "$.stages", "spread over 910 x 36 units"},
    {"water_starting_far_below_the_tower", "valid_ledges.json", [](json& l) { l["water"]["height"] = -5000; },
     "$.water.height", "more than 400 units"},
};

class LevelLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LevelLayoutTest, IsRefusedWithItsPath) {
  const LayoutCase& c = GetParam();
  json level = Fixture(c.fixture);
  // The untouched fixture has to pass first; otherwise a report could come from the fixture and
  // not from the change.
  ASSERT_TRUE(Judge(level).empty()) << c.fixture << " should pass before the change:" << Describe(Judge(level));
  c.change(level);
  const ContentIssues issues = Judge(level);
  EXPECT_TRUE(Reports(issues, c.path, c.words))
      << c.name << " should be reported at " << c.path << " with \"" << c.words << "\"; the checker said:"
      << Describe(issues);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LevelLayoutTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Numbers and keys that JSON allows but a level cannot mean, each written into a valid file.
struct TextCase {
  const char* name;
  const char* from;  // text of valid_ledges.json to replace (its first occurrence)
  const char* to;
  const char* path;
  const char* words;
};

const TextCase kTexts[] = {
    {"an_integer_field_of_1e300", "\"format\": 1", "\"format\": 1e300", "$.format", "not 1e+300"},
    {"a_number_beyond_double", "\"speed\": 0.05", "\"speed\": 1e400", "$.water.speed",
     "is a number beyond the range numbers can hold (line 125, column"},
    {"a_number_beyond_float", "\"delay\": 5", "\"delay\": 1e39", "$.water.delay", "must be a number"},
    {"a_point_beyond_float", "\"position\": [\n      0,\n      33", "\"position\": [\n      0,\n      -4e38",
     "$.crown.position", "must be an array of 2 numbers"},
    {"a_key_given_twice", "\"speed\": 0.05", "\"speed\": 0.05, \"speed\": 0", "$.water.speed", "is given twice"},
    {"a_nested_key_given_twice", "\"enemyAiType\": \"Default\"",
     "\"enemyAiType\": \"Default\", \"enemyAiType\": \"BlockBridge\"", "$.settings.enemyAiType", "is given twice"},
    {"infinity_spelt_out", "\"speed\": 0.05", "\"speed\": inf", "$", "not valid JSON (line 125, column"},
};

class LevelTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(LevelTextTest, IsRefusedWithItsPlace) {
  const TextCase& c = GetParam();
  // The fixture is taken as raw text, because a parsed object couldn't hold the same key twice and
  // would lose the line numbers.
  std::ifstream in(kFixtures + "valid_ledges.json");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  const ContentIssues issues = JudgeText(text);
  EXPECT_TRUE(Reports(issues, c.path, c.words))
      << c.name << " should be reported at " << c.path << " with \"" << c.words << "\"; the checker said:"
      << Describe(issues);
}

INSTANTIATE_TEST_SUITE_P(Texts, LevelTextTest, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(LevelTextTest, AFileLargerThanAnyLevelIsRefusedBeforeParsing) {
  // One byte over the limit is enough. Spaces alone are no valid JSON either, so the expected
  // message shows that the size is looked at before the parser runs.
  const std::string huge(kMaxContentFileBytes + 1, ' ');
  const ContentIssues issues = JudgeText(huge);
  EXPECT_TRUE(Reports(issues, "$", "the file is larger than 8 MB")) << Describe(issues);
}

}  // namespace
}  // namespace Client
