/*
 * Runs the content checker over small fixture files and compares its messages word for word. The
 * table kBroken pairs each broken fixture with the message it must cause, and one parameterized
 * test goes through it by way of FilesOf and CheckContentFiles. The remaining tests cover valid
 * fixtures and the command RunLevelsCheck, with its exit codes, its output format and its default
 * run over the shipped content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/LevelsCheckCommand.h"
#include "content/ContentCatalog.h"
#include "content/ContentCheck.h"

namespace Client {
namespace {

// Ends with a slash, so that fixture names can be appended directly.
const std::string kFixtures = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/";

// A broken file (or a folder of files checked together) and the one message it must give.
struct BrokenCase {
  // Also becomes the test's name, so no two rows may use the same fixture.
  const char* fixture;
  const char* file;     // the file the message is about, inside the fixture folder when it is one
  const char* message;  // "json-path: what is wrong", compared in full
};

// Rows with an empty file name are single files; the later rows name a folder and the file in it
// that is to blame. Heights in the messages count in blocks of 0.3: floor height 1 is no multiple,
// while 0.9 is three blocks. In the same way a stair that ends at 0.6 is two blocks high and needs
// length 3 to meet a floor at 0.9. Indexes in the paths start at 0, so levels[4] is the fifth
// level. Rewording a message in the checker means changing its row here.
const BrokenCase kBroken[] = {
    {"broken_syntax.json", "", "$: not valid JSON (line 3, column 14)"},
    {"broken_not_an_object.json", "", "$: must be an object"},
    {"broken_format.json", "", "$.format: is 2; this game reads format 1"},
    {"broken_unknown_field.json", "", "$.stages[0].heigth: is not a known field"},
    {"broken_wrong_type.json", "", "$.water.speed: must be a number"},
    {"broken_missing_player.json", "", "$.player: is missing"},
    {"broken_height_not_whole_blocks.json", "",
     "$.stages[1].position: floor height 1 is not a whole number of blocks (a multiple of 0.3); use 0.9"},
    {"broken_stage_not_higher.json", "", "$.stages[2].position: floor height 0.6 is not above the stage below (0.9)"},
    {"broken_one_opponent.json", "",
     "$.opponents: a level needs at least two opponents (the podium shows three runners), this one has 1"},
    {"broken_two_podium_places.json", "", "$.podium.points: the podium needs at least three places, it has 2"},
    {"broken_no_climbing_point.json", "",
     "$.stages[1].transitionPoints: every stage below the top needs a climbing point in a \"Default\" level"},
    {"broken_no_bridge.json", "", "$.stages[1].bridges: every stage below the top needs a bridge in a \"BlockBridge\" level"},
    {"broken_bridge_too_short.json", "",
     "$.stages[0].bridges[0].length: the stair's top is at height 0.6 but the next stage's floor is at 0.9 (a length "
     "of 3 would meet it)"},
    {"broken_stair_too_long_for_climbers.json", "",
     "$.stages[0].bridges[0].length: a stair of 10 steps is longer than the 9 blocks an opponent of a \"BlockBridge\" "
     "level collects for it"},
    {"broken_bridge_misses_stage.json", "", "$.stages[0].bridges[0]: the stair's top at (4, 6) does not reach the next stage's floor"},
    {"broken_climb_on_stair.json", "",
     "$.stages[0].transitionPoints[0].start: the climb's start (0, 11) lies on the stair of $.stages[0].bridges[0]: "
     "the stair lifts runners above it, so they never come close enough to climb"},
    {"broken_block_off_stage.json", "", "$.stages[0].blocks.items[3]: the block at (30, 5) does not lie on its stage's floor"},
    {"broken_block_in_stair.json", "",
     "$.stages[0].blocks.items[3]: the block at (3, 10.8) lies inside a wall, a stair or a higher stage"},
    {"broken_grid_off_stage.json", "", "$.stages[1].blocks.grids[0]: block 0 at (-6.6, 17.4) does not lie on its stage's floor"},
    {"broken_crown_not_on_top.json", "", "$.crown.position: the crown at (0, 20) is not on the top stage"},
    {"broken_water_above_floor.json", "",
     "$.water.height: the water starts at 0.3, not below the bottom stage's floor (0)"},
    {"broken_water_schedule_early.json", "",
     "$.water.schedule[0].time: comes before the water starts rising (its delay is 5 s)"},
    {"few_nicknames", "ThreeOpponents.json", "$.opponents: 3 opponents, but the Config has only 2 nicknames"},
    {"no_colours", "Config.json", "$.enemies.materials: needs at least one opponent colour"},
    {"repeated_nickname", "Config.json", "$.nicknames[56]: \"StackAttack\" is already at $.nicknames[3]"},
    {"unknown_level", "LevelGroupConfig.json",
     "$.groups[1].levels[4]: \"Level99\" is not a shipped level (there is no assets/levels/Level99.json)"},
    {"no_levels", "LevelGroupConfig.json", "$.groups: needs at least one group with a level"},
    {"no_hats", "HatConfig.json", "$.hats: needs at least one hat: hat 0 is the one every player owns"},
    {"bad_hat_look", "HatConfig.json",
     "$.hats[2].look: hat 2 has no model the game can draw: write \"SHAPE #rrggbb [#rrggbb]\" with SHAPE one of "
     "\"cap\", \"cone\", \"tophat\", \"crown\", \"beanie\", \"horns\", \"halo\", \"bucket\", \"antenna\" or \"cube\""},
    {"ads_missing_unit", "AdConfig.json", "$.androidAdUnitId.interstitial: is empty but ads are on for Android"},
};

std::vector<std::string> FilesOf(const std::string& fixture) {
  const std::string path = kFixtures + fixture;
  // A folder stands for all its JSON files, which are checked together so that a Config in it
  // applies to the level beside it. Any other path is passed on as it is.
  if (std::filesystem::is_directory(path)) return ContentCatalog::JsonFilesIn(path);
  return {path};
}

class ContentBrokenFileTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(ContentBrokenFileTest, FailsWithItsMessage) {
  const BrokenCase& c = GetParam();
  // This has to match the checker's file name as text. "broken_syntax.json" gives just the
  // fixture's path; "few_nicknames" with "ThreeOpponents.json" gives the folder, a slash and the
  // file.
  const std::string expectedFile = std::string(c.file).empty() ? kFixtures + c.fixture : kFixtures + c.fixture + "/" + c.file;
  // One matching issue is enough, so a fixture may cause further messages. They are collected in
  // `seen`, which is printed when the expected one is absent.
  bool found = false;
  std::string seen;
  for (const FileIssues& result : CheckContentFiles(FilesOf(c.fixture)))
    for (const ContentIssue& issue : result.issues) {
      seen += "\n  " + FormatContentIssue(result.file, issue);
      // Path and message are joined the way the table writes them: "$.player" and "is missing"
      // become "$.player: is missing".
      if (result.file == expectedFile && issue.path + ": " + issue.message == c.message) found = true;
    }
  EXPECT_TRUE(found) << c.fixture << " should be reported as \"" << c.message << "\"; the checker said:" << seen;
}

// gtest accepts only letters, digits and underscores in parameter names, and they must be unique.
// "broken_syntax.json" becomes "broken_syntax_json"; two fixtures that differ only in punctuation
// would clash.
INSTANTIATE_TEST_SUITE_P(Fixtures, ContentBrokenFileTest, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                           std::string name = info.param.fixture;
                           // Without the cast a negative char would be undefined behaviour in
                           // isalnum.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The parameterized tests above run under the suite name "Fixtures/ContentBrokenFileTest", so this
// plain test forms a suite apart from them.
TEST(ContentBrokenFileTest, ValidFixturesPass) {
  // Each file is checked on its own. front() needs at least one issue; gtest evaluates the
  // streamed text only when the expectation fails, and then there is one.
  for (const char* name : {"valid_ledges.json", "valid_bridges.json"})
    for (const FileIssues& result : CheckContentFiles(FilesOf(name)))
      EXPECT_TRUE(result.issues.empty()) << name << " should pass; first problem: "
                                         << FormatContentIssue(result.file, result.issues.front());
}

TEST(ContentLevelsCheckCommandTest, ReportsEachProblemAsFilePathMessageAndExitsWithTwo) {
  std::ostringstream out, err;
  const std::string file = kFixtures + "broken_one_opponent.json";
  EXPECT_EQ(RunLevelsCheck({file}, out, err), 2) << "a broken level should give exit code 2";
  // The whole of stderr is compared, so a second problem or an added summary line would fail as
  // well.
  EXPECT_EQ(err.str(), file + ": $.opponents: a level needs at least two opponents (the podium shows three runners), "
                              "this one has 1\n")
      << "the problem should be one line of the form FILE: json-path: what is wrong";
}

TEST(ContentLevelsCheckCommandTest, ChecksAFolderAndExitsWithZeroWhenAllPass) {
  std::ostringstream out, err;
  EXPECT_EQ(RunLevelsCheck({kFixtures + "valid_ledges.json", kFixtures + "valid_bridges.json"}, out, err), 0)
      << "valid files should give exit code 0; errors: " << err.str();
  EXPECT_EQ(out.str(), "2 files checked, all good\n") << "the summary should count the files";
  // New streams keep the second run's output apart from that of the first.
  std::ostringstream out2, err2;
  // The Config in this folder has two nicknames and the level has three opponents, so the level
  // fails only because both are checked together.
  EXPECT_EQ(RunLevelsCheck({kFixtures + "few_nicknames"}, out2, err2), 2)
      << "a folder is checked as a set, so its own Config judges its level";
}

TEST(ContentLevelsCheckCommandTest, RefusesMissingPathsAndOptions) {
  std::ostringstream out, err;
  EXPECT_EQ(RunLevelsCheck({kFixtures + "no_such_file.json"}, out, err), 2) << "a missing file is an error";
  // The path "$" stands for the file as a whole, since there is no JSON to point into.
  EXPECT_NE(err.str().find("no_such_file.json: $: no such file or folder"), std::string::npos) << err.str();
  std::ostringstream out2, err2;
  EXPECT_EQ(RunLevelsCheck({"--fix"}, out2, err2), 2) << "an unknown option is refused";
}

TEST(ContentLevelsCheckCommandTest, WithoutPathsChecksTheShippedContent) {
  std::ostringstream out, err;
  EXPECT_EQ(RunLevelsCheck({}, out, err), 0) << "the shipped content should pass: " << err.str();
  // The total is written out: 27 + 4 = 31. Adding or removing a shipped level or asset means
  // changing it here.
  EXPECT_EQ(out.str(), "31 files checked, all good\n") << "27 levels and 4 assets are shipped";
}

}  // namespace
}  // namespace Client
