/*
 * Checks saving the current replay from the results screen, once with no recording and once after
 * a short one. The fixture points the engine's data directory at a temporary folder, so each test
 * starts without a replays folder. The second test records three frames, saves them, then reads
 * the file back to compare seed and frame count.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/DataDirectory.h"
#include "engine/scene/Loop.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySaving.h"
#include "replay/ReplaySession.h"

namespace {

namespace fs = std::filesystem;

class ReplaySavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id gives each test process its own folder, so parallel runs do not delete each
    // other's files.
    dir_ = fs::temp_directory_path() / ("floodtower-replay-saving-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
  }
  void TearDown() override {
    engine::DataDirectory::SetOverride("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(ReplaySavingTest, WithoutARecordingNothingIsWritten) {
  EXPECT_EQ(Client::SaveReplayFromResults(), "");
  EXPECT_FALSE(fs::exists(dir_ / "replays"));
}

TEST_F(ReplaySavingTest, TheRunSoFarGoesToTheReplaysFolderAndReadsBack) {
  Client::ReplayHeader header;
  header.version = "test";
  header.seed = 42;
  // SaveReplayFromResults takes no recorder argument, so this one stays in scope until the save
  // has been made.
  Client::ReplayRecorder recorder(header);
  for (int frame = 0; frame < 3; ++frame) {
    recorder.BeginFrame(1.0f / 60);
    engine::Loop::RunFrame(1.0f / 60);
    recorder.AfterFrame();
  }
  const std::string path = Client::SaveReplayFromResults();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).parent_path(), dir_ / "replays");
  std::string error;
  const auto replay = Client::ReadReplayFile(path, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->header.seed, 42u);
  ASSERT_TRUE(replay->outcome) << "a saved replay ends with the outcome so far";
  EXPECT_EQ(replay->outcome->frames, 3);
  for (const auto& entry : fs::directory_iterator(dir_ / "replays"))
    EXPECT_EQ(entry.path().extension(), ".jsonl") << "no temporary file is left: " << entry.path();
}

}  // namespace
