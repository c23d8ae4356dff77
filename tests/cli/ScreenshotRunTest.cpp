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

// The sound device is opened only once the first frame is drawn: loading the sound libraries
// holds the dynamic loader, which the window's thread and the first frame's shaders need.
TEST(CliScreenshotRunTest, TheSoundStartsAfterTheFirstPictureIsShown) {
  if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
  const fs::path dir = fs::temp_directory_path() / ("floodtower-sound-start-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "run.log";
  const std::string command = "SDL_AUDIODRIVER=dummy ./floodtower --screenshot " + (dir / "a.png").string() +
                              " --frames 4 --size 320x240 --verbose > " + log.string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
  const std::string out = ReadAll(log);
  const size_t shown = out.find("first scene picture shown");
  const size_t sound = out.find("Audio| running silent");
  ASSERT_NE(shown, std::string::npos) << out;
  ASSERT_NE(sound, std::string::npos) << "the dummy driver's device is taken into use (silent)\n" << out;
  EXPECT_LT(shown, sound) << out;
  fs::remove_all(dir);
}

}  // namespace
