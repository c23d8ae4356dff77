/*
 * Checks when LevelCheckCache runs the level check and when it relies on an earlier pass. The
 * fixture points the cache at a folder of its own and loads one level together with its source
 * text. Check then returns whether the check really ran and what it said, and PassFiles counts
 * what was stored on disk.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "content/LevelCheckCache.h"
#include "content/LevelFile.h"

namespace Client {
namespace {

namespace fs = std::filesystem;

// A level of three opponents: it passes with three nicknames or more, not with two.
const std::string kLevel = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/few_nicknames/ThreeOpponents.json";

Config WithNicknames(int n) {
  // Any default nicknames are dropped, so the config holds exactly n.
  Config config;
  config.nicknames.clear();
  for (int i = 0; i < n; ++i) config.nicknames.push_back("Runner" + std::to_string(i));
  return config;
}

class LevelCheckCacheTest : public ::testing::Test {
 protected:
  LevelCheckCacheTest() {
    fs::remove_all(folder);
    LevelCheckCache::SetFolder(folder.string());
    ContentIssues issues;
    level = LevelFile::Load(kLevel, issues, &text);
    EXPECT_TRUE(level && issues.empty()) << kLevel;
  }
  ~LevelCheckCacheTest() override {
    // The folder is a process-wide setting, so it is reset before the folder is deleted; later
    // tests must not inherit it.
    LevelCheckCache::SetFolder("");
    fs::remove_all(folder);
  }
  // Checks `source` as the file's text; returns whether the check ran and its messages.
  std::pair<bool, std::string> Check(const std::string& source, const Config* config) {
    // Starts as false and is set through the pointer. `source` may differ from the loaded text,
    // but the level data passed along stays the same, so a changed text affects only what the
    // cache compares.
    bool checked = false;
    std::string messages;
    for (const ContentIssue& issue : LevelCheckCache::Check(source, *level, config, &checked))
      messages += issue.path + ": " + issue.message + "\n";
    return {checked, messages};
  }
  int PassFiles() const {
    int n = 0;
    std::error_code ec;
    // With an error code the iterator does not throw; a folder that does not exist counts as 0
    // files.
    for (const auto& entry : fs::directory_iterator(folder, ec)) n += entry.path().extension() == ".pass";
    return n;
  }

  fs::path folder = fs::temp_directory_path() / ("floodtower-levelcheck-cache-" + std::to_string(::getpid()));
  std::string text;
  std::optional<LevelData> level;
};

TEST_F(LevelCheckCacheTest, APassIsRememberedForTheSameTextAndNicknameCount) {
  ASSERT_NE(LevelCheckCache::KeyOf(text, nullptr), 0u) << "this test program has a build id";
  const Config five = WithNicknames(5), six = WithNicknames(6);
  EXPECT_EQ(Check(text, &five), std::make_pair(true, std::string())) << "first time: checked, passes";
  EXPECT_EQ(Check(text, &five), std::make_pair(false, std::string())) << "same text, same count: remembered";
  EXPECT_EQ(PassFiles(), 1);
  EXPECT_TRUE(Check(text + " ", &five).first) << "another text is checked";
  EXPECT_TRUE(Check(text, &six).first) << "another nickname count is checked";
  EXPECT_TRUE(Check(text, nullptr).first) << "no Config is another key";
  // Four passes were stored: the text with five nicknames, the text plus a blank with five, the
  // text with six, and the text without a Config.
  EXPECT_EQ(PassFiles(), 4);
}

TEST_F(LevelCheckCacheTest, ProblemsAreFoundEveryTimeAndAPassDoesNotHideThem) {
  const Config five = WithNicknames(5), two = WithNicknames(2);
  ASSERT_EQ(Check(text, &five).second, "") << "passes with five nicknames, and is remembered";
  const std::string problem = "$.opponents: 3 opponents, but the Config has only 2 nicknames\n";
  // The second round would return false if the failure had been remembered.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Check(text, &two), std::make_pair(true, problem)) << "round " << i << ": two nicknames are too few";
  EXPECT_EQ(PassFiles(), 1) << "only passes are kept";
}

TEST_F(LevelCheckCacheTest, WithoutAFolderOrWithOneThatCannotBeWrittenEveryLevelIsChecked) {
  const Config five = WithNicknames(5);
  for (const bool noFolder : {false, true}) {
    if (noFolder) {
      LevelCheckCache::SetFolder("");
    } else {
      // A regular file in the folder's place blocks writing even for a user whom permission bits
      // do not stop. The temporary stream is closed at the end of this statement.
      std::ofstream(folder.string() + ".file") << "a file where the folder should be";
      LevelCheckCache::SetFolder(folder.string() + ".file");
    }
    // The second round shows that nothing was remembered from the first.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(Check(text, &five), std::make_pair(true, std::string())) << (noFolder ? "no folder" : "unwritable");
  }
  // This file lies beside `folder`, not in it, so the fixture's destructor would leave it behind.
  fs::remove(folder.string() + ".file");
}

}  // namespace
}  // namespace Client
