// The whole game from its boot scene: what the player sees change is on disk by the end of
// the frame that shows it, so a crash or a kill right after loses none of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/GameScenes.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EcsUiEmitter.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"
#include "kestrum/Service.h"
#include "support/GameServicesSupport.h"
#include "support/SaveTestSupport.h"

namespace Client {
namespace {

class SavedProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    dir_ = std::filesystem::temp_directory_path() / ("ft-saved-progress-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    engine::DataDirectory::SetOverride(dir_.string());
    engine::Random::Seed(11);
    RegisterGameScenes();
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(kBootSceneName));
    Frames(3);  // the boot world loads the first level, whose world starts
    saves_ = Kestrum::Service<GameSaves>::Get(false);
    ASSERT_NE(saves_, nullptr);
    ASSERT_NE(Startup(), nullptr) << "a level is running";
  }
  void TearDown() override {
    testsupport::ResetProcessState();
    std::filesystem::remove_all(dir_);
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(1.0f / 60);
  }
  static EcsStartup* Startup() {
    engine::GameObject* holder = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    return holder ? holder->GetComponent<EcsStartup>() : nullptr;
  }
  // A tap on a widget as the emitter reports it, seen by the next frame.
  static void Click(const std::string& widget) {
    Startup()->ecsUiEmitter->EmitClick(widget, nullptr, glm::vec2(0), 0);
  }
  // The record as it is on disk now.
  std::unique_ptr<GameSaves> OnDisk() const {
    std::string error;
    auto record = Kestrum::DecodeNrbf<GameSaves>(SaveTest::ReadBytes((dir_ / "KestrumSaves" / "gs").string()), error);
    EXPECT_NE(record, nullptr) << error;
    return record;
  }

  std::filesystem::path dir_;
  GameSaves* saves_ = nullptr;
};

// A hat bought for 500 coins was lost when the game closed before the next level load.
TEST_F(SavedProgressTest, CoinsAHatBoughtTheWornHatAndTheVibrationSwitchReachTheDiskInTheirFrame) {
  saves_->moneyService->Add(1000);  // as the results screen's coins credit it
  Frames(1);
  ASSERT_EQ(OnDisk()->moneyService->amount(), 1000) << "coins credited are on disk";

  Click("start.skins");
  Frames(30);  // past the shop's click guard
  Click("hatPopup.buyCoin");
  Frames(1);
  ASSERT_EQ(saves_->skinService->openHats.Count(), 2) << "the test bought a hat";
  auto disk = OnDisk();
  EXPECT_EQ(disk->moneyService->amount(), 500) << "the price is paid on disk too";
  EXPECT_EQ(disk->skinService->openHats.Count(), 2) << "and the hat is owned on disk";
  Frames(1);
  const int bought = saves_->skinService->openHats[1];
  ASSERT_EQ(saves_->skinService->currentHatId, bought) << "the bought hat is put on";
  EXPECT_EQ(OnDisk()->skinService->currentHatId, bought) << "the worn hat is on disk";

  Click("hatPopup.close");
  Frames(30);
  Click("settings");
  Frames(30);
  const bool vibration = saves_->gameStats->isVibroActive;
  Click("settings.vibro");
  Frames(1);
  ASSERT_NE(saves_->gameStats->isVibroActive, vibration) << "the test flipped the switch";
  EXPECT_EQ(OnDisk()->gameStats->isVibroActive, !vibration) << "the switch is on disk";

  const long written = Kestrum::SaveBin::FilesWritten();
  Frames(30);
  EXPECT_EQ(Kestrum::SaveBin::FilesWritten(), written) << "frames without a change write nothing";
}

}  // namespace
}  // namespace Client
