// The match report as a line of JSON: the fields in their order, seconds to a tenth, null
// for what never happened, names written as JSON strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "match/MatchReport.h"

namespace Client {
namespace {

TEST(MatchReportTest, OneLineOfJsonWithEveryField) {
  MatchReport report;
  report.level = "Level05";
  report.seed = 3;
  report.bot = "expert";
  report.result = "win";
  report.place = 1;
  report.end = "crown";
  report.seconds = 31.24f;
  RunnerReport you;
  you.name = "You";
  you.player = true;
  you.highestStage = 2;
  you.topAt = 28.44f;
  you.blocks = 4;
  you.stuckSeconds = 0.36f;
  RunnerReport other;
  other.name = "Say \"Hi\"\\";
  other.highestStage = 0;
  other.drownedAt = 12;
  report.runners = {you, other};
  // Fields may be added after these (docs/report.md): the line starts with them, in this order.
  const std::string line = ToJsonLine(report);
  const std::string expected =
            R"({"level": "Level05", "seed": 3, "bot": "expert", "result": "win", "place": 1, "end": "crown", )"
            R"("seconds": 31.2, "runners": [{"name": "You", "player": true, "highestStage": 2, "topAt": 28.4, )"
            R"("blocks": 4, "drownedAt": null, "stuckSeconds": 0.4}, {"name": "Say \"Hi\"\\", "player": false, )"
            R"("highestStage": 0, "topAt": null, "blocks": 0, "drownedAt": 12, "stuckSeconds": 0}])";
  EXPECT_EQ(line.substr(0, expected.size()), expected);
  EXPECT_EQ(line.back(), '}');
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
}

TEST(MatchReportTest, LinesAreAppended) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ft-report-" + std::to_string(::getpid()) + ".jsonl");
  std::filesystem::remove(file);
  std::string error;
  ASSERT_TRUE(AppendLine(file.string(), "{\"a\": 1}", error)) << error;
  ASSERT_TRUE(AppendLine(file.string(), "{\"a\": 2}", error)) << error;
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"a\": 1}\n{\"a\": 2}\n");
  std::filesystem::remove(file);
  EXPECT_FALSE(AppendLine("/nonexistent-folder/report.jsonl", "{}", error));
  EXPECT_NE(error.find("cannot open the report file"), std::string::npos) << error;
}

}  // namespace
}  // namespace Client
