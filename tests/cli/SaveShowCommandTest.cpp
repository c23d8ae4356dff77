/*
 * Runs the save-show command in-process on fixture saves and checks its exit code, stdout and
 * stderr. Show hands the arguments to Client::RunSaveShow with two string streams and packs the
 * results into an Outcome, which the tests compare with parsed JSON or with parts of messages.
 * CopyOf puts a fixture into a test's own TempDataDir, so the command works on a copy. A good save
 * is expected to give code 0 and JSON on stdout; refused input gives code 2 and a reason on
 * stderr.
 */
#include "cli/SaveShowCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Show(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = Client::RunSaveShow(args, out, err);
  return {code, out.str(), err.str()};
}

// Copies a fixture into a temporary folder so that any change to it would be seen.
std::string CopyOf(const SaveTest::TempDataDir& dir, const std::string& fixture) {
  // The name is fixed, so a second copy in the same folder replaces the first. Callers have to
  // finish with one copy before they make the next.
  const std::string path = dir.Root() + "/copy.bin";
  SaveTest::WriteBytes(path, SaveTest::Fixture(fixture));
  return path;
}

TEST(SaveShowCommandTest, PrintsTheStoredRecordInTheFileOrder) {
  SaveTest::TempDataDir dir;
  const auto o = Show({CopyOf(dir, "progressed.bin")});
  ASSERT_EQ(o.code, 0) << "a good save shows: " << o.err;
  EXPECT_TRUE(o.err.empty()) << "nothing on stderr";
  const Json expected = Json::parse(R"({
    "levelState": {"levelSeq": [3, 1, 4, 1, 5], "currentLevel": 27},
    "gameStats": {"coins": 12, "isVibroActive": false,
                  "tutorial1DateTime": {"ticks": 638505760890000000, "kind": 1}},
    "skinService": {"openHats": [0, 3, 2], "currentHatId": 3},
    "moneyService": {"isDirty": true, "_amount": 1234}})");
  // Json is ordered_json, so dump keeps the keys in the order they were read and a swapped pair
  // fails here. Parsing drops the blanks, which is why the layout is checked on the raw text
  // below.
  EXPECT_EQ(Json::parse(o.out).dump(), expected.dump()) << "every value, keys in file order";
  // 66 is the length of the expected literal, which ends with the blank after the first member's
  // comma; change the two together.
  EXPECT_EQ(o.out.substr(0, 66), R"({"levelState": {"levelSeq": [3, 1, 4, 1, 5], "currentLevel": 27}, )")
      << "one line, a blank after each colon and comma";
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << "the record is one line";
}

TEST(SaveShowCommandTest, AbsentValuesAreNullAndNoDefaultsAreApplied) {
  SaveTest::TempDataDir dir;
  const auto nullStats = Show({CopyOf(dir, "gamestats_null.bin")});
  ASSERT_EQ(nullStats.code, 0) << nullStats.err;
  EXPECT_TRUE(Json::parse(nullStats.out)["gameStats"].is_null()) << "a null member shows as null, not as defaults";

  const auto newPlayer = Show({CopyOf(dir, "new_player.bin")});
  ASSERT_EQ(newPlayer.code, 0) << newPlayer.err;
  const Json j = Json::parse(newPlayer.out);
  EXPECT_TRUE(j["levelState"]["levelSeq"].is_null()) << "a null array shows as null";
  EXPECT_EQ(j["gameStats"]["tutorial1DateTime"].dump(), R"({"ticks":0,"kind":0})") << "the zero date-time";

  const auto local = Show({CopyOf(dir, "big_list.bin")});
  ASSERT_EQ(local.code, 0) << local.err;
  EXPECT_EQ(Json::parse(local.out)["gameStats"]["tutorial1DateTime"]["kind"], 2) << "a local time has kind 2";
  EXPECT_EQ(Json::parse(local.out)["levelState"]["levelSeq"].dump(), "[]") << "an empty array is no null";
}

TEST(SaveShowCommandTest, UnreadableOrForeignFilesExitWithTwoAndOneLine) {
  SaveTest::TempDataDir dir;
  // mt19937 gives the same sequence for the same seed on each platform, so the 300 noise bytes do
  // not vary between runs.
  std::mt19937 rng(5);
  std::vector<std::uint8_t> noise(300);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  const std::string noisePath = dir.Root() + "/noise.bin";
  SaveTest::WriteBytes(noisePath, noise);
  const std::string fifoPath = dir.Root() + "/fifo";
  ASSERT_EQ(::mkfifo(fifoPath.c_str(), 0600), 0);
  const std::pair<std::string, const char*> cases[] = {
      {CopyOf(dir, "foreign_root.bin"), "expected a Client.GameSaves object, found Client.Other"},
      {noisePath, "holds no save record"},
      {dir.Root() + "/missing.bin", "No such file"},
      {dir.Root(), "is not a regular file"},
      {fifoPath, "is not a regular file"},  // opened for reading, a FIFO would wait for a writer
  };
  for (const auto& [path, reason] : cases) {
    // Only regular files are read beforehand: reading the FIFO here would block the test itself.
    // For the folder, the FIFO and the missing path `before` stays empty, which skips the
    // comparison at the end of the loop.
    const auto before = fs::exists(path) && fs::is_regular_file(path) ? SaveTest::ReadBytes(path) : std::vector<std::uint8_t>{};
    const auto o = Show({path});
    EXPECT_EQ(o.code, 2) << path << " should fail with exit code 2";
    EXPECT_TRUE(o.out.empty()) << path << ": nothing on stdout";
    EXPECT_NE(o.err.find(reason), std::string::npos) << path << ": expected \"" << reason << "\" in \"" << o.err << "\"";
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << path << ": the reason is one line";
    if (!before.empty()) {
      EXPECT_EQ(SaveTest::ReadBytes(path), before) << path << " must not be changed or deleted";
    }
  }
}

TEST(SaveShowCommandTest, DefaultFileIsTheGamesOwnSave) {
  SaveTest::TempDataDir dir;
  const auto missing = Show({});
  EXPECT_EQ(missing.code, 2) << "no save yet";
  EXPECT_NE(missing.err.find(dir.SaveFile()), std::string::npos) << "the reason names the game's save: " << missing.err;
  // This has to be checked before PlaceSave below, which puts a save on disk.
  EXPECT_FALSE(fs::exists(dir.Folder())) << "showing creates no save folder";

  dir.PlaceSave(SaveTest::Fixture("tail_garbage.bin"));
  const auto o = Show({});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Json::parse(o.out)["moneyService"]["_amount"], 0) << "the new player's values, tail ignored";
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), SaveTest::Fixture("tail_garbage.bin")) << "the file stays as it was";
}

TEST(SaveShowCommandTest, MoreThanOneFileIsAUsageError) {
  const auto o = Show({"a", "b"});
  EXPECT_EQ(o.code, 2);
  // A missing file gives code 2 as well, and neither "a" nor "b" is created here, so only the
  // usage text tells the two failures apart.
  EXPECT_NE(o.err.find("usage: floodtower save show [FILE]"), std::string::npos) << o.err;
}

}  // namespace
