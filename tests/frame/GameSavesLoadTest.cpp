// Loading the save at boot: defaults, corrupt files, and saving back.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "frame/GameSaves.h"
#include "frame/GameSavesTestValues.h"
#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Client::GameSaves;
using SaveTest::Fixture;
using SaveTest::TempDataDir;

using SaveTest::Hats;

// Shared by the tests that should end with a new player. The catalogue passed to Load must have
// more than the one open hat, or the all-open flag would be true; callers use five.
void ExpectFirstStartValues(const GameSaves& s, const std::string& what) {
  SaveTest::ExpectValues(s, SaveTest::NewPlayer(), what);
  EXPECT_FALSE(s.skinService->isHatsAllOpen) << what << ": one of five hats is open";
}

// The temporary data directory is set up before Load and receives no save, which is what makes
// this a first start. Values are checked before Save, so the comparison with the reference file
// tests the writing and not the defaults again.
TEST(GameSavesLoadTest, FirstStartCreatesTheFolderAndGivesTheNewPlayer) {
  TempDataDir dir;
  const auto hats = Hats(5);
  engine::LogCapture log;
  const auto saves = GameSaves::Load(hats);
  ASSERT_NE(saves, nullptr);
  EXPECT_TRUE(fs::is_directory(dir.Folder())) << "the save folder should be created";
  EXPECT_TRUE(log.Lines().empty()) << "a first start logs nothing";
  ExpectFirstStartValues(*saves, "first start");
  EXPECT_TRUE(saves->skinService->HasCurrentHat()) << "hat 0 should be worn";

  ASSERT_TRUE(saves->Save()) << "the first save should work";
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), Fixture("new_player.bin"))
      << "a new player's save should equal the reference new player's file";
}

TEST(GameSavesLoadTest, MissingMemberGetsItsDefaultsOthersStayAsStored) {
  TempDataDir dir;
  dir.PlaceSave(Fixture("gamestats_null.bin"));
  const auto hats = Hats(5);
  const auto saves = GameSaves::Load(hats);
  // The stored game stats are null, so coins, the vibration switch and the date fall back to 0,
  // true and 0. The other values are still expected exactly as in the progressed save.
  SaveTest::SaveValues expected = SaveTest::Progressed();
  expected.coins = 0;
  expected.isVibroActive = true;
  expected.dateRaw = 0;
  SaveTest::ExpectValues(*saves, expected, "gamestats_null");
}

TEST(GameSavesLoadTest, StoredValuesAreKeptStoredFalseStaysFalse) {
  TempDataDir dir;
  dir.PlaceSave(Fixture("progressed.bin"));
  const auto hats = Hats(5);
  const auto saves = GameSaves::Load(hats);
  SaveTest::ExpectValues(*saves, SaveTest::Progressed(), "progressed");
  EXPECT_FALSE(saves->gameStats->isVibroActive) << "a stored false must not become the default true";
  // Saving straight after the load shows that filling in defaults did not touch a complete record:
  // the output must match the input byte for byte.
  ASSERT_TRUE(saves->Save());
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), Fixture("progressed.bin")) << "loading and saving changes nothing";
}

TEST(GameSavesLoadTest, RandomBytesAreMovedAsideWithOneErrorLineAndDefaultsFollow) {
  TempDataDir dir;
  // The seed is fixed, and the standard defines this generator's sequence, so each run feeds the
  // same 600 bytes and a failure can be repeated.
  std::mt19937 rng(99);
  std::vector<std::uint8_t> noise(600);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  dir.PlaceSave(noise);
  const auto hats = Hats(5);
  engine::LogCapture log;
  const auto saves = GameSaves::Load(hats);
  EXPECT_FALSE(fs::exists(dir.SaveFile())) << "the corrupt file should leave its place";
  // movedTo is a name inside the save folder, so the folder has to be put in front of it.
  EXPECT_EQ(SaveTest::ReadBytes(dir.Folder() + "/" + saves->loadReport.movedTo), noise) << "and be kept aside whole";
  EXPECT_EQ(log.Count("Saves| error load gs"), 1) << "exactly one error line";
  ExpectFirstStartValues(*saves, "after random bytes");
  EXPECT_TRUE(saves->CanSave()) << "a fresh save may be written";
  // The file's old place is free again, so this save must create a new one there. The next check
  // makes sure it did not land on the copy kept aside.
  ASSERT_TRUE(saves->Save());
  EXPECT_EQ(SaveTest::ReadBytes(dir.Folder() + "/" + saves->loadReport.movedTo), noise) << "a new save leaves it alone";
}

TEST(GameSavesLoadTest, BrokenOrForeignFilesAreMovedAsideAndDefaultsFollow) {
  for (const char* file : {"foreign_root.bin", "ours/bad_wrong_type.bin", "ours/bad_wide_integer_overflow.bin",
                           "ours/bad_truncated.bin", "ours/bad_deep_nesting.bin", "ours/bad_oversized_array.bin"}) {
    // Each file gets a data directory of its own, so a copy moved aside in one pass cannot be
    // mistaken for the result of the next. The log capture is new as well, which keeps the
    // expected count at one line per file.
    TempDataDir dir;
    dir.PlaceSave(Fixture(file));
    const auto hats = Hats(5);
    engine::LogCapture log;
    const auto saves = GameSaves::Load(hats);
    EXPECT_FALSE(fs::exists(dir.SaveFile())) << file << " should leave its place";
    EXPECT_EQ(SaveTest::ReadBytes(dir.Folder() + "/" + saves->loadReport.movedTo), Fixture(file)) << file << " is kept aside";
    EXPECT_EQ(log.Count("Saves| error load gs"), 1) << file << ": exactly one error line";
    ExpectFirstStartValues(*saves, file);
  }
}

// Files the runtime's own reader accepts used to be thrown away with all their progress.
TEST(GameSavesLoadTest, FilesTheRuntimesReaderAcceptsAreKeptAndLoaded) {
  // Covers the whole load where the file tests cover the decoder alone: the status must be Loaded,
  // the log empty, and the file still in its place with its own bytes, because loading by itself
  // does not rewrite it.
  SaveTest::SaveValues missingCoins = SaveTest::Progressed();
  missingCoins.coins = 0;
  const std::pair<const char*, SaveTest::SaveValues> cases[] = {
      {"ours/missing_member.bin", missingCoins},       // GameStats.coins not in the file
      {"ours/wide_integer.bin", SaveTest::Progressed()},  // currentLevel recorded as Int64
  };
  for (const auto& [file, values] : cases) {
    TempDataDir dir;
    dir.PlaceSave(Fixture(file));
    const auto hats = Hats(5);
    engine::LogCapture log;
    const auto saves = GameSaves::Load(hats);
    EXPECT_EQ(saves->loadReport.status, Kestrum::LoadReport::Status::Loaded) << file << ": " << saves->loadReport.reason;
    EXPECT_TRUE(log.Lines().empty()) << file << ": nothing to report";
    SaveTest::ExpectValues(*saves, values, file);
    EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), Fixture(file)) << file << " stays as it was until a change";
  }
}

// Bytes after the end of the message must be ignored. Treating them as corruption would move the
// file aside, log an error and lose the progress in it.
TEST(GameSavesLoadTest, FileWithAStaleTailKeepsLoading) {
  TempDataDir dir;
  dir.PlaceSave(Fixture("tail_garbage.bin"));
  const auto hats = Hats(5);
  engine::LogCapture log;
  const auto saves = GameSaves::Load(hats);
  EXPECT_TRUE(fs::exists(dir.SaveFile())) << "an old file with bytes after its message end is no corrupt file";
  EXPECT_EQ(log.Count("Saves| error load gs"), 0) << "no error for an old file with a tail";
  ExpectFirstStartValues(*saves, "tail_garbage");
}

TEST(GameSavesLoadTest, ShorterSaveOverALongerFileLoadsTheNewValues) {
  TempDataDir dir;
  dir.PlaceSave(Fixture("big_list.bin"));
  const auto hats = Hats(5);
  auto saves = GameSaves::Load(hats);
  // An empty optional is stored as null, which is different from an empty sequence; the reload
  // below expects no value at all.
  saves->levelState->levelSeq.reset();
  saves->levelState->currentLevel = 3;
  // A new list replaces the loaded one before hat 0 is added, so the count after the reload is 1
  // and not the old count plus one.
  saves->skinService->openHats = Kestrum::List<int>();
  saves->skinService->openHats.Add(0);
  ASSERT_TRUE(saves->Save());
  // The size shows that the old file was replaced and not just overwritten from the start, which
  // would have left its tail behind and its length unchanged.
  EXPECT_LT(fs::file_size(dir.SaveFile()), Fixture("big_list.bin").size()) << "the new message is shorter";

  const auto again = GameSaves::Load(hats);
  EXPECT_EQ(again->levelState->currentLevel, 3) << "the new level loads";
  EXPECT_FALSE(again->levelState->levelSeq.has_value()) << "the new null levelSeq loads";
  EXPECT_EQ(again->skinService->openHats.Count(), 1) << "the new hat list loads";
  // The amount is not set in this test: -5 comes from the loaded file, and it shows that a
  // negative balance passes through load, save and load without being clamped to 0.
  EXPECT_EQ(again->moneyService->amount(), -5) << "untouched values stay";
}

TEST(GameSavesLoadTest, LoadedHatsAreCompletedAgainstTheCatalogue) {
  TempDataDir dir;
  SaveTest::SaveValues v = SaveTest::Progressed();
  // The stored hats leave out hat 0 and no hat is worn. Against a catalogue of three, the load
  // must append 0 to give 2, 1, 0, turn the worn id from -1 into 0, and find three of three open.
  v.openHats = {2, 1};
  v.currentHatId = -1;
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Kestrum::EncodeNrbf(SaveTest::Build(v), bytes, error)) << error;
  // The save is placed before Load runs, and it is built from values because the stored ids and
  // the worn id have to be set for this case.
  dir.PlaceSave(bytes);
  // Three hats and not the usual five: with five, the same open list would leave two closed and
  // the all-open flag would stay false.
  const auto hats = Hats(3);
  const auto saves = GameSaves::Load(hats);
  const auto& open = saves->skinService->openHats;
  EXPECT_EQ(std::vector<int>(open.begin(), open.end()), (std::vector<int>{2, 1, 0})) << "hat 0 is appended after the stored ids";
  EXPECT_EQ(saves->skinService->currentHatId, 0) << "no worn hat becomes hat 0";
  EXPECT_TRUE(saves->skinService->isHatsAllOpen) << "three of three hats are open";
}

}  // namespace
