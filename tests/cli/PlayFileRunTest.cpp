/*
 * Runs the game binary on level files from the fixtures and checks its exit code and printed
 * output together. A refused level has to end with 2 and name the file and the reason, while a
 * match that is played to its end exits with 0 even when it is lost. The same holds for a single
 * file and for a level folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game binary sits in the build folder, where the tests run: its exit code and output.
int RunGame(const std::string& args, std::string& output) {
  const fs::path log = fs::temp_directory_path() / ("floodtower-play-test-" + std::to_string(::getpid()) + ".log");
  const std::string command = "./floodtower " + args + " > " + log.string() + " 2>&1";
  // system gives a wait status and not the exit code, so it is unpacked below; -1 stands for a run
  // that did not exit normally.
  const int status = std::system(command.c_str());
  output = ReadAll(log);
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CliPlayFileTest : public testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running at all.
  void SetUp() override {
    if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
  }
};

TEST_F(CliPlayFileTest, ABrokenFileIsCheckedFirstAndExitsWithTwo) {
  std::string out;
  EXPECT_EQ(RunGame("play " + kFixtures + "broken_one_opponent.json --headless --autoplay", out), 2) << out;
  EXPECT_NE(out.find("broken_one_opponent.json: $.opponents: a level needs at least two opponents"), std::string::npos)
      << out;
  EXPECT_NE(out.find("cannot be played"), std::string::npos) << out;
}

TEST_F(CliPlayFileTest, AGoodFilePlaysAMatchThatEndsAsALossAtTheTimeLimit) {
  std::string out;
  // The idle bot and a limit of 2 s make the loss certain and quick.
  EXPECT_EQ(RunGame("play " + kFixtures + "valid_ledges.json --headless --autoplay --bot idle --match-seconds 2 --seed 3",
                    out),
            0)
      << out;
  EXPECT_NE(out.find("valid_ledges lose: the match time limit of 2 s ran out"), std::string::npos)
      << "the idle runner never reaches the crown, so the match ends at its time limit:\n" << out;
}

TEST_F(CliPlayFileTest, ARefusedLevelInTheSequenceStopsAutoplayWithTwo) {
  const fs::path dir = fs::temp_directory_path() / ("floodtower-levels-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The broken level comes first in the group and a good one follows, so exit code 2 shows that
  // autoplay stopped instead of moving on to the next level.
  fs::copy_file(kFixtures + "broken_one_opponent.json", dir / "Broken.json");
  fs::copy_file(kFixtures + "valid_ledges.json", dir / "Good.json");
  // The stream is a temporary: it is closed at the end of the statement, so the file is complete
  // before the game reads it. Levels are listed by file name without ".json".
  std::ofstream(dir / "LevelGroupConfig.json")
      << R"({"groups": [{"name": "Test", "sprite": "group_harbour", "levels": ["Broken", "Good"]}]})";
  std::string out;
  EXPECT_EQ(RunGame("--levels " + dir.string() + " --headless --autoplay --match-seconds 2", out), 2) << out;
  EXPECT_NE(out.find("Broken.json: $.opponents: a level needs at least two opponents"), std::string::npos) << out;
  EXPECT_NE(out.find("Broken is refused"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
