/*
 * Tests the save store on a small stored type: saving, loading, and what becomes of the file when
 * either goes wrong. Each test works in its own temporary data directory, then looks at the
 * returned value, the report, the log and the actual folder contents. A save goes through a
 * temporary file that replaces the old one whole, so a failed save must leave the old file
 * readable. On loading, a file whose content is bad is moved aside, while one that could not be
 * read stays in place. Some tests change process-wide settings such as resource limits and the
 * durable flag, and put them back before they end.
 */
#include "kestrum/SaveBin.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
  // Empty is a state of its own, stored as such and loaded back as no value. The tests also fill
  // it to make a message longer.
  std::optional<std::vector<std::int32_t>> padding;

  // Repeats the class name that ToNrbf gives to the builder, so a change to one has to be made in
  // both.
  static constexpr std::string_view kNrbfClass = "Test.Note";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& g) const {
    return Kestrum::NrbfClassBuilder(g, "Test.Note", "Tests").Int32("value", value).Int32Array("padding", padding).Build();
  }
  // The member names must match those in ToNrbf. If either member cannot be read, the half-filled
  // note is dropped and the caller gets nullptr.
  static std::unique_ptr<Note> FromNrbf(const Kestrum::NrbfClassView& view) {
    auto n = std::make_unique<Note>();
    if (!view.Int32("value", n->value) || !view.Int32Array("padding", n->padding)) return nullptr;
    return n;
  }
};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // If the folder cannot be opened, the error code keeps the iterator from throwing and the list
  // stays empty. The order of entries is unspecified, so callers that expect several names sort
  // them.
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
  // 100 numbers of four bytes add at least 400 bytes to the first message. Writing the second over
  // it in place would leave the rest of them as a tail.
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
  // Compares the raw bytes, because loading alone would not notice a tail: the reader stops at the
  // end of the message.
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile("note")), expected) << "the file should hold the new message and no stale tail";
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 5) << "the new values load";
  EXPECT_FALSE(back->padding.has_value()) << "nothing of the old message survives";
}

// A durable save waits for the disk (file and folder); a scratch run's does not. Either way
// the new file replaces the old one whole, through a temporary file.
TEST(SaveBinSaveTest, DurableSavesWaitForTheDiskAndAScratchRunsDoNot) {
  TempDataDir dir;
  ASSERT_TRUE(SaveBin::Durable()) << "saves are durable unless a run says otherwise";
  Note note;
  // The last round shows that durability can be switched back on, and it leaves the process-wide
  // flag as later tests expect it.
  for (const bool durable : {true, false, true}) {
    SaveBin::SetDurable(durable);
    // A new value each round, so that loading a file left from the round before would be noticed.
    note.value += 1;
    // The counter runs on through the whole process, so just the difference across this one save
    // has a meaning.
    const long before = SaveBin::DiskFlushes();
    ASSERT_TRUE(SaveBin::Save(note, "note"));
    EXPECT_EQ(SaveBin::DiskFlushes() - before, durable ? 2 : 0) << "durable " << durable << ": the file, then its folder";
    const auto back = SaveBin::Load<Note>("note");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, note.value) << "durable " << durable;
    EXPECT_EQ(FolderEntries(dir.Folder()), std::vector<std::string>{"note"}) << "durable " << durable;
  }
}

// Finds the files that were set aside for one save by the prefix of their names. Sorting by name
// also sorts them by age, since the part after the prefix is a date; the test of the kept files
// relies on that.
std::vector<std::string> MovedAside(const std::string& folder, const std::string& name = "note") {
  std::vector<std::string> names;
  for (const std::string& n : FolderEntries(folder))
    if (n.rfind(name + ".unreadable-", 0) == 0) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveBinLoadTest, CorruptOrForeignFileIsMovedAsideWithOneErrorLine) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      {0x13, 0x37, 0x00, 0xFF},                              // random bytes
      {},                                                    // empty file
      SaveTest::Fixture("progressed.bin"),                   // a message with another root class
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    // A directory for each case, so that a file moved aside by one does not count in the next.
    TempDataDir dir;
    dir.PlaceSave(bad[i], "note");
    engine::LogCapture log;
    Kestrum::LoadReport report;
    EXPECT_EQ(SaveBin::Load<Note>("note", &report), nullptr) << "case " << i << " cannot be read as a Note";
    EXPECT_EQ(report.status, Kestrum::LoadReport::Status::MovedAside) << "case " << i;
    EXPECT_FALSE(report.KeepsFileInPlace()) << "case " << i << ": the name is free for a fresh save";
    EXPECT_FALSE(fs::exists(dir.SaveFile("note"))) << "case " << i << ": the file leaves its place";
    const auto aside = MovedAside(dir.Folder());
    // Exactly one file was set aside, and report.movedTo holds its bare name, without the folder.
    ASSERT_EQ(aside, std::vector<std::string>{report.movedTo}) << "case " << i << ": kept under a dated name";
    EXPECT_EQ(SaveTest::ReadBytes(dir.Folder() + "/" + aside[0]), bad[i]) << "case " << i << ": byte for byte";
    EXPECT_EQ(log.Count("Saves| error load note"), 1) << "case " << i << ": exactly one error line";
  }
}

TEST(SaveBinLoadTest, OnlyTheNewestFewMovedAsideFilesAreKept) {
  TempDataDir dir;
  // The second byte carries the round, so the survivors can be told apart by content. The loads
  // follow each other at once, so the names must stay distinct and keep their order even within
  // one moment.
  for (std::uint8_t round = 1; round <= 5; ++round) {
    dir.PlaceSave({0xEE, round}, "note");
    EXPECT_EQ(SaveBin::Load<Note>("note"), nullptr);
  }
  const auto aside = MovedAside(dir.Folder());
  ASSERT_EQ(aside.size(), static_cast<std::size_t>(SaveBin::kKeptUnreadable)) << "a few are kept, not all";
  // After five rounds the kept files hold rounds 3, 4 and 5, hence 3 + i. The formula fits a limit
  // of three; another kKeptUnreadable needs another start value.
  for (std::size_t i = 0; i < aside.size(); ++i)
    EXPECT_EQ(SaveTest::ReadBytes(dir.Folder() + "/" + aside[i]),
              (std::vector<std::uint8_t>{0xEE, static_cast<std::uint8_t>(3 + i)}))
        << "the newest ones stay, oldest first: " << aside[i];
}

// A big file whose start is a good message: the runtime's reader stops at the message end
// and never looks further, so this is a good save.
TEST(SaveBinLoadTest, HugeFileWithAMessageAtItsStartLoads) {
  TempDataDir dir;
  Note note;
  note.value = 77;
  ASSERT_TRUE(SaveBin::Save(note, "note"));
  const std::string path = dir.SaveFile("note");
  const auto message = SaveTest::ReadBytes(path);
  std::error_code ec;
  // Growing the file fills it with zeros after the message. 2 << 30 is 2147483648, one more than a
  // signed 32-bit size can hold, so the shift is done in uintmax_t.
  fs::resize_file(path, std::uintmax_t{2} << 30, ec);  // 2 GiB, sparse
  ASSERT_FALSE(ec) << ec.message();
  engine::LogCapture log;
  Kestrum::LoadReport report;
  const auto back = SaveBin::Load<Note>("note", &report);
  ASSERT_NE(back, nullptr) << report.reason;
  EXPECT_EQ(back->value, 77);
  EXPECT_EQ(report.status, Kestrum::LoadReport::Status::Loaded);
  EXPECT_EQ(fs::file_size(path), std::uintmax_t{2} << 30) << "the file stays as it is";
  EXPECT_TRUE(log.Lines().empty()) << "nothing to report";
}

TEST(SaveBinLoadTest, HugeFileOfJunkIsMovedAsideAfterReadingItsStart) {
  TempDataDir dir;
  dir.PlaceSave({0x42, 0x42}, "note");
  std::error_code ec;
  // Two junk bytes followed by zeros up to 2 GiB. The start alone decides that this is no message,
  // so the load need not go through the whole file.
  fs::resize_file(dir.SaveFile("note"), std::uintmax_t{2} << 30, ec);
  ASSERT_FALSE(ec) << ec.message();
  Kestrum::LoadReport report;
  EXPECT_EQ(SaveBin::Load<Note>("note", &report), nullptr);
  EXPECT_EQ(report.status, Kestrum::LoadReport::Status::MovedAside) << report.reason;
  EXPECT_EQ(MovedAside(dir.Folder()).size(), 1u) << "moved, not deleted";
}

// A FIFO opened for reading waits for a writer: the game would hang at start.
TEST(SaveBinLoadTest, FifoInPlaceOfTheFileIsLeftAloneWithoutWaiting) {
  TempDataDir dir;
  // mkfifo makes no parent folders, and nothing has been saved yet that would have created this
  // one.
  fs::create_directories(dir.Folder());
  ASSERT_EQ(::mkfifo(dir.SaveFile("note").c_str(), 0600), 0);
  engine::LogCapture log;
  Kestrum::LoadReport report;
  EXPECT_EQ(SaveBin::Load<Note>("note", &report), nullptr);
  // NotRead and not MovedAside: nothing is known about the content, so the load may not touch what
  // is there.
  EXPECT_EQ(report.status, Kestrum::LoadReport::Status::NotRead);
  EXPECT_TRUE(report.KeepsFileInPlace());
  EXPECT_NE(report.reason.find("not a regular file"), std::string::npos) << report.reason;
  EXPECT_EQ(fs::status(dir.SaveFile("note")).type(), fs::file_type::fifo) << "left where it is";
  ASSERT_EQ(log.Lines().size(), 1u) << "said in one line";
  EXPECT_EQ(log.Lines()[0].rfind("Saves| error load note: ", 0), 0u) << log.Lines()[0];
}

// Every descriptor in use (too many open files) is a passing trouble: the file is fine.
TEST(SaveBinLoadTest, TransientReadErrorLeavesTheFileInPlace) {
  TempDataDir dir;
  Note note;
  note.value = 5;
  ASSERT_TRUE(SaveBin::Save(note, "note"));
  const auto before = SaveTest::ReadBytes(dir.SaveFile("note"));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number, which is closed again at once. If 0 to 4 are
  // open, it is 5.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = saved;
  // The limit is one above the highest number allowed, so with 5 just 0 to 4 may exist and the
  // next open fails. Descriptors already open go on working. The hard limit stays as it was, which
  // is what allows the soft one to be raised again.
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // no descriptor left to open
  Kestrum::LoadReport report;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const auto loaded = SaveBin::Load<Note>("note", &report);
  // Restored before the first check, because the checks below open files themselves.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(report.status, Kestrum::LoadReport::Status::NotRead);
  EXPECT_NE(report.reason.find("Too many open files"), std::string::npos) << report.reason;
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile("note")), before) << "the file is untouched";
  EXPECT_TRUE(MovedAside(dir.Folder()).empty());
  const auto again = SaveBin::Load<Note>("note");
  ASSERT_NE(again, nullptr) << "the next start reads it";
  EXPECT_EQ(again->value, 5);
}

TEST(SaveBinLoadTest, StaleTemporaryFilesOfInterruptedSavesGoAtLoad) {
  TempDataDir dir;
  Note note;
  note.value = 9;
  ASSERT_TRUE(SaveBin::Save(note, "note"));
  // The first two have the form of this save's temporary files, its name plus ".tmp." and an
  // ending. The third belongs to another save, and the last lacks the dot after "tmp".
  for (const char* stale : {"note.tmp.aB3xYz", "note.tmp.000000", "other.tmp.q1w2e3", "note.tmpfile"})
    SaveTest::WriteBytes(dir.Folder() + "/" + stale, {1, 2});
  // Matches the name pattern but is a folder, so the clean-up has to look at the type as well.
  fs::create_directories(dir.Folder() + "/note.tmp.folder");
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 9);
  auto names = FolderEntries(dir.Folder());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"note", "note.tmp.folder", "note.tmpfile", "other.tmp.q1w2e3"}))
      << "only the save's own temporary files go, and only files";
}

TEST(SaveBinSaveTest, FolderRemovedDuringTheSessionIsMadeAgain) {
  TempDataDir dir;
  ASSERT_TRUE(SaveBin::Save(Note{}, "note"));
  // The first save found or made the folder, so a remembered result of that check would now be
  // wrong. The next save has to create both the data directory and the save folder.
  fs::remove_all(dir.Root());  // the whole data directory, not only the save folder
  Note note;
  note.value = 3;
  const Kestrum::SaveResult r = SaveBin::Save(note, "note");
  ASSERT_TRUE(r) << r.error;
  const auto back = SaveBin::Load<Note>("note");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 3);
}

TEST(SaveBinFailureTest, SaveFailsCleanlyWhenTheFolderIsAFile) {
  TempDataDir dir;
  SaveTest::WriteBytes(dir.Folder(), {1, 2, 3});  // a file where the folder should be
  engine::LogCapture log;
  const Kestrum::SaveResult r = SaveBin::Save(Note{}, "note");
  EXPECT_FALSE(r) << "no file can be written inside a file";
  // The failure shows up twice: as text in the result for the caller, and in the log from the
  // folder check that ran before it.
  EXPECT_NE(r.error.find("cannot create a file in"), std::string::npos) << r.error;
  EXPECT_TRUE(log.Contains("Saves| error folder")) << "the failed folder check should be logged";
}

TEST(SaveBinFailureTest, SaveFailsCleanlyWhenTheTargetCannotBeReplaced) {
  TempDataDir dir;
  // A file cannot be renamed over a folder, and the entry inside also keeps a plain remove from
  // clearing the way. The save therefore gets as far as its last step and fails there.
  fs::create_directories(dir.SaveFile("note") + "/occupied");  // a non-empty folder named like the file
  const Kestrum::SaveResult r = SaveBin::Save(Note{}, "note");
  EXPECT_FALSE(r) << "a folder cannot be replaced by the file";
  EXPECT_NE(r.error.find("cannot replace"), std::string::npos) << r.error;
  // The one entry left is the folder in the way.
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
  // 1000 numbers take at least 4000 bytes, well over the 512 allowed below, while the old note was
  // saved before the limit applies.
  big.padding = std::vector<std::int32_t>(1000, 1);
  // Limit file sizes so that the write fails after a partial write (EFBIG instead of SIGXFSZ).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. It is ignored before the limit is set, so that the write
  // returns an error that the save can report.
  auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers just the soft limit, since an ordinary process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Kestrum::SaveResult r = SaveBin::Save(big, "note");
  // Put back right after the save, and before the signal handler, so that no later write meets the
  // small limit with the default handler in force.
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

// The inner block ends the first directory's life before the second begins. A folder check
// remembered from the first must not count for the second.
TEST(SaveBinFolderTest, FolderIsCreatedAgainForAnotherDataDirectory) {
  {
    TempDataDir first;
    EXPECT_TRUE(SaveBin::CheckFolder());
    EXPECT_TRUE(fs::is_directory(first.Folder()));
  }
  // Not named again below: its lifetime alone is what points the store at the new directory.
  TempDataDir second;
  EXPECT_TRUE(SaveBin::Save(Note{}, "note")) << "a save into a new data directory should find its folder";
}

}  // namespace
