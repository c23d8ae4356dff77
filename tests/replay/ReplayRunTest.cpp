// Recording runs of the game binary and checking them: the same build replays a recorded
// run (headless or from a window's varying frame times) to the same outcome and positions;
// a game whose rules changed says so with exit code 3; broken files give exit code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class ReplayRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
    dir_ = fs::temp_directory_path() / ("floodtower-replay-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs `binary args`; returns its exit code, its output in `output`.
  int Run(const std::string& args, std::string& output, const std::string& binary = "./floodtower") {
    const fs::path log = dir_ / "run.log";
    const std::string command = binary + " " + args + " > " + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    output = ReadAll(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Client::ReplayOutcome OutcomeOf(const fs::path& file) {
    std::string error;
    const auto replay = Client::ReadReplayFile(file.string(), error);
    EXPECT_TRUE(replay) << error;
    return replay && replay->outcome ? *replay->outcome : Client::ReplayOutcome{};
  }

  fs::path dir_;
};

TEST_F(ReplayRunTest, AHeadlessMatchReplaysToItsOutcome) {
  const fs::path file = dir_ / "match.jsonl";
  std::string out;
  ASSERT_EQ(Run("--headless --autoplay --level 0 --seed 5 --record " + file.string(), out), 0) << out;
  const Client::ReplayOutcome recorded = OutcomeOf(file);
  ASSERT_EQ(recorded.matches.size(), 1u);
  EXPECT_EQ(recorded.matches[0].result, "win") << "the expert bot wins the first level";
  ASSERT_GE(recorded.matches[0].runners.size(), 2u) << "the player and the opponents are recorded";

  ASSERT_EQ(Run("replay " + file.string() + " --headless", out), 0) << out;
  EXPECT_NE(out.find("the outcome is the recorded one"), std::string::npos) << out;
  EXPECT_NE(out.find("Level01 win at frame " + std::to_string(recorded.matches[0].decidedFrame)), std::string::npos)
      << out;
}

TEST_F(ReplayRunTest, AWindowRunWithItsOwnFrameTimesReplaysHeadless) {
  // The bot plays in a real window (SDL's offscreen driver): every frame takes the time it
  // took, and the replay must give the simulation exactly those steps back.
  const fs::path file = dir_ / "window.jsonl";
  std::string out;
  ASSERT_EQ(Run("--autoplay --record " + file.string() + " --size 320x240 --level 0 --seed 9 --max-seconds 1.5", out),
            0)
      << out;
  const std::string text = ReadAll(file);
  int frameTimes = 0;
  for (size_t at = text.find("\"dt\":"); at != std::string::npos; at = text.find("\"dt\":", at + 1)) ++frameTimes;
  EXPECT_GT(frameTimes, 3) << "a window's frames take different times";
  const Client::ReplayOutcome recorded = OutcomeOf(file);
  ASSERT_FALSE(recorded.finalRunners.empty());

  ASSERT_EQ(Run("replay " + file.string() + " --headless", out), 0) << out;
  EXPECT_NE(out.find("the outcome is the recorded one"), std::string::npos) << out;
}

TEST_F(ReplayRunTest, AGameWithOtherRulesSaysTheOutcomeChanged) {
  const fs::path file = dir_ / "match.jsonl";
  std::string out;
  ASSERT_EQ(Run("--headless --autoplay --level 0 --seed 5 --record " + file.string(), out), 0) << out;
  // The same game with faster opponents: a copy of the binary beside a copy of its assets
  // (an installed game reads the assets next to it) with one setting changed.
  const fs::path game = dir_ / "game";
  fs::create_directories(game);
  fs::copy_file("floodtower", game / "floodtower");
  fs::copy(FLOODTOWER_SOURCE_DIR "/assets", game / "assets", fs::copy_options::recursive);
  const fs::path config = game / "assets" / "config" / "Config.json";
  nlohmann::json settings = nlohmann::json::parse(ReadAll(config));
  ASSERT_TRUE(settings.contains("enemyDefaultSpeed")) << "Config.json holds the opponents' speed";
  settings["enemyDefaultSpeed"] = settings["enemyDefaultSpeed"].get<double>() * 1.5;
  WriteAll(config, settings.dump(2));

  EXPECT_EQ(Run("replay " + file.string() + " --headless", out, (game / "floodtower").string()), 3) << out;
  EXPECT_NE(out.find("the outcome differs from the recorded one"), std::string::npos) << out;
  EXPECT_NE(out.find("the levels or the game's settings changed"), std::string::npos) << out;
}

TEST_F(ReplayRunTest, AReplayFromAnotherVersionSaysSo) {
  const fs::path file = dir_ / "old.jsonl";
  std::string out;
  ASSERT_EQ(Run("--headless --autoplay --level 0 --seed 2 --max-seconds 3 --record " + file.string(), out), 0) << out;
  std::string text = ReadAll(file);
  const size_t version = text.find("\"version\":\"") + 11;
  ASSERT_NE(version, std::string::npos + 11);
  text.replace(version, text.find('"', version) - version, "0.0.1-old");
  WriteAll(file, text);
  Run("replay " + file.string() + " --headless", out);
  EXPECT_NE(out.find("recorded by floodtower 0.0.1-old"), std::string::npos) << out;
}

TEST_F(ReplayRunTest, BrokenFilesGiveAMessageAndExitCode2) {
  const fs::path good = dir_ / "good.jsonl";
  std::string out;
  ASSERT_EQ(Run("--headless --autoplay --level 0 --seed 3 --max-seconds 2 --record " + good.string(), out), 0) << out;
  const std::string text = ReadAll(good);
  struct Case {
    std::string name, content, fragment;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1: not a line of JSON"},
      // Cut in the middle of a line: the torn line is refused.
      {"torn", text.substr(0, text.find('\n', text.size() / 2) + 6), "not a line of JSON"},
      // Cut at a line's end: the input plays, but there is nothing to compare with.
      {"cut", text.substr(0, text.rfind("{\"match\"")), "holds no recorded outcome"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / (c.name + ".jsonl");
    WriteAll(file, c.content);
    EXPECT_EQ(Run("replay " + file.string() + " --headless", out), 2) << c.name << ": " << out;
    EXPECT_NE(out.find(c.fragment), std::string::npos) << c.name << ": " << out;
  }
  EXPECT_EQ(Run("replay " + (dir_ / "missing.jsonl").string() + " --headless", out), 2) << out;
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  EXPECT_EQ(Run("replay " + dir_.string() + " --headless", out), 2) << out;
  EXPECT_NE(out.find("is a folder"), std::string::npos) << out;
}

TEST_F(ReplayRunTest, AScriptWhoseWidgetNeverComesFailsWithItsLine) {
  const fs::path script = dir_ / "script.jsonl";
  WriteAll(script, "{\"floodtower\":\"script\",\"level\":0}\n"
                   "{\"after\":5,\"tap\":\"start.skins\"}\n"
                   "{\"after\":0,\"wait\":\"shop.never\"}\n");
  std::string out;
  EXPECT_EQ(Run("replay " + script.string() + " --headless", out), 4) << out;
  EXPECT_NE(out.find("line 3: no widget \"shop.never\" was shown within 600 frames"), std::string::npos) << out;
}

}  // namespace
