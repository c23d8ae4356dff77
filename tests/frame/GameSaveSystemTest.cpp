#include "frame/GameSaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "frame/GameSaveCmd.h"
#include "frame/GameSaves.h"
#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Client::GameSaveCmd;
using Client::GameSaves;
using engine::ecs::Entity;

struct Marker {
  int value = 0;
};

class GameSaveSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hats_.hats.resize(5);
    saves_ = GameSaves::Load(hats_);
    systems_.Add<Client::Systems::GameSaveSystem>();
  }
  void Start(GameSaves* injected) {
    systems_.Inject(injected);
    systems_.Init();
  }
  Entity Command() {
    const Entity e = world_.NewEntity();
    world_.Add<GameSaveCmd>(e);
    return e;
  }

  SaveTest::TempDataDir dir_;
  Client::HatConfig hats_;
  std::unique_ptr<GameSaves> saves_;
  engine::ecs::World world_;
  engine::ecs::Systems systems_{world_};
};

TEST_F(GameSaveSystemTest, EveryCommandSavesOnceAndIsRemoved) {
  Start(saves_.get());
  const Entity a = Command();
  const Entity b = Command();
  saves_->levelState->currentLevel = 12;
  engine::LogCapture log;
  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 2) << "two commands in one run save twice";
  EXPECT_FALSE(world_.IsAlive(a)) << "a command entity with nothing else is recycled";
  EXPECT_FALSE(world_.IsAlive(b));
  std::vector<std::uint8_t> expected;
  std::string error;
  ASSERT_TRUE(Kestrum::EncodeNrbf(*saves_, expected, error)) << error;
  EXPECT_EQ(SaveTest::ReadBytes(dir_.SaveFile()), expected) << "the file holds the record as it is in memory";

  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 2) << "no command, no save";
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
  fs::remove_all(dir_.Folder());
  SaveTest::WriteBytes(dir_.Folder(), {1});  // a file where the save folder belongs
  const Entity e = Command();
  engine::LogCapture log;
  systems_.Run();
  systems_.Run();
  EXPECT_EQ(log.Count("Saves| execute"), 0) << "nothing was saved";
  int errors = 0;
  for (const auto& line : log.Lines()) errors += line.rfind("Saves| error save gs: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 1) << "the same failure is reported once, not every frame";
  EXPECT_TRUE(world_.Has<GameSaveCmd>(e)) << "a failed save keeps its command";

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
