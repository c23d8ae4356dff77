#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game binary sits in the build folder, where the tests run.
int RunGame(const std::string& args) {
  const std::string command = "./floodtower " + args + " > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(CliScreenshotRunTest, TheSameCommandDrawsTheSamePicture) {
  if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
  // One folder per test process: several builds may run this test at once.
  const fs::path dir = fs::temp_directory_path() / ("floodtower-screenshot-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A race in progress: the bot plays, opponents move, blocks respawn; none of it may draw
  // from the clock.
  const std::string options = " --frames 40 --autoplay --size 320x240";
  ASSERT_EQ(RunGame("--screenshot " + (dir / "a.png").string() + options), 0);
  ASSERT_EQ(RunGame("--screenshot " + (dir / "b.png").string() + options), 0);
  const std::string a = ReadAll(dir / "a.png"), b = ReadAll(dir / "b.png");
  ASSERT_GT(a.size(), 1000u) << "a picture was written";
  EXPECT_TRUE(a == b) << "two runs of one command give the same file";
  fs::remove_all(dir);
}

}  // namespace
