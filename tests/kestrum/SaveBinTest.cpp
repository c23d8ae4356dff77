#include "kestrum/SaveBin.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "engine/core/Log.h"
#include "kestrum/NrbfClassBuilder.h"
#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Kestrum::SaveBin;
using SaveTest::TempDataDir;

// A small stored type, so that these tests exercise the store and not the game's record.
struct Note {
  std::int32_t value = 0;
  std::optional<std::vector<std::int32_t>> padding;

  static constexpr std::string_view kNrbfClass = "Test.Note";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& g) const {
    return Kestrum::NrbfClassBuilder(g, "Test.Note", "Tests").Int32("value", value).Int32Array("padding", padding).Build();
  }
  static std::unique_ptr<Note> FromNrbf(const Kestrum::NrbfClassView& view) {
    auto n = std::make_unique<Note>();
    if (!view.Int32("value", n->value) || !view.Int32Array("padding", n->padding)) return nullptr;
    return n;
  }
};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  return names;
}

TEST(SaveBinPathTest, FileLivesInTheSaveFolderOfTheDataDirectory) {
  TempDataDir dir;
  EXPECT_EQ(SaveBin::GetPath("gs"), dir.Root() + "/KestrumSaves/gs") << "data directory + KestrumSaves/ + name, no extension";
  EXPECT_EQ(SaveBin::GetFolder(), dir.Root() + "/KestrumSaves");
}

TEST(SaveBinLoadTest, MissingFileGivesNothingSilentlyAndCreatesTheFolder) {
  TempDataDir dir;
  engine::LogCapture log;
  EXPECT_EQ(SaveBin::Load<Note>("note"), nullptr) << "no file means nothing to load";
  EXPECT_TRUE(fs::is_directory(dir.Folder())) << "the folder check should create the save folder";
  EXPECT_TRUE(log.Lines().empty()) << "a first start logs nothing";
}

TEST(SaveBinSaveTest, SavedValuesLoadBack) {
  TempDataDir dir;
  Note note;
  note.value = 41;
  note.padding = std::vector<std::int32_t>{1, 2, 3};
  ASSERT_TRUE(SaveBin::Save(note, "note")) << "saving into a fresh data directory should work";
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr) << "what was saved should load";
  EXPECT_EQ(back->value, 41);
  EXPECT_EQ(back->padding, note.padding);
  EXPECT_EQ(FolderEntries(dir.Folder()), std::vector<std::string>{"note"}) << "no temporary file should stay behind";
}

TEST(SaveBinSaveTest, ShorterSaveReplacesALongerFileWhole) {
  TempDataDir dir;
  Note longer;
  longer.padding = std::vector<std::int32_t>(100, 9);
  ASSERT_TRUE(SaveBin::Save(longer, "note"));
  const auto longSize = fs::file_size(dir.SaveFile("note"));
  Note shorter;
  shorter.value = 5;
  ASSERT_TRUE(SaveBin::Save(shorter, "note"));
  std::vector<std::uint8_t> expected;
  std::string error;
  ASSERT_TRUE(Kestrum::EncodeNrbf(shorter, expected, error));
  EXPECT_LT(expected.size(), longSize) << "the test needs the second message to be shorter";
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile("note")), expected) << "the file should hold the new message and no stale tail";
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 5) << "the new values load";
  EXPECT_FALSE(back->padding.has_value()) << "nothing of the old message survives";
}

TEST(SaveBinLoadTest, UnreadableFileIsDeletedWithOneErrorLine) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      {0x13, 0x37, 0x00, 0xFF},                              // random bytes
      {},                                                    // empty file
      SaveTest::Fixture("progressed.bin"),                   // a message with another root class
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    TempDataDir dir;
    dir.PlaceSave(bad[i], "note");
    engine::LogCapture log;
    EXPECT_EQ(SaveBin::Load<Note>("note"), nullptr) << "case " << i << " cannot be read as a Note";
    EXPECT_FALSE(fs::exists(dir.SaveFile("note"))) << "case " << i << ": the unreadable file should be deleted";
    EXPECT_EQ(log.Count("Saves| error load note"), 1) << "case " << i << ": exactly one error line";
  }
}

TEST(SaveBinLoadTest, OversizedFileIsRejectedWithoutReadingItAll) {
  TempDataDir dir;
  dir.PlaceSave(std::vector<std::uint8_t>(SaveBin::kMaxFileBytes + 1, 0), "note");
  engine::LogCapture log;
  EXPECT_EQ(SaveBin::Load<Note>("note"), nullptr) << "a file over the size limit is no save";
  EXPECT_TRUE(log.Contains("larger than")) << "the reason should be logged";
  EXPECT_EQ(log.Count("Saves| error load note"), 1);
}

TEST(SaveBinFailureTest, SaveFailsCleanlyWhenTheFolderIsAFile) {
  TempDataDir dir;
  SaveTest::WriteBytes(dir.Folder(), {1, 2, 3});  // a file where the folder should be
  engine::LogCapture log;
  const Kestrum::SaveResult r = SaveBin::Save(Note{}, "note");
  EXPECT_FALSE(r) << "no file can be written inside a file";
  EXPECT_NE(r.error.find("cannot create a file in"), std::string::npos) << r.error;
  EXPECT_TRUE(log.Contains("Saves| error folder")) << "the failed folder check should be logged";
}

TEST(SaveBinFailureTest, SaveFailsCleanlyWhenTheTargetCannotBeReplaced) {
  TempDataDir dir;
  fs::create_directories(dir.SaveFile("note") + "/occupied");  // a non-empty folder named like the file
  const Kestrum::SaveResult r = SaveBin::Save(Note{}, "note");
  EXPECT_FALSE(r) << "a folder cannot be replaced by the file";
  EXPECT_NE(r.error.find("cannot replace"), std::string::npos) << r.error;
  EXPECT_EQ(FolderEntries(dir.Folder()), std::vector<std::string>{"note"}) << "the temporary file should be removed";
}

// The old file must survive a write that fails midway: the new message goes to a
// temporary file, and only a complete one replaces the old file.
TEST(SaveBinFailureTest, FailedWriteLeavesTheOldFileIntact) {
  TempDataDir dir;
  Note old;
  old.value = 7;
  ASSERT_TRUE(SaveBin::Save(old, "note"));
  const auto before = SaveTest::ReadBytes(dir.SaveFile("note"));

  Note big;
  big.padding = std::vector<std::int32_t>(1000, 1);
  // Limit file sizes so that the write fails after a partial write (EFBIG instead of SIGXFSZ).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Kestrum::SaveResult r = SaveBin::Save(big, "note");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(r) << "a write cut short must be reported";
  EXPECT_NE(r.error.find("cannot write"), std::string::npos) << r.error;
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile("note")), before) << "the old file should be untouched";
  EXPECT_EQ(FolderEntries(dir.Folder()), std::vector<std::string>{"note"}) << "the partial temporary file should be removed";
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr) << "the old save should still load";
  EXPECT_EQ(back->value, 7);
}

TEST(SaveBinFolderTest, FolderIsCreatedAgainForAnotherDataDirectory) {
  {
    TempDataDir first;
    EXPECT_TRUE(SaveBin::CheckFolder());
    EXPECT_TRUE(fs::is_directory(first.Folder()));
  }
  TempDataDir second;
  EXPECT_TRUE(SaveBin::Save(Note{}, "note")) << "a save into a new data directory should find its folder";
}

}  // namespace
