// The game binary's runs and the player's save: which folder a run uses, how it ends on a
// signal, and what it refuses to start with.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliGameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
    dir_ = fs::temp_directory_path() / ("floodtower-run-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game in the build folder with stderr to a file; returns the exit status.
  int Run(const std::string& args, const std::string& env = "") {
    const std::string command =
        env + " ./floodtower " + args + " > /dev/null 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Stderr() const { return ReadAll(dir_ / "stderr.txt"); }

  fs::path dir_;
};

// --level 2147483647 used to be taken, and the next level overflowed to a negative one.
TEST_F(CliGameRunTest, ALevelBeyondTheListIsRefusedWithExitTwo) {
  const std::string data = " --data-dir " + (dir_ / "data").string();
  for (const char* level : {"2147483647", "100000"}) {
    EXPECT_EQ(Run(std::string("--headless --autoplay --level ") + level + data), 2) << level;
    EXPECT_NE(Stderr().find(std::string("--level ") + level + " is beyond the level list (its positions are 0 to "),
              std::string::npos)
        << Stderr();
    EXPECT_FALSE(fs::exists(dir_ / "data" / "KestrumSaves" / "gs")) << "nothing was played or saved";
  }
  EXPECT_EQ(Run("--headless --autoplay --level 0 --matches 1 --max-seconds 1" + data), 0) << Stderr();
}

// A headless autoplay run without --data-dir used to play on, and advance, the player's save.
TEST_F(CliGameRunTest, AHeadlessAutoplayRunKeepsOffThePlayersSave) {
  const fs::path home = dir_ / "home";
  const std::string env = "XDG_DATA_HOME=" + home.string();
  ASSERT_EQ(Run("--headless --autoplay --matches 1", env), 0) << Stderr();
  std::error_code ec;
  EXPECT_FALSE(fs::exists(home, ec)) << "the player's data directory was not even created";
}

// SIGTERM and SIGINT end the run as closing the window does: the frame loop stops, the
// progress is written and the process exits normally.
TEST_F(CliGameRunTest, ASignalEndsTheRunCleanly) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const fs::path data = dir_ / ("data" + std::to_string(signal));
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("./floodtower", "floodtower", "--headless", "--autoplay", "--matches", "100000", "--data-dir",
              data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    const fs::path save = data / "KestrumSaves" / "gs";
    for (int i = 0; i < 3000 && !fs::exists(save); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(save)) << "the run saved its first start";
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << " ended the process from inside, status " << status;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_NE(ReadAll(data / "floodtower.log").find("Game| stopping on signal " + std::to_string(signal)),
              std::string::npos);
  }
}

}  // namespace
