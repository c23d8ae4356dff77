/*
 * Checks the balance figures first and then the command that writes them. The early tests hand
 * made-up matches or level rows straight to the Balance functions, so the expected numbers can be
 * worked out by hand, and the options are parsed without starting a process. The last test runs
 * the game binary through the shell and reads back the log, the JSON, the match lines and the
 * chart it left on disk. Matches are summed up into levels and levels into groups, and a miss may
 * depend on the level or group before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/BalanceCommand.h"
#include "cli/BalanceStats.h"

namespace {

namespace fs = std::filesystem;
using namespace Client;

// Reads raw bytes, so it serves the PNG as well as the text files. A file that can't be opened
// gives an empty string, and it is then the check on the content that fails.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the figures ---------------------------------------------------------------------

TEST(BalanceStatsTest, TheWilsonIntervalMatchesItsTable) {
  // The bounds agree with a 95% Wilson interval (z = 1.96). For 0 of 30 the upper one is 3.84 /
  // (30 + 3.84) = 0.114. For 3 of 10 the interval is lopsided around 0.3: 0.192 below it and 0.303
  // above.
  struct Case {
    int wins, matches;
    double low, high;
  };
  const Case cases[] = {
      {15, 30, 0.332, 0.668},  // half of 30
      {0, 30, 0.0, 0.114},     // none: the interval still leaves room above
      {30, 30, 0.886, 1.0},
      {3, 10, 0.108, 0.603},
  };
  for (const Case& c : cases) {
    const Balance::Interval i = Balance::WilsonInterval(c.wins, c.matches);
    // The table is rounded to three decimals, so the tolerance is one unit of the last.
    EXPECT_NEAR(i.low, c.low, 0.001) << c.wins << "/" << c.matches;
    EXPECT_NEAR(i.high, c.high, 0.001) << c.wins << "/" << c.matches;
  }
  // Zero matches would put a zero in the divisor; the widest interval must come back instead.
  const Balance::Interval none = Balance::WilsonInterval(0, 0);
  EXPECT_EQ(none.low, 0);
  EXPECT_EQ(none.high, 1) << "no matches: nothing is known";
}

TEST(BalanceStatsTest, ALevelsMatchesSumUpByHowTheyEnded) {
  const auto line = [](const char* text) { return nlohmann::json::parse(text); };
  // A crown win, a water win, a crown loss and a match stopped by time. The last has no "coins"
  // and no runners, so a missing field and an empty list must both be accepted.
  const std::vector<nlohmann::json> matches = {
      line(R"({"result": "win", "end": "crown", "seconds": 40, "coins": 100, "runners": [
               {"player": true, "highestStage": 2, "topAt": 35, "drownedAt": null, "stuckSeconds": 1.5},
               {"player": false, "highestStage": 2, "topAt": 38, "drownedAt": null, "stuckSeconds": 4}]})"),
      line(R"({"result": "win", "end": "water", "seconds": 20, "coins": 100, "runners": [
               {"player": true, "highestStage": 0, "topAt": null, "drownedAt": 20, "stuckSeconds": 0},
               {"player": false, "highestStage": 0, "topAt": null, "drownedAt": 12, "stuckSeconds": 9}]})"),
      line(R"({"result": "lose", "end": "crown", "seconds": 60, "coins": 10, "runners": [
               {"player": true, "highestStage": 1, "topAt": null, "drownedAt": null, "stuckSeconds": 2},
               {"player": false, "highestStage": 2, "topAt": 50, "drownedAt": null, "stuckSeconds": 1}]})"),
      line(R"({"result": "win", "end": "time", "seconds": 80, "runners": []})"),
  };
  const Balance::LevelBalance b = Balance::Summarise("Level07", 7, matches);
  EXPECT_EQ(b.matches, 4);
  // The fourth match says "win" but ended by time, so it counts as unfinished. It still stays in
  // the divisor of the win rate: 2 / 4 = 0.5.
  EXPECT_EQ(b.wins, 2) << "a match cut short is no win, whoever led";
  EXPECT_EQ(b.crownWins, 1);
  EXPECT_EQ(b.waterWins, 1);
  EXPECT_EQ(b.unfinished, 1);
  EXPECT_EQ(b.winsWithoutClimb, 1) << "the water win never left the bottom floor";
  EXPECT_DOUBLE_EQ(b.winRate, 0.5);
  // The cut match counts here too: 20, 40, 60, 80 has an even count, so the middle two are
  // averaged.
  EXPECT_DOUBLE_EQ(b.medianSeconds, 50) << "between 40 and 60";
  EXPECT_EQ(b.playerDrownings, 1);
  EXPECT_EQ(b.opponentDrownings, 1);
  // Opponents have a "topAt" in the first and third match, one won and one lost: the result plays
  // no part.
  EXPECT_EQ(b.matchesWithOpponentOnTop, 2);
  // Stuck times are a maximum over the matches and not a sum: 4, 9 and 1 for the opponents, 1.5, 0
  // and 2 for the player.
  EXPECT_DOUBLE_EQ(b.longestStuckSeconds, 9) << "of the opponents";
  EXPECT_DOUBLE_EQ(b.playerLongestStuckSeconds, 2);
  EXPECT_EQ(b.coins, 210);

  const Balance::Targets targets;
  // A null previous level leaves out the step check, so only the level's own figures can miss.
  const auto misses = Balance::Misses(b, nullptr, targets);
  ASSERT_EQ(misses.size(), 2u);
  EXPECT_EQ(misses[0], "1 of 2 wins by the water");
  EXPECT_EQ(misses[1], "1 wins without a climb");
  // The copy keeps the name Level07, which is why the message names it. The step is 0.7 - 0.5 = 20
  // points, and this miss comes first in the list.
  Balance::LevelBalance easier = b;
  easier.winRate = 0.7;
  EXPECT_EQ(Balance::Misses(b, &easier, targets)[0], "20 points harder than Level07") << "too steep a step from the level before";
}

// Three groups of levels: the means are taken over each run of levels of one group, and a
// group that is no harder or no longer than the one before is named.
TEST(BalanceStatsTest, GroupsAreSummedUpAndATrendBreakIsNamed) {
  struct Row {
    const char* group;
    double winRate, median;
  };
  // The means by hand: Harbour 0.65 and 35 s, Canyon 0.55 and 60 s, Summit 0.60 and 55 s. Canyon
  // is harder and longer than Harbour, while Summit breaks both trends.
  const Row rows[] = {{"Harbour", 0.7, 30}, {"Harbour", 0.6, 40},  {"Canyon", 0.6, 50},
                      {"Canyon", 0.5, 70},  {"Summit", 0.6, 60},  {"Summit", 0.6, 50}};
  std::vector<Balance::LevelBalance> levels;
  for (const Row& r : rows) {
    Balance::LevelBalance b;
    b.group = r.group;
    // Positions count from 1 in list order, which puts Canyon at 3 and 4.
    b.position = static_cast<int>(levels.size()) + 1;
    b.winRate = r.winRate;
    b.medianSeconds = r.median;
    levels.push_back(b);
  }
  const std::vector<Balance::GroupBalance> groups = Balance::SummariseGroups(levels);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[1].name, "Canyon");
  EXPECT_EQ(groups[1].firstPosition, 3);
  EXPECT_EQ(groups[1].lastPosition, 4);
  EXPECT_NEAR(groups[0].meanWinRate, 0.65, 1e-9);
  EXPECT_NEAR(groups[1].meanMedianSeconds, 60, 1e-9);
  EXPECT_TRUE(Balance::GroupMisses(groups[0], nullptr).empty());
  EXPECT_TRUE(Balance::GroupMisses(groups[1], &groups[0]).empty()) << "harder and longer than Harbour";
  // Comparing the whole list also fixes the order, win rate before median, and the rounding to
  // whole percents and tenths of a second.
  const std::vector<std::string> misses = Balance::GroupMisses(groups[2], &groups[1]);
  const std::vector<std::string> expected = {"mean win rate 60% not below Canyon's 55%",
                                             "mean median 55.0 s not above Canyon's 60.0 s"};
  EXPECT_EQ(misses, expected);
}

TEST(BalanceStatsTest, BadArgumentsAreNamed) {
  // Messages are compared in full, so a change of wording in the parser has to be made here too.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--levels", "3-1"}, "--levels needs level numbers A-B (from 1), got \"3-1\""},
      {{"--seeds", "0"}, "--seeds needs a count of 1 or more, got \"0\""},
      {{"--bot", "robot"}, "--bot needs one of expert, casual, idle, got \"robot\""},
      {{"--colour", "red"}, "unknown option \"--colour\""},
      {{"--out"}, "option --out needs a value"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(ParseBalanceOptions(args, error).has_value()) << message;
    EXPECT_EQ(error, message);
  }
  std::string error;
  const auto o = ParseBalanceOptions({"--levels", "2-4", "--seeds", "5", "--out", "x y", "--jobs", "3"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->firstLevel, 2);
  EXPECT_EQ(o->lastLevel, 4);
  EXPECT_EQ(o->seeds, 5);
  EXPECT_EQ(o->outDir, "x y");
  EXPECT_EQ(o->jobs, 3);
  EXPECT_FALSE(o->help);
  // The second list puts -h after a valid option. Help comes back as a parsed result with a flag,
  // so a caller has to look at the flag before it runs anything.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--seeds", "5", "-h"}}) {
    const auto asked = ParseBalanceOptions(args, error);
    ASSERT_TRUE(asked.has_value()) << "asking for help is not a bad argument: " << error;
    EXPECT_TRUE(asked->help);
  }
}

// ---- the command ----------------------------------------------------------------------

// The game binary sits in the build folder, where the tests run. Two levels with two seeds,
// each match cut at 25 s: the children run headless, with a home folder of their own so a
// save written outside the throwaway folder would show.
TEST(BalanceCommandTest, TwoLevelsTimesTwoSeedsWriteTheFileAndTheChart) {
  if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
  // The process id keeps test runs at the same time apart; the removal clears what an earlier run
  // with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("floodtower-balance-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  // Both variables point at the empty home folder, and the quotes keep paths with spaces whole.
  // Errors go into the same log, which is printed if the run fails.
  const std::string command = "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" + (dir / "home").string() +
                              "' ./floodtower balance --levels 1-2 --seeds 2 --bot casual --jobs 4 --max-seconds 25 --out '" +
                              (dir / "out").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(dir / "log.txt");

  const std::string log = ReadAll(dir / "log.txt");
  // 2 levels times 2 seeds make 4 matches, so the last progress mark is 4 of 4.
  EXPECT_NE(log.find("[4/4] "), std::string::npos) << "progress is shown match by match:\n" << log;
  // With exceptions off, bad or empty text gives a discarded value, which the next check reports
  // as a plain failure.
  const nlohmann::json balance = nlohmann::json::parse(ReadAll(dir / "out" / "balance.json"), nullptr, false);
  ASSERT_TRUE(balance.is_object()) << "balance.json is JSON";
  EXPECT_EQ(balance["bot"], "casual");
  ASSERT_EQ(balance["levels"].size(), 2u);
  EXPECT_EQ(balance["levels"][0]["level"], "Level01");
  EXPECT_EQ(balance["levels"][1]["level"], "Level02");
  ASSERT_EQ(balance["groups"].size(), 1u) << "both levels are of the first group";
  EXPECT_EQ(balance["groups"][0]["levels"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(balance["levels"][0]["group"], balance["groups"][0]["name"]);
  for (const nlohmann::json& level : balance["levels"]) {
    EXPECT_EQ(level["matches"], 2) << level.dump();
    for (const char* field : {"winRate", "winRate95", "crownWins", "waterWins", "medianSeconds", "spreadSeconds",
                              "opponentsOnTopPerMatch", "opponentDrownings", "longestStuckSeconds", "coins"})
      EXPECT_TRUE(level.contains(field)) << field;
  }
  // Every match's own line is kept, in level and seed order.
  std::ifstream matches(dir / "out" / "matches.jsonl");
  std::vector<std::pair<std::string, int>> played;
  for (std::string line; std::getline(matches, line);) {
    const nlohmann::json m = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(m.is_object()) << line;
    EXPECT_EQ(m["bot"], "casual");
    played.emplace_back(m.value("level", ""), m.value("seed", 0));
  }
  // Four jobs may finish in any order, so this holds only if the lines are put in order before or
  // while they are written. Seeds count from 1.
  const std::vector<std::pair<std::string, int>> expected{{"Level01", 1}, {"Level01", 2}, {"Level02", 1}, {"Level02", 2}};
  EXPECT_EQ(played, expected);
  const std::string png = ReadAll(dir / "out" / "balance.png");
  // The size is asserted first because substr throws when it starts past the end of a string.
  ASSERT_GT(png.size(), 1000u) << "a chart was drawn";
  // A PNG file starts with one non-text byte, so its letters begin at index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_TRUE(fs::is_empty(dir / "home")) << "the matches kept no save outside their throwaway folder";
  fs::remove_all(dir);
}

}  // namespace
