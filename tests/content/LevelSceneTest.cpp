/*
 * Builds each shipped level into a scene and compares the scene with the data read from the same
 * file. SetUp keeps both sides: level_ is what the file says, and data_ is the SceneData object
 * through which the tests reach stages, runners, water and podium. Most checks look at the scene
 * right after the build, before a match runs, so opponents, podium and stair walls are expected to
 * be hidden. One test asks the baked navmesh for paths, one runs a few frames, and the last loads
 * a broken fixture and expects an empty scene.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/Layers.h"
#include "content/LevelFile.h"
#include "content/LevelGeometry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/EcsStartup.h"
#include "frame/SceneData.h"
#include "hats/HatConfig.h"
#include "match/PedestalView.h"
#include "opponents/CharacterEyeView.h"
#include "opponents/EnemyView.h"
#include "runners/BlockView.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/WaterView.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Transform;

// Called while gtest registers the parameterised tests, before the first SetUp has run, so the
// list must not depend on anything that the fixture prepares.
std::vector<std::string> LevelFiles() { return ContentCatalog::ShippedLevelFiles(); }

// Builds one shipped level into a fresh scene runtime.
class ContentLevelSceneTest : public testing::TestWithParam<std::string> {
 protected:
  // The order matters. The reset clears what an earlier test left behind; then the file is read
  // for reference, because its level name is also the name the scene is registered under; only
  // then does the builder read the file again for the scene.
  void SetUp() override {
    testsupport::ResetProcessState();
    ContentIssues issues;
    level_ = *LevelFile::Load(GetParam(), issues);
    const std::string file = GetParam();
    engine::SceneManager::Get().Register(level_.name, [file](engine::Scene&) {
      // An ASSERT leaves only the function it stands in, here the builder; SetUp goes on and
      // checks the load itself.
      ASSERT_TRUE(BuildLevelFromFile(file, ShippedGameAssets())) << file << " should be built";
    });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(level_.name)) << "the level's scene should load";
    scene_ = engine::SceneManager::Get().ActiveScene();
    GameObject* holder = scene_->FindRoot("SceneData");
    ASSERT_NE(holder, nullptr) << "the scene should hold the SceneData object";
    data_ = holder->GetComponent<SceneData>();
    ASSERT_NE(data_, nullptr);
  }
  void TearDown() override { testsupport::ResetProcessState(); }

  std::vector<GameObject*> Tagged(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : scene_->objects())
      if (o->tag == tag) out.push_back(o.get());
    return out;
  }
  // Needs an i from 0 to childCount - 1, and gives null when the child has no StageView on its
  // root.
  StageView* Stage(int i) const { return data_->stagesParent->GetChild(i)->gameObject()->GetComponent<StageView>(); }
  // The stage a downward ray from `from` lands on, through the ground layers.
  StageView* GroundStageUnder(const glm::vec3& from) const {
    engine::RaycastHit hit;
    // Triggers are ignored, so the ray passes through free blocks and the crown and stops at solid
    // ground. Null means that there is no ground within 100 units.
    if (!engine::Physics::Raycast(from, {0, -1, 0}, &hit, 100, data_->groundLayer, engine::QueryTriggerInteraction::Ignore))
      return nullptr;
    // The collider may sit on a part below the stage's root, so the view is looked for up the
    // parents.
    return hit.collider->gameObject()->GetComponentInParent<StageView>();
  }

  LevelData level_;
  engine::Scene* scene_ = nullptr;
  SceneData* data_ = nullptr;
};

TEST_P(ContentLevelSceneTest, SceneDataPointsAtEveryPartOfTheScene) {
  EXPECT_NE(data_->cameraTransform, nullptr) << "the main camera";
  EXPECT_NE(data_->joystick, nullptr) << "the joystick";
  EXPECT_NE(data_->playerView, nullptr) << "the player's body";
  EXPECT_NE(data_->enemiesParent, nullptr) << "the opponents' parent";
  EXPECT_NE(data_->waterView, nullptr) << "the water";
  EXPECT_NE(data_->coinMoverView, nullptr) << "the flying coins";
  EXPECT_NE(data_->pedestalView, nullptr) << "the podium";
  EXPECT_NE(data_->spawnBlockFx, nullptr) << "the respawn effect";
  EXPECT_NE(data_->hatConfig, nullptr) << "the hat catalogue";
  EXPECT_NE(data_->levelGroupConfig, nullptr) << "the level groups";
  EXPECT_NE(data_->gameOverCamera, nullptr) << "the podium camera";
  EXPECT_NE(data_->blockPrefab, nullptr) << "the block template";
  // Compared in both directions: a hint level without a marker fails, and so does a marker in
  // another level.
  EXPECT_EQ(data_->tutorial2View != nullptr, level_.climbingHint) << "the hint marker exactly in hint levels";
  EXPECT_EQ(data_->groundLayer, 1u << Layers::kGround) << "the ground mask";
  EXPECT_EQ(data_->enemyAiType, level_.settings.enemyAiType) << "the level's opponent behaviour";
  EXPECT_EQ(data_->characterCollisionDelBlockType, level_.settings.characterCollisionDelBlockType);
  auto* startup = data_->gameObject()->GetComponent<EcsStartup>();
  ASSERT_NE(startup, nullptr) << "the level's EcsStartup sits beside the SceneData";
  EXPECT_EQ(startup->sceneData, data_);
  EXPECT_NE(startup->canvasView, nullptr) << "the canvas view is handed to the level world";
  EXPECT_NE(startup->ecsUiEmitter, nullptr) << "the UI emitter is handed to the level world";
  ASSERT_NE(startup->config, nullptr);
  EXPECT_FLOAT_EQ(startup->config->lobby.durationConnectedOtherPlayers, level_.lobbyDuration.value_or(0))
      << "the level's own lobby duration, else the Config's";
}

TEST_P(ContentLevelSceneTest, StagesAreInFileOrderWithWholeBlockHeightsAndTheirParts) {
  // Ends the test on a mismatch, since the loop uses the child's index to read level_.stages.
  ASSERT_EQ(data_->stagesParent->childCount(), static_cast<int>(level_.stages.size())) << "one child per stage";
  for (int i = 0; i < data_->stagesParent->childCount(); ++i) {
    StageView* stage = Stage(i);
    ASSERT_NE(stage, nullptr) << "stage " << i << " has its view on the root";
    // The file's y is rounded to whole blocks, so the scene is compared with StageHeight and not
    // with the raw number: a y of 2.99 has to give a floor at 3.0.
    EXPECT_NEAR(stage->height, LevelGeometry::StageHeight(level_.stages[i]), 1e-5) << "stage " << i << " height";
    EXPECT_NEAR(stage->height, stage->transform()->position().y, 1e-4) << "the stage object stands at its floor";
    if (i > 0) {
      EXPECT_GT(stage->height, Stage(i - 1)->height) << "stages go up, bottom first";
    }
    ASSERT_NE(stage->blocksParent, nullptr);
    EXPECT_EQ(stage->blocksParent->gameObject()->name, "Blocks") << "the blocks parent is the child named Blocks";
    EXPECT_EQ(stage->blockBridges.size(), level_.stages[i].bridges.size()) << "stage " << i << " bridges";
    for (auto* bridge : stage->blockBridges)
      EXPECT_TRUE(bridge->transform()->IsChildOf(stage->transform())) << "bridges lie under their stage";
    if (stage->stageBackWall) {
      EXPECT_TRUE(stage->stageBackWall->transform()->IsChildOf(stage->transform())) << "the back wall lies under its stage";
    }
    EXPECT_EQ(stage->gameObject()->GetComponentsInChildren<StageTransitionPoint>().size(),
              level_.stages[i].transitionPoints.size())
        << "stage " << i << " climbing points";
  }
}

TEST_P(ContentLevelSceneTest, FreeBlocksAreTaggedLayeredTriggersLyingOnTheirStage) {
  int blocks = 0;
  for (int i = 0; i < data_->stagesParent->childCount(); ++i) {
    StageView* stage = Stage(i);
    // Listed blocks, grids and scatters all count. Scatters can be expanded here a second time
    // because the same seed gives the same places.
    EXPECT_EQ(stage->blocksParent->childCount(), static_cast<int>(LevelGeometry::ExpandBlocks(level_, i).size()))
        << "stage " << i << " holds the blocks of its file";
    for (Transform* t : stage->blocksParent->children()) {
      GameObject* b = t->gameObject();
      ++blocks;
      EXPECT_EQ(b->tag, "Box") << "a free block is tagged Box";
      EXPECT_EQ(b->layer(), 8) << "a free block lies on layer 8";
      ASSERT_NE(b->GetComponent<BlockView>(), nullptr);
      auto* collider = b->GetComponent<engine::BoxCollider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_TRUE(collider->isTrigger()) << "runners pick blocks up through triggers";
      ASSERT_NE(b->GetComponent<engine::Rigidbody>(), nullptr);
      EXPECT_TRUE(b->GetComponent<engine::Rigidbody>()->isKinematic()) << "a free block waits where it lies";
      // The ray starts at the block itself, which doesn't stop it because the block is a trigger.
      EXPECT_EQ(GroundStageUnder(t->position()), stage) << "the ground under a block belongs to its stage";
    }
  }
  // Without this a level with no blocks at all would pass, as the checks in the loop would never
  // run.
  EXPECT_GT(blocks, 0);
  EXPECT_TRUE(Tagged("Found").empty()) << "no block is in a stack before the match";
}

TEST_P(ContentLevelSceneTest, RunnersHaveEveryPartTheSystemsUse) {
  const auto hats = ShippedGameAssets().hats.hats.size();
  // The player and the opponents go through the same checks below. An opponent without its view is
  // put in the list as null and caught by the first ASSERT there.
  std::vector<CharacterView*> runners{data_->playerView};
  ASSERT_EQ(data_->enemiesParent->childCount(), static_cast<int>(level_.opponents.size())) << "one child per opponent";
  for (Transform* t : data_->enemiesParent->children()) {
    EXPECT_FALSE(t->gameObject()->activeSelf()) << "opponents wait inactive for the lobby";
    EXPECT_NE(t->gameObject()->GetComponent<EnemyView>(), nullptr) << "an opponent has its EnemyView";
    runners.push_back(t->gameObject()->GetComponent<CharacterView>());
  }
  for (CharacterView* v : runners) {
    ASSERT_NE(v, nullptr) << "every runner has a CharacterView on its root";
    // Two parts differ by kind: opponents need a navigation agent and one sight trigger, and the
    // player must have neither.
    const bool player = v == data_->playerView;
    EXPECT_NE(v->animator, nullptr);
    EXPECT_NE(v->animatorMove, nullptr);
    EXPECT_NE(v->rb, nullptr);
    EXPECT_NE(v->boxParent, nullptr);
    EXPECT_NE(v->nicknameTransform, nullptr);
    EXPECT_NE(v->nicknameLabel, nullptr);
    EXPECT_NE(v->collisionFx, nullptr);
    EXPECT_EQ(v->navAgent != nullptr, !player) << "opponents follow navigation agents";
    ASSERT_NE(v->meshRenderer, nullptr);
    EXPECT_GE(v->meshRenderer->sharedMaterials.size(), 2u) << "slot 1 is the body colour";
    ASSERT_NE(v->hatsParent, nullptr);
    // The count has to equal the catalogue's, because the children stand in id order and a missing
    // model would shift the ones after it.
    ASSERT_EQ(v->hatsParent->childCount(), static_cast<int>(hats)) << "one hat model per hat, in id order";
    for (Transform* hat : v->hatsParent->children()) EXPECT_FALSE(hat->gameObject()->activeSelf()) << "hats start hidden";
    ASSERT_NE(v->pickUpTransform, nullptr);
    GameObject* pickUp = v->pickUpTransform->gameObject();
    EXPECT_EQ(pickUp->tag, "PickUp");
    EXPECT_EQ(pickUp->layer(), Layers::kPickUp);
    ASSERT_NE(pickUp->GetComponent<engine::Collider>(), nullptr);
    EXPECT_TRUE(pickUp->GetComponent<engine::Collider>()->isTrigger()) << "the pick-up collider is a trigger";
    ASSERT_NE(pickUp->GetComponent<CharacterPickUpView>(), nullptr);
    EXPECT_EQ(pickUp->GetComponent<CharacterPickUpView>()->characterView, v) << "the pick-up view names its runner";
    // The opponents are inactive at this point, and their sight trigger has to be found all the
    // same.
    auto eyes = v->gameObject()->GetComponentsInChildren<CharacterEyeView>(true);
    EXPECT_EQ(eyes.size(), player ? 0u : 1u) << "opponents have one sight trigger";
    for (auto* eye : eyes) {
      EXPECT_EQ(eye->characterView, v);
      EXPECT_EQ(eye->gameObject()->layer(), Layers::kSight);
      EXPECT_TRUE(eye->gameObject()->GetComponent<engine::Collider>()->isTrigger());
    }
  }
  EXPECT_EQ(engine::Physics::GetLayerCollisionMask(Layers::kSight), 1u << Layers::kPickUp)
      << "sight triggers meet only pick-up triggers";
}

TEST_P(ContentLevelSceneTest, CrownBridgesAndPodiumAreInPlace) {
  const auto crowns = Tagged("Crown");
  // Ends the test unless there is exactly one, since the next lines read crowns[0].
  ASSERT_EQ(crowns.size(), 1u) << "one crown";
  EXPECT_EQ(crowns[0]->GetComponentInParent<StageView>(), Stage(data_->stagesParent->childCount() - 1))
      << "the crown lies on the top stage";
  EXPECT_TRUE(crowns[0]->GetComponent<engine::Collider>()->isTrigger()) << "the crown is touched through a trigger";
  for (int i = 0; i < data_->stagesParent->childCount(); ++i)
    for (auto* bridge : Stage(i)->blockBridges) {
      ASSERT_NE(bridge->blocksParent, nullptr);
      ASSERT_NE(bridge->playerWall, nullptr);
      EXPECT_FALSE(bridge->playerWall->gameObject()->activeSelf()) << "the bridge wall starts hidden";
      auto* trigger = bridge->gameObject()->GetComponent<engine::BoxCollider>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->isTrigger()) << "a bridge reports runners through its trigger";
      // The top of the stair is the next stage's floor.
      const glm::vec3 top = bridge->transform()->TransformPoint({0, 0, bridge->length - 0.5f});
      // The point lies half a unit before the stair's end, on the last step, and the ray starts 2
      // units above it. At the very end the next stage's floor begins, at the same height, and the
      // answer would no longer be clear.
      EXPECT_EQ(GroundStageUnder(top + glm::vec3(0, 2, 0)), Stage(i)) << "the top step belongs to its stage";
      // With blocks of 0.3, a stair of length 10 from a floor at 0 has to meet a floor at 3.
      // Reading Stage(i + 1) takes for granted that the top stage has no bridge.
      EXPECT_NEAR(Stage(i)->height + bridge->length * 0.3f, Stage(i + 1)->height, 1e-4) << "the stair meets the next floor";
    }
  EXPECT_FALSE(data_->pedestalView->gameObject()->activeSelf()) << "the podium shows only at the end";
  EXPECT_GE(data_->pedestalView->characterPoints.size(), 3u) << "three places on the podium";
}

TEST_P(ContentLevelSceneTest, WaterStartsBelowTheBottomFloorWithTheFilesSchedule) {
  const WaterView* water = data_->waterView;
  EXPECT_NEAR(water->transform()->position().y, level_.water.height, 1e-5) << "the water starts at the file's height";
  EXPECT_LT(water->Height(), Stage(0)->height) << "below the bottom floor";
  EXPECT_FLOAT_EQ(water->rise.delay, level_.water.delay);
  EXPECT_FLOAT_EQ(water->rise.speed, level_.water.speed);
  ASSERT_EQ(water->rise.keys.size(), level_.water.schedule.size());
  for (size_t k = 0; k < water->rise.keys.size(); ++k) {
    // Key times are carried over as the file gives them; the delay is not added.
    EXPECT_FLOAT_EQ(water->rise.keys[k].time, level_.water.schedule[k].time) << "key times count from the race start";
    EXPECT_FLOAT_EQ(water->rise.keys[k].height, level_.water.schedule[k].height);
  }
  EXPECT_EQ(water->stagePositions.size(), level_.stages.size()) << "one mark per stage";
}

// What the opponents walk on: every stage of a bridge level can be reached from the start;
// stages joined only by ledges cannot (opponents climb those at their climbing points).
TEST_P(ContentLevelSceneTest, NavmeshReachesTheStagesTheOpponentsWalkTo) {
  ASSERT_NE(data_->gameObject()->scene(), nullptr);
  auto* surface = scene_->FindRoot("NavMesh")->GetComponent<engine::NavMeshSurface>();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->mesh(), nullptr) << "the navmesh is baked when the level is built";
  const engine::NavMesh& mesh = *surface->mesh();
  const glm::vec3 start = data_->playerView->transform()->position();
  for (int i = 0; i < data_->stagesParent->childCount(); ++i) {
    // True when every stage below i has a bridge, so that an unbroken chain of stairs leads up to
    // it. For stage 0 the loop has nothing to check and the answer is true: the floor of the start
    // has to be walkable too.
    const bool bridgesBelow = [&] {
      for (int s = 0; s < i; ++s)
        if (level_.stages[static_cast<size_t>(s)].bridges.empty()) return false;
      return true;
    }();
    const StageData& stage = level_.stages[static_cast<size_t>(i)];
    // On the top stage the goal is the crown itself; on the others the stage's own position will
    // do.
    const glm::vec2 target = i + 1 == data_->stagesParent->childCount() ? level_.crown
                                                                        : glm::vec2(stage.position.x, stage.position.z);
    const engine::NavPath path = mesh.CalculatePath(start, LevelGeometry::OnStage(stage, target));
    // There are three cases. With stairs all the way the path is complete; with no bridge on the
    // stage just below it must not be; and when the gap lies lower down, nothing is claimed. If
    // stage 1 has a bridge and stage 0 has none, stage 1 must be out of reach and stage 2 is left
    // open.
    if (bridgesBelow) {
      EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << "stage " << i << " should be reachable over the stairs";
    } else if (i > 0 && level_.stages[static_cast<size_t>(i - 1)].bridges.empty()) {
      EXPECT_NE(path.status, engine::NavPathStatus::Complete) << "a ledge is no walkway: stage " << i;
    }
    // Each climbing point's start is reachable from the stage's own blocks.
    for (const TransitionData& t : stage.transitionPoints) {
      const auto blocks = LevelGeometry::ExpandBlocks(level_, i);
      ASSERT_FALSE(blocks.empty());
      // The path starts at the stage's first block, because a stage above a ledge can't be walked
      // to from the player's start.
      const engine::NavPath climb = mesh.CalculatePath(LevelGeometry::OnStage(stage, blocks[0].place.position),
                                                       LevelGeometry::OnStage(stage, t.start));
      EXPECT_EQ(climb.status, engine::NavPathStatus::Complete) << "a climbing point of stage " << i << " is reachable";
    }
  }
}

TEST_P(ContentLevelSceneTest, RunsFramesWithoutErrors) {
  // The capture starts after the build, so messages of the build don't count here.
  engine::LogCapture log;
  for (int i = 0; i < 10; ++i) engine::Loop::RunFrame(1.0f / 60);
  // Searching for "rror" finds both Error and error.
  for (const std::string& line : log.Lines())
    EXPECT_EQ(line.find("rror"), std::string::npos) << "a freshly built level should run quietly: " << line;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ContentLevelSceneTest, testing::ValuesIn(LevelFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return LevelFile::LevelNameOf(info.param);
                         });

TEST(ContentLevelRefusalTest, ABrokenLevelIsRefusedWithTheCheckersMessage) {
  testsupport::ResetProcessState();
  const std::string file = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/broken_one_opponent.json";
  engine::LogCapture log;
  // Starts as true so that the check below also fails when the builder was never called.
  bool built = true;
  // The builder holds references to built and file, so the reset at the end runs while both still
  // exist.
  engine::SceneManager::Get().Register("Broken", [&](engine::Scene&) { built = BuildLevelFromFile(file, ShippedGameAssets()); });
  EXPECT_TRUE(engine::SceneManager::Get().LoadSceneNow("Broken")) << "the scene loads, empty";
  EXPECT_FALSE(built) << "a broken level builds nothing";
  EXPECT_TRUE(log.Contains(file + ": $.opponents: a level needs at least two opponents"))
      << "the log carries the checker's message";
  EXPECT_TRUE(engine::SceneManager::Get().ActiveScene()->objects().empty()) << "no half-built level";
  testsupport::ResetProcessState();
}

}  // namespace
}  // namespace Client
