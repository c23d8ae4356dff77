/*
 * Feeds analytics logs to RunStats and checks the sums it reports, both as JSON and as a text
 * table. Most expectations rest on one fixture log, kLog, so a change to that log has to be
 * carried into the JSON test and the table test alike. StatsJson runs the command with --json and
 * parses its stdout; the other tests call RunStats directly to look at the table or at the errors.
 */
#include "cli/StatsCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Client::RunStats;

// Two sessions: the first plays Level01 (win), Level02 (loss) and abandons Level02 again,
// skips an interstitial and completes a rewarded ad; the second plays Level01 twice (loss,
// win). A line cut off mid-write and an old-style event without a session or a level name
// close the file.
const std::string kLog = std::string(FLOODTOWER_FIXTURES_DIR) + "/analytics/two-sessions.log";

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a result. If the
// command prints no JSON, parse throws and gtest reports the test as failed.
nlohmann::json StatsJson(const std::string& path) {
  std::ostringstream out, err;
  EXPECT_EQ(RunStats({path, "--json"}, out, err), 0) << err.str();
  return nlohmann::json::parse(out.str());
}

TEST(CliStatsTest, SumsUpSessionsLevelsAndAds) {
  const nlohmann::json s = StatsJson(kLog);
  EXPECT_EQ(s["events"], 15);
  EXPECT_EQ(s["badLines"], 1) << "the cut-off line is skipped, not fatal";
  EXPECT_EQ(s["sessions"], 3) << "two sessions, and the events that name none";
  // The six matches are the starts checked below: 3 of Level01, 2 of Level02 and 1 of "#5".
  EXPECT_DOUBLE_EQ(s["matchesPerSession"].get<double>(), 6.0 / 3);

  const nlohmann::json& first = s["levels"]["Level01"];
  EXPECT_EQ(first["starts"], 3);
  EXPECT_EQ(first["finishes"], 3);
  EXPECT_DOUBLE_EQ(first["winRate"].get<double>(), 2.0 / 3);
  EXPECT_DOUBLE_EQ(first["medianLength"].get<double>(), 30.5) << "the median of 20.5, 30.5 and 50.5";
  EXPECT_DOUBLE_EQ(first["abandonRate"].get<double>(), 0);

  const nlohmann::json& second = s["levels"]["Level02"];
  EXPECT_EQ(second["starts"], 2);
  EXPECT_EQ(second["finishes"], 1);
  EXPECT_DOUBLE_EQ(second["winRate"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(second["medianLength"].get<double>(), 40.0);
  // One of the two starts has no finish: (2 - 1) / 2 = 0.5.
  EXPECT_DOUBLE_EQ(second["abandonRate"].get<double>(), 0.5);

  EXPECT_EQ(s["levels"]["#5"]["starts"], 1) << "an event without a level name is counted by its counter";

  // Whole objects are compared, so an additional or missing counter fails too; the order of the
  // keys does not matter.
  EXPECT_EQ(s["ads"]["interstitial"], nlohmann::json::parse(R"({"shown":1,"completed":0,"skipped":1,"failed":0})"));
  EXPECT_EQ(s["ads"]["rewarded"], nlohmann::json::parse(R"({"shown":1,"completed":1,"skipped":0,"failed":0})"));
}

TEST(CliStatsTest, TheTableShowsTheSameNumbers) {
  std::ostringstream out, err;
  ASSERT_EQ(RunStats({kLog}, out, err), 0);
  const std::string text = out.str();
  EXPECT_NE(text.find("sessions: 3, matches per session: 2.0"), std::string::npos) << text;
  // The columns are starts, finishes, win rate, median length and abandon rate. The match includes
  // the padding, so a changed column width fails here; 2/3 is shown rounded as 67%.
  EXPECT_NE(text.find("Level01                3         3       67%          30.5s            0%"), std::string::npos) << text;
  EXPECT_NE(text.find("Level02                2         1        0%          40.0s           50%"), std::string::npos) << text;
  EXPECT_NE(text.find("interstitial           1         0         1         0"), std::string::npos) << text;
}

TEST(CliStatsTest, BadArgumentsAndMissingFilesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // In the last two cases the log itself is readable, so the failure can come only from the
  // arguments.
  for (const Case& c : {Case{{"/nonexistent/analytics.log"}, "cannot read /nonexistent/analytics.log"},
                        Case{{kLog, "--csv"}, "unknown option --csv"},
                        Case{{kLog, kLog}, "one log file at most"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunStats(c.args, out, err), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
  }
}

TEST(CliStatsTest, AnEmptyLogSumsToZero) {
  const std::string path = testing::TempDir() + "/empty-analytics.log";
  std::ofstream(path).close();
  const nlohmann::json s = StatsJson(path);
  EXPECT_EQ(s["events"], 0);
  EXPECT_EQ(s["sessions"], 0);
  // With no sessions the average would be 0/0; it has to come out as 0, not as NaN.
  EXPECT_DOUBLE_EQ(s["matchesPerSession"].get<double>(), 0);
  EXPECT_TRUE(s["levels"].empty());
}

}  // namespace
