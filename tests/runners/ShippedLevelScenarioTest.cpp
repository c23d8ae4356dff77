// A shipped level played by the runner mechanics alone: a scripted joystick walks the player
// through block rows, up a stair and over a ledge, and the stack, the heights and the stage
// events are checked at each point against the rules.
#include <gtest/gtest.h>

#include "support/LevelTestSupport.h"

#include <cmath>
#include <memory>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Joystick.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/Config.h"
#include "frame/SceneData.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "frame/LevelPipeline.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "support/GameServicesSupport.h"

namespace runnertest {
namespace {

using Client::Character;

// Runs the runner pipeline in the frame loop, where the level's startup runs its own.
class ScenarioHost : public engine::Cloneable<ScenarioHost> {
 public:
  engine::ecs::Systems* update = nullptr;
  engine::ecs::Systems* fixed = nullptr;
  void Update() override {
    if (update) update->Run();
  }
  void FixedUpdate() override {
    if (fixed) fixed->Run();
  }
};

// What the player's runner went through, recorded after every frame.
struct Record {
  int newStageEvents = 0;
  std::vector<int> stagesEntered;  // stage indices, in order
};

class ShippedLevelScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
  }
  void TearDown() override {
    if (systems_) systems_->Destroy();
    if (fixed_) fixed_->Destroy();
    testsupport::ResetProcessState();
  }

  void Load(const std::string& name) {
    const std::string file = Client::ContentCatalog::LevelsDir() + "/" + name + ".json";
    engine::SceneManager::Get().Register(name, [file](engine::Scene&) {
      Client::BuildLevelFromFile(file, Client::ShippedGameAssets());
    });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(name)) << name << " builds";
    testsupport::DisableLevelStartup();  // this test runs the runner systems itself
    data_ = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData")->GetComponent<Client::SceneData>();
    ASSERT_NE(data_, nullptr);
    systems_ = std::make_unique<engine::ecs::Systems>(world_);
    fixed_ = std::make_unique<engine::ecs::Systems>(world_);
    Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Runners})).AddTo(*systems_);
    Client::AddPipelineRows(*fixed_, Client::LevelFixedUpdateRows());
    systems_->Inject(&stages_).Inject(data_).Inject(const_cast<Client::Config*>(&Client::ShippedGameAssets().config));
    fixed_->Inject(data_);
    systems_->Init();
    fixed_->Init();
    auto* host = engine::GameObject::Create("RunnerHost")->AddComponent<ScenarioHost>();
    host->update = systems_.get();
    host->fixed = fixed_.get();
    player_ = data_->playerView->GetEntity();
  }

  Character& Player() { return world_.Get<Character>(player_); }
  glm::vec3 Feet() const { return data_->playerView->transform()->position(); }
  Client::StageView* Stage(int i) const {
    return data_->stagesParent->GetChild(i)->gameObject()->GetComponent<Client::StageView>();
  }

  void Frame() {
    engine::Loop::RunFrame(1.0f / 60);
    if (const auto* event = world_.TryGet<Client::CharacterNewStageEvent>(player_)) {
      ++record_.newStageEvents;
      record_.stagesEntered.push_back(event->newStageView->transform()->GetSiblingIndex());
    }
  }
  // Steers toward (x, z) like a thumb on the stick until the body is within `near`; false
  // when it is not reached within `seconds`.
  bool RunTo(float x, float z, float seconds = 8, float near = 0.2f) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      const glm::vec3 p = Feet();
      const glm::vec2 d(x - p.x, z - p.z);
      if (glm::length(d) < near) {
        engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
        Frame();
        return true;
      }
      engine::Joystick::Main().SetScriptedDirection(glm::normalize(d));
      Frame();
    }
    engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
    return false;
  }
  void Wait(float seconds) {
    engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  // The stack and the body agree: one child per block, the body on top of them.
  void ExpectStackConsistent(const char* where) {
    const Character& c = Player();
    EXPECT_EQ(data_->playerView->boxParent->childCount(), c.boxCount) << where << ": one stacked child per block";
    EXPECT_NEAR(Feet().y, c.prevGroundPosition.y + c.boxCount * 0.3f, 0.02f) << where << ": the body stands on its stack";
  }

  engine::ecs::World world_;
  std::unique_ptr<engine::ecs::Systems> systems_;
  std::unique_ptr<engine::ecs::Systems> fixed_;
  Client::StagesService stages_;
  Client::SceneData* data_ = nullptr;
  engine::ecs::Entity player_ = -1;
  Record record_;
};

// Level05: the bottom stage's stair (7 steps) leads to stage 1 at 2.1; stage 1's far edge is
// a 2.1 ledge up to stage 2 at 4.2.
TEST_F(ShippedLevelScenarioTest, BlocksThenAStairThenALedge) {
  Load("Level05");
  ASSERT_NE(player_, -1);
  Wait(0.1f);
  ASSERT_EQ(record_.stagesEntered, std::vector<int>{0}) << "the first ground check finds the bottom stage";
  EXPECT_TRUE(Stage(0)->stageBackWall == nullptr || Stage(0)->stageBackWall->gameObject()->activeSelf())
      << "and shows its back wall";

  // Three columns of the bottom stage's block grid (x = 1.95, 0.65, -0.65; rows z = 7.6 .. 10.2).
  ASSERT_TRUE(RunTo(1.95f, 11.2f)) << "the player reaches the end of the first column";
  const int firstColumn = Player().boxCount;
  EXPECT_EQ(firstColumn, 3) << "running over a column of three picks up three blocks";
  ExpectStackConsistent("after one column");
  ASSERT_TRUE(RunTo(0.65f, 11.2f));
  ASSERT_TRUE(RunTo(0.65f, 6.5f));
  ASSERT_TRUE(RunTo(-0.65f, 6.5f));
  ASSERT_TRUE(RunTo(-0.65f, 11.2f));
  const int gathered = Player().boxCount;
  EXPECT_EQ(gathered, 9) << "three columns, nine blocks";
  ExpectStackConsistent("after three columns");

  // Up the stair at x = -1.67, foot at z = 15.5, seven steps.
  const Client::View::StageBlockBridge* stair = Stage(0)->blockBridges.at(0);
  ASSERT_EQ(stair->length, 7);
  ASSERT_TRUE(RunTo(-1.67f, 14.5f));
  ASSERT_TRUE(RunTo(-1.67f, 25, 10)) << "the player walks up the stair onto stage 1";
  Wait(0.2f);
  EXPECT_EQ(Player().boxCount, gathered - 7) << "each of the seven steps cost a block";
  EXPECT_EQ(stair->blocksParent->childCount(), 7) << "and holds it";
  ASSERT_TRUE(Player().stage);
  EXPECT_EQ(Player().stage->transform()->GetSiblingIndex(), 1) << "the stair led onto stage 1";
  EXPECT_NEAR(Player().prevGroundPosition.y, 2.1f, 0.01f) << "whose floor is at 2.1";
  ExpectStackConsistent("on stage 1");
  EXPECT_EQ(record_.stagesEntered.back(), 1) << "reaching stage 1 raised its stage event";

  // Stage 1's grid (rows z = 29.4 .. 32.0): two more columns, then over the ledge at z = 45.65.
  ASSERT_TRUE(RunTo(0.65f, 28.5f));
  ASSERT_TRUE(RunTo(0.65f, 33));
  ASSERT_TRUE(RunTo(-0.65f, 33));
  ASSERT_TRUE(RunTo(-0.65f, 28.5f));
  ASSERT_TRUE(RunTo(1.95f, 28.5f));
  ASSERT_TRUE(RunTo(1.95f, 33));
  const int beforeLedge = Player().boxCount;
  ASSERT_GE(beforeLedge, 7) << "tall enough for the 2.1 ledge";
  const float feetBefore = Feet().y;
  engine::LogCapture log;
  ASSERT_TRUE(RunTo(0, 48, 10)) << "the player steps over the ledge onto stage 2";
  Wait(0.2f);
  EXPECT_EQ(Player().boxCount, beforeLedge - 7) << "the ledge 2.1 high cuts seven blocks";
  // The probe meets the ledge at its edge, whose rounding lies a hair below the top.
  const std::string obstacle = "Character| find obstacle c:7, deltaY";
  int obstacles = 0;
  for (const std::string& line : log.Lines()) {
    if (line.rfind(obstacle, 0) != 0) continue;
    ++obstacles;
    EXPECT_NEAR(std::stof(line.substr(obstacle.size())), 2.1f, 0.01f) << "the rise logged is the ledge's height";
  }
  EXPECT_EQ(obstacles, 1) << "the ledge is logged once, with its cut of seven";
  EXPECT_NEAR(Player().prevGroundPosition.y, 4.2f, 0.01f) << "the stack now stands on stage 2's floor";
  EXPECT_NEAR(Feet().y, feetBefore, 0.02f) << "the body kept its height over the ledge";
  EXPECT_EQ(Player().stage->transform()->GetSiblingIndex(), 2) << "on stage 2";
  ExpectStackConsistent("on stage 2");
  EXPECT_EQ(record_.stagesEntered, (std::vector<int>{0, 1, 2})) << "one stage event per stage reached, in order";
  for (int i = 0; i < 3; ++i) {
    if (Stage(i)->stageBackWall) {
      EXPECT_TRUE(Stage(i)->stageBackWall->gameObject()->activeSelf()) << "the back wall of every reached stage shows";
    }
  }
}

// Walks that leave Level05's first stair over its side while climbing it, at angles between
// straight sideways and almost straight up. However a walk crosses the step boundaries
// beside the stair, every block the player had is in its stack, on a step, or tumbling
// loose, and never left hanging in the air where a step was claimed.
struct DiagonalWalk {
  int fromStep;   // the step the walk turns off at
  float side;     // -1: off the left side, 1: off the right
  float degrees;  // angle from straight up the stair toward the side
};

class ShippedStairDiagonalTest : public ShippedLevelScenarioTest, public ::testing::WithParamInterface<DiagonalWalk> {};

TEST_P(ShippedStairDiagonalTest, WalkingOffTheStairsSideLeavesNoBlockHanging) {
  const DiagonalWalk& walk = GetParam();
  Load("Level05");
  Wait(0.1f);
  // Nine blocks of the bottom stage go into the stack the way a pick-up puts them there.
  std::vector<engine::Transform*> blocks;
  engine::Transform* free = Stage(0)->blocksParent;
  for (int k = 0; k < free->childCount() && blocks.size() < 9; ++k) blocks.push_back(free->GetChild(k));
  ASSERT_EQ(blocks.size(), 9u);
  world_.Get<Client::CharacterAddBoxCmd>(player_).transforms.assign(blocks.begin(), blocks.end());
  Wait(0.1f);
  ASSERT_EQ(Player().boxCount, 9);

  // Up the stair at x = -1.67 (1.5 wide, foot at z = 15.5) to the turning step, then off it.
  ASSERT_TRUE(RunTo(-1.67f, 14.5f));
  ASSERT_TRUE(RunTo(-1.67f, 15.5f + walk.fromStep + 0.3f, 6, 0.15f));
  const float radians = glm::radians(walk.degrees);
  const glm::vec2 direction(walk.side * std::sin(radians), std::cos(radians));
  const glm::vec3 at = Feet();
  const float reach = 2.5f / std::max(std::sin(radians), 0.2f);  // well clear of the stair's side
  RunTo(at.x + direction.x * reach, at.z + direction.y * reach, 3);
  Wait(0.5f);

  // A block taken off the stack for a step and never laid on it stays where it was: without
  // a parent, still kinematic, in the air. Blocks knocked off fall loose and may be laid
  // back on the stage; those are fine.
  int hanging = 0;
  for (const engine::Transform* block : blocks) {
    const auto* body = block->gameObject()->GetComponent<engine::Rigidbody>();
    if (!block->parent() && block->gameObject()->activeSelf() && body && body->isKinematic()) ++hanging;
  }
  EXPECT_EQ(hanging, 0) << "blocks left hanging in the air";
  ExpectStackConsistent("off the stair");
}

// Of 78 walks (steps 1 to 3, both sides, 15 to 75 degrees in steps of 5) two left a block
// hanging when a runner could still claim a step after its exit: the ones off step 1 at
// 20 degrees. The table keeps those and walks around them.
INSTANTIATE_TEST_SUITE_P(Walks, ShippedStairDiagonalTest, ::testing::ValuesIn([] {
                           std::vector<DiagonalWalk> walks;
                           for (float side : {-1.0f, 1.0f}) {
                             for (float degrees : {15.0f, 20.0f, 25.0f}) walks.push_back({1, side, degrees});
                             for (float degrees : {20.0f, 45.0f}) walks.push_back({2, side, degrees});
                             walks.push_back({3, side, 30});
                           }
                           return walks;
                         }()),
                         [](const ::testing::TestParamInfo<DiagonalWalk>& info) {
                           const DiagonalWalk& w = info.param;
                           return "step" + std::to_string(w.fromStep) + (w.side < 0 ? "_left_" : "_right_") +
                                  std::to_string(static_cast<int>(w.degrees)) + "deg";
                         });

}  // namespace
}  // namespace runnertest
