// Opponents on shipped levels, in the level's own world: spawned and started as the lobby and
// the race start do it, they collect blocks and climb, over stairs or over ledges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/EcsStartup.h"
#include "frame/SceneData.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

class OpponentShippedLevelTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    engine::Random::Seed(11);
  }
  void TearDown() override {
    testsupport::ResetProcessState();
  }

  // Loads the level, lets its world start, brings every opponent in and starts the race.
  void LoadAndStart(const std::string& name) {
    const std::string file = ContentCatalog::LevelsDir() + "/" + name + ".json";
    engine::SceneManager::Get().Register(name, [file](engine::Scene&) { BuildLevelFromFile(file, ShippedGameAssets()); });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(name)) << name << " builds";
    engine::GameObject* bindings = engine::SceneManager::Get().ActiveScene()->FindRoot("SceneData");
    ASSERT_NE(bindings, nullptr) << name << " was refused by the level checker (see the log)";
    data_ = bindings->GetComponent<SceneData>();
    ASSERT_NE(data_, nullptr);
    Frame();
    for (const auto& o : engine::SceneManager::Get().ActiveScene()->objects())
      if (auto* startup = o->GetComponent<EcsStartup>()) world_ = startup->world();
    ASSERT_NE(world_, nullptr) << "the level's world is built in the first frame";
    for (int id = 0; id < data_->enemiesParent->childCount(); ++id)
      world_->Get<EnemyInitCmd>(world_->NewEntity()).id = id;
    Frame();
    world_->Get<EnemyAllActivateAiCmd>(world_->NewEntity());
    Frame();
  }
  static void Frame() { engine::Loop::RunFrame(1.0f / 60); }

  int Opponents() const { return data_->enemiesParent->childCount(); }
  const Character* OpponentRunner(int id) const {
    const CharacterView* view = data_->enemiesParent->GetChild(id)->gameObject()->GetComponent<CharacterView>();
    const int e = view->GetEntity();
    return e < 0 ? nullptr : world_->TryGet<Character>(e);
  }
  // The stage index an opponent stands on (-1 before its first ground check).
  int StageOf(int id) const {
    const Character* c = OpponentRunner(id);
    return c && c->stage ? c->stage->transform()->GetSiblingIndex() : -1;
  }

  // Runs until every opponent has stood on stage `stage` (or higher); the seconds it took
  // each, or -1 for one that did not get there in `seconds`. `collected` is set to the most
  // blocks each carried on the way.
  std::vector<float> RunUntilAllReach(int stage, float seconds, std::vector<int>& collected) {
    std::vector<float> reached(static_cast<size_t>(Opponents()), -1);
    collected.assign(static_cast<size_t>(Opponents()), 0);
    for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
      Frame();
      bool all = true;
      for (int id = 0; id < Opponents(); ++id) {
        if (const Character* c = OpponentRunner(id)) collected[id] = std::max(collected[id], c->boxCount);
        if (reached[id] < 0 && StageOf(id) >= stage) reached[id] = frame / 60.0f;
        all = all && reached[id] >= 0;
      }
      if (all) break;
    }
    return reached;
  }

  SceneData* data_ = nullptr;
  engine::ecs::World* world_ = nullptr;
};

// Level02: opponents of the bridge type; seven-step stairs lead from each stage to the next.
TEST_F(OpponentShippedLevelTest, BridgeClimbersCollectBlocksAndWalkUpTheStairs) {
  ASSERT_NO_FATAL_FAILURE(LoadAndStart("Level02"));
  ASSERT_GT(Opponents(), 0);
  for (int id = 0; id < Opponents(); ++id)
    ASSERT_TRUE(world_->Has<Enemy_AiBridge>(
        data_->enemiesParent->GetChild(id)->gameObject()->GetComponent<CharacterView>()->GetEntity()))
        << "a bridge level gives its opponents the bridge behaviour";
  std::vector<int> collected;
  const std::vector<float> reached = RunUntilAllReach(1, 60, collected);
  for (int id = 0; id < Opponents(); ++id) {
    EXPECT_GE(reached[id], 0) << "opponent " << id << " climbs to the second stage within 60 s";
    EXPECT_GE(collected[id], 5) << "opponent " << id << " collected at least five blocks for its stair";
  }
  int laid = 0;
  for (const View::StageBlockBridge* bridge :
       data_->stagesParent->GetChild(0)->gameObject()->GetComponent<StageView>()->blockBridges)
    laid += bridge->blocksParent->childCount();
  EXPECT_GE(laid, 7) << "the stair's steps hold the blocks paid for them";
}

// Every opponent of a level reaches its top stage: a bridge climber stops there, a default
// opponent keeps collecting. The limits are about twice what the seeded runs take.
struct TopCase {
  const char* level;
  float seconds;
};

class OpponentToTheTopTest : public OpponentShippedLevelTest, public testing::WithParamInterface<TopCase> {};

TEST_P(OpponentToTheTopTest, EveryOpponentReachesTheTopStage) {
  const TopCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LoadAndStart(c.level));
  const int top = data_->stagesParent->childCount() - 1;
  std::vector<int> collected;
  const std::vector<float> reached = RunUntilAllReach(top, c.seconds, collected);
  for (int id = 0; id < Opponents(); ++id) {
    EXPECT_GE(reached[id], 0) << c.level << ": opponent " << id << " reaches stage " << top << " within " << c.seconds
                              << " s";
    EXPECT_GT(collected[id], 0) << c.level << ": opponent " << id << " carried blocks on the way";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, OpponentToTheTopTest,
                         testing::Values(TopCase{"Level01", 30}, TopCase{"Level02", 60}, TopCase{"Level07", 180},
                                         TopCase{"Level13", 90}, TopCase{"Level15", 120}),
                         [](const testing::TestParamInfo<TopCase>& info) { return std::string(info.param.level); });

}  // namespace
}  // namespace Client
