#include <gtest/gtest.h>

#include "support/LevelTestSupport.h"

#include <memory>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/input/Joystick.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "frame/LevelPipeline.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

// A built level driven by the runner mechanics alone (no match flow): the player's runner
// steered by a scripted joystick. It shows that the scene's triggers, layers, ground and
// bodies are what those systems expect.
class ContentLevelPlayTest : public testing::Test {
 protected:
  void Load(const std::string& name) {
    testsupport::ResetProcessState();
    const std::string file = ContentCatalog::LevelsDir() + "/" + name + ".json";
    engine::SceneManager::Get().Register(name, [file](engine::Scene&) { BuildLevelFromFile(file, ShippedGameAssets()); });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(name));
    testsupport::DisableLevelStartup();  // this test runs the runner systems itself
    data_ = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData")->GetComponent<SceneData>();
    world_ = std::make_unique<engine::ecs::World>();
    systems_ = std::make_unique<engine::ecs::Systems>(*world_);
    fixed_ = std::make_unique<engine::ecs::Systems>(*world_);
    PipelineSubset(RowsOf({PipelineArea::Runners})).AddTo(*systems_);
    AddPipelineRows(*fixed_, LevelFixedUpdateRows());
    systems_->Inject(&stages_).Inject(data_).Inject(const_cast<Config*>(&ShippedGameAssets().config));
    fixed_->Inject(data_);
    systems_->Init();
    fixed_->Init();
  }
  void TearDown() override {
    if (systems_) systems_->Destroy();
    if (fixed_) fixed_->Destroy();
    testsupport::ResetProcessState();
  }
  // Frames of 1/60 s with the pipeline run in each (the physics steps come from the loop).
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      engine::Loop::RunFrame(1.0f / 60);
      systems_->Run();
    }
  }
  const Character* PlayerRunner() {
    auto& filter = world_->Filter<Character, Client::Player>().End();
    for (int e : filter) return &world_->Get<Character>(e);
    return nullptr;
  }

  SceneData* data_ = nullptr;
  StagesService stages_;
  std::unique_ptr<engine::ecs::World> world_;
  std::unique_ptr<engine::ecs::Systems> systems_;
  std::unique_ptr<engine::ecs::Systems> fixed_;
};

TEST_F(ContentLevelPlayTest, ThePlayerRunsIntoBlocksPicksThemUpAndStandsOnTheBottomStage) {
  Load("Level01");
  ASSERT_NE(PlayerRunner(), nullptr) << "the player's entity is made when the pipeline starts";
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(0, 1));  // up the screen: toward +z
  const float startZ = data_->playerView->transform()->position().z;
  Run(2.5f);
  const Character* player = PlayerRunner();
  ASSERT_NE(player, nullptr);
  EXPECT_GT(data_->playerView->transform()->position().z, startZ + 4) << "the run animation carries the body forward";
  EXPECT_GT(player->boxCount, 0) << "running over the free blocks picks them up";
  EXPECT_EQ(data_->playerView->boxParent->childCount(), player->boxCount) << "the stack holds the picked blocks";
  EXPECT_EQ(player->stage.get(), data_->stagesParent->GetChild(0)->gameObject()->GetComponent<StageView>())
      << "the ground check finds the bottom stage";
  EXPECT_NEAR(data_->playerView->transform()->position().y, player->boxCount * 0.3f, 0.02f)
      << "the body stands on its stack";
}

// Level01 lays a column of blocks before every ledge on the player's line, and the crown
// on it: running straight ahead climbs every ledge and takes the crown.
TEST_F(ContentLevelPlayTest, RunningStraightUpTheFirstLevelClimbsEveryLedgeToTheCrown) {
  Load("Level01");
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(0, 1));
  Run(25);  // five floors
  const Character* player = PlayerRunner();
  ASSERT_NE(player, nullptr);
  const int top = data_->stagesParent->childCount() - 1;
  ASSERT_TRUE(player->stage) << "the player stands on a stage";
  EXPECT_EQ(player->stage->transform()->GetSiblingIndex(), top) << "the player reaches the top stage";
  EXPECT_TRUE(player->isWinner) << "and touches the crown";
  EXPECT_EQ(world_->Filter<GameWinCmd>().End().Count(), 1) << "one win is reported";
}

// Level02: the player gathers blocks, walks to the first stair and up it. Each step costs a
// block, laid on the step; with enough blocks the stair leads onto the next stage.
TEST_F(ContentLevelPlayTest, ThePlayerPaysItsWayUpAStairToTheNextStage) {
  Load("Level02");
  const StageView* bottom = data_->stagesParent->GetChild(0)->gameObject()->GetComponent<StageView>();
  ASSERT_FALSE(bottom->blockBridges.empty());
  const View::StageBlockBridge* bridge = bottom->blockBridges[0];
  const glm::vec3 foot = bridge->transform()->position();
  const glm::vec3 beyond = bridge->transform()->TransformPoint({0, 0, bridge->length + 2.0f});
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(0, 1));
  Run(1.5f);  // through the blocks in front of the start
  // Then line up with the stair and walk up it: a steering loop like a thumb on the stick.
  for (int k = 0; k < 120; ++k) {
    const glm::vec3 p = data_->playerView->transform()->position();
    glm::vec3 target = beyond;
    if (p.z < foot.z - 0.3f) target = {foot.x, 0, std::abs(p.x - foot.x) > 0.2f ? std::min(p.z + 0.5f, foot.z - 0.3f) : foot.z};
    const glm::vec2 d(target.x - p.x, target.z - p.z);
    engine::Joystick::Main().SetScriptedDirection(glm::length(d) > 0.01f ? glm::normalize(d) : glm::vec2(0));
    Run(0.1f);
  }
  const Character* player = PlayerRunner();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->stage);
  EXPECT_EQ(player->stage->transform()->GetSiblingIndex(), 1) << "the stair leads onto the second stage";
  EXPECT_EQ(bridge->blocksParent->childCount(), bridge->length) << "every step got the player's block";
  EXPECT_NEAR(player->prevGroundPosition.y, 0.3f * bridge->length, 1e-3) << "the player stands on the next floor";
}

TEST_F(ContentLevelPlayTest, RailsHoldThePlayerOnTheFloor) {
  Load("Level01");
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(1, 0));  // right: toward +x, the side rail
  Run(4);
  const float x = data_->playerView->transform()->position().x;
  EXPECT_LT(x, 7) << "the side rail stops the player before the floor's edge (the floor is about 12 wide)";
}

}  // namespace
}  // namespace Client
