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

// The game binary sits in the build folder, where the tests run. Its output goes to `log`.
int RunGame(const std::string& args, const fs::path& log) {
  const std::string command = "./floodtower " + args + " > " + log.string() + " 2>&1";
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
  for (const char* name : {"a", "b"}) {
    const fs::path log = dir / (std::string(name) + ".log");
    ASSERT_EQ(RunGame("--screenshot " + (dir / (std::string(name) + ".png")).string() + options, log), 0)
        << "run " << name << " printed:\n" << ReadAll(log);
  }
  const std::string a = ReadAll(dir / "a.png"), b = ReadAll(dir / "b.png");
  ASSERT_GT(a.size(), 1000u) << "a picture was written";
  EXPECT_TRUE(a == b) << "two runs of one command give the same file";
  fs::remove_all(dir);
}

}  // namespace
