/*
 * Drives the save system through whole runs of an ECS world and checks when it writes the save
 * file. A write can be asked for by a command entity or follow from a change in the record, and
 * both kinds falling in one run share a single write. Each test calls Start, changes the record or
 * adds commands, runs the systems, then looks at the file, the log or the count of files written.
 * The durable switch and that count are process-wide, so the fixture restores the first and tests
 * compare differences of the second.
 */
#include "frame/GameSaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "frame/GameSaveCmd.h"
#include "frame/GameSaves.h"
#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Client::GameSaveCmd;
using Client::GameSaves;
using engine::ecs::Entity;

// A second component for a command entity, to show that the entity survives when the command is
// taken off it.
struct Marker {
  int value = 0;
};

class GameSaveSystemTest : public ::testing::Test {
 protected:
  // The system is added but not initialised, so each test can choose in Start which record is
  // injected. Five hats make the ids 2 and 3 used below valid.
  void SetUp() override {
    hats_.hats.resize(5);
    saves_ = GameSaves::Load(hats_);
    systems_.Add<Client::Systems::GameSaveSystem>();
  }
  // Injection comes before Init, so the system has its record when it initialises. Null stands for
  // a missing record.
  void Start(GameSaves* injected) {
    systems_.Inject(injected);
    systems_.Init();
  }
  // The switch outlives the test object. Restoring it here covers a test that stops early at a
  // failed assertion, which would skip a reset at the end of its body.
  void TearDown() override { Kestrum::SaveBin::SetDurable(true); }
  // Gives the bytes the file should hold for the record as it is now, so call it after the last
  // change and compare it with OnDisk.
  std::vector<std::uint8_t> Encoded() const {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Kestrum::EncodeNrbf(*saves_, bytes, error)) << error;
    return bytes;
  }
  std::vector<std::uint8_t> OnDisk() const { return SaveTest::ReadBytes(dir_.SaveFile()); }
  Entity Command() {
    const Entity e = world_.NewEntity();
    world_.Add<GameSaveCmd>(e);
    return e;
  }

  // Members are destroyed in reverse order: the systems go first, then the world they refer to,
  // then the record, and the data folder last. Moving one up or down can leave a reference to
  // something already gone.
  SaveTest::TempDataDir dir_;
  Client::HatConfig hats_;
  std::unique_ptr<GameSaves> saves_;
  engine::ecs::World world_;
  engine::ecs::Systems systems_{world_};
};

TEST_F(GameSaveSystemTest, CommandsOfOneRunMakeOneSaveAndAreRemoved) {
  Start(saves_.get());
  const Entity a = Command();
  const Entity b = Command();
  // Changed after the load, so a file that matches must have been encoded from memory during the
  // run.
  saves_->levelState->currentLevel = 12;
  engine::LogCapture log;
  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 1) << "two commands in one run make one write";
  EXPECT_FALSE(world_.IsAlive(a)) << "a command entity with nothing else is recycled";
  EXPECT_FALSE(world_.IsAlive(b));
  std::vector<std::uint8_t> expected;
  std::string error;
  ASSERT_TRUE(Kestrum::EncodeNrbf(*saves_, expected, error)) << error;
  EXPECT_EQ(SaveTest::ReadBytes(dir_.SaveFile()), expected) << "the file holds the record as it is in memory";

  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 1) << "no command, no save";
}

// Progress used to reach the disk only with the next level load: a hat bought, coins
// credited or the vibration switched were lost when the game closed.
TEST_F(GameSaveSystemTest, EveryStoredChangeIsWrittenInTheRunThatSeesIt) {
  Start(saves_.get());
  systems_.Run();  // a first start writes the new player's file
  ASSERT_TRUE(fs::exists(dir_.SaveFile()));
  struct Change {
    const char* what;
    std::function<void(GameSaves&)> apply;
  };
  // The cases build on one another in one record, so their order counts: the 50 coins spent come
  // out of the 100 credited before, and hat 3 is opened before it is worn. Each entry must really
  // alter a stored value, or no write follows.
  const Change changes[] = {
      {"coins credited", [](GameSaves& s) { s.moneyService->Add(100); }},
      {"coins spent", [](GameSaves& s) { s.moneyService->Take(50); }},
      {"a hat unlocked", [](GameSaves& s) { s.skinService->SetHatOpen(3); }},
      {"the worn hat", [](GameSaves& s) { s.skinService->currentHatId = 3; }},
      {"the vibration switch", [](GameSaves& s) { s.gameStats->isVibroActive = false; }},
      {"a level finished", [](GameSaves& s) { s.levelState->currentLevel += 1; }},
  };
  for (const Change& c : changes) {
    // With the file removed, its presence later proves a new write. The first run checks that the
    // missing file alone does not cause one; the second must see the change just applied.
    fs::remove(dir_.SaveFile());
    systems_.Run();
    EXPECT_FALSE(fs::exists(dir_.SaveFile())) << c.what << ": without a change nothing is written";
    c.apply(*saves_);
    systems_.Run();
    std::vector<std::uint8_t> expected;
    std::string error;
    ASSERT_TRUE(Kestrum::EncodeNrbf(*saves_, expected, error)) << error;
    EXPECT_EQ(SaveTest::ReadBytes(dir_.SaveFile()), expected) << c.what << " is on disk after the run";
  }
}

// A scratch run (headless, autoplay) removes its data folder at its end: the coins of a
// reward landing one by one would each make a file for nothing. Its unasked changes go with
// the next request, or with the level world's end.
TEST_F(GameSaveSystemTest, InAScratchRunUnaskedChangesWaitForARequestOrTheWorldsEnd) {
  Start(saves_.get());
  // This request gets the initial save out of the way while writes are still durable, so the count
  // taken below starts with nothing waiting.
  Command();
  systems_.Run();
  Kestrum::SaveBin::SetDurable(false);
  const long before = Kestrum::SaveBin::FilesWritten();
  // Nine runs with 10 coins each leave 90 coins unsaved. Saving on each change would raise the
  // count by 9 here instead of 0.
  for (int coin = 0; coin < 9; ++coin) {
    saves_->moneyService->Add(10);
    systems_.Run();
  }
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 0) << "the coins wait";
  Command();
  systems_.Run();
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 1) << "the request writes them all at once";
  EXPECT_EQ(OnDisk(), Encoded());
  saves_->skinService->SetHatOpen(2);
  systems_.Run();
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 1);
  // The hat opened above has no request behind it, so ending the systems is its last chance to
  // reach the disk.
  systems_.Destroy();
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 2) << "the level world's end writes what waits";
  EXPECT_EQ(OnDisk(), Encoded());
  Kestrum::SaveBin::SetDurable(true);
}

TEST_F(GameSaveSystemTest, ChangesAndRequestsOfOneRunMakeOneWrite) {
  Start(saves_.get());
  systems_.Run();
  Command();
  Command();
  saves_->moneyService->Add(100);
  saves_->skinService->SetHatOpen(2);
  saves_->gameStats->isVibroActive = false;
  const long before = Kestrum::SaveBin::FilesWritten();
  engine::LogCapture log;
  systems_.Run();
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 1) << "three changes and two requests, one write";
  EXPECT_EQ(log.Count("Saves| execute"), 1);
  systems_.Run();
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten() - before, 1) << "and none without a change";
}

TEST_F(GameSaveSystemTest, AChangeOfTheLabelFlagAloneWritesNothing) {
  Start(saves_.get());
  systems_.Run();
  fs::remove(dir_.SaveFile());
  // Flipped and not set to a fixed value, so the flag differs from before whatever the load left
  // in it.
  saves_->moneyService->isDirty = !saves_->moneyService->isDirty;
  systems_.Run();
  EXPECT_FALSE(fs::exists(dir_.SaveFile())) << "isDirty follows the coin labels; it is no progress";
}

TEST_F(GameSaveSystemTest, EntityWithOtherComponentsLivesOn) {
  Start(saves_.get());
  const Entity e = Command();
  world_.Add<Marker>(e).value = 3;
  systems_.Run();
  EXPECT_TRUE(world_.IsAlive(e)) << "only the command is removed";
  EXPECT_FALSE(world_.Has<GameSaveCmd>(e)) << "the command is gone after the save";
  EXPECT_EQ(world_.Get<Marker>(e).value, 3);
}

TEST_F(GameSaveSystemTest, FailedWriteIsLoggedOnceAndRetriedUntilItWorks) {
  Start(saves_.get());
  // Swapping the folder for a plain file of the same name makes each write fail, even for a
  // superuser whom permissions would not stop.
  fs::remove_all(dir_.Folder());
  SaveTest::WriteBytes(dir_.Folder(), {1});  // a file where the save folder belongs
  const Entity e = Command();
  engine::LogCapture log;
  systems_.Run();
  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 0) << "nothing was saved";
  int errors = 0;
  // rfind with position 0 matches at the start of the line or not at all, so a line that has the
  // text further in is not counted.
  for (const auto& line : log.Lines()) errors += line.rfind("Saves| error save gs: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 1) << "the same failure is reported once, not every frame";
  EXPECT_TRUE(world_.Has<GameSaveCmd>(e)) << "a failed save keeps its command";

  // The path is a plain file by now, so it has to be removed before a folder of that name can be
  // created.
  fs::remove(dir_.Folder());
  fs::create_directories(dir_.Folder());
  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 1) << "the kept command saves once the disk works again";
  EXPECT_FALSE(world_.IsAlive(e)) << "and is removed then";
  EXPECT_TRUE(fs::exists(dir_.SaveFile())) << "the save file is written";
}

TEST_F(GameSaveSystemTest, MissingSaveRecordKeepsTheCommandsWithAnError) {
  Start(nullptr);
  const Entity e = Command();
  engine::LogCapture log;
  systems_.Run();
  EXPECT_TRUE(log.Contains("Saves| error save gs: no save record")) << "a missing record should be reported";
  EXPECT_TRUE(world_.Has<GameSaveCmd>(e)) << "the command waits";
}

}  // namespace
