/*
 * Checks how ApplyStageAuthoringRules fills in a stage's references from its object hierarchy and
 * derives its height from its position. Each test registers a scene whose builder creates a small
 * hierarchy and applies the rules as its last step. Loading the scene runs the builder, and the
 * pointers it stored in the test's locals are then compared with the stage's fields.
 */
#include <gtest/gtest.h>

#include "content/StageAuthoring.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

using engine::GameObject;

// Both tests register a scene under the same name in the process-wide SceneManager, so state is
// reset before and after each one.
class ContentStageAuthoringTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::ResetProcessState(); }
  void TearDown() override { testsupport::ResetProcessState(); }
};

TEST_F(ContentStageAuthoringTest, FindsPartsByNameAndTypeAndRoundsTheHeight) {
  StageView* stage = nullptr;
  View::StageBlockBridge* first = nullptr;
  View::StageBlockBridge* nested = nullptr;
  StageBackWall* wall = nullptr;
  engine::Transform* blocks = nullptr;
  engine::SceneManager::Get().Register("Authoring", [&](engine::Scene&) {
    GameObject* root = GameObject::Create("Stage");
    // The height is rounded to whole blocks of 0.3: 2.96 / 0.3 is about 9.87, which becomes 10
    // blocks, or 3.0.
    root->transform()->SetPosition({0, 2.96f, 0});
    stage = root->AddComponent<StageView>();
    // Comes before Blocks so that simply taking the first child would give the wrong parent.
    GameObject::Create("Decor", root->transform());
    blocks = GameObject::Create("Blocks", root->transform())->transform();
    first = GameObject::Create("BridgeA", root->transform())->AddComponent<View::StageBlockBridge>();
    GameObject* group = GameObject::Create("Group", root->transform());
    // Sits one level deeper than BridgeA, so a search of direct children alone would miss it.
    nested = GameObject::Create("BridgeB", group->transform())->AddComponent<View::StageBlockBridge>();
    GameObject* hidden = GameObject::Create("Wall", group->transform());
    wall = hidden->AddComponent<StageBackWall>();
    // Hidden before the rules run, so the search has to include inactive objects.
    hidden->SetActive(false);
    ApplyStageAuthoringRules(*stage);
  });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Authoring"));
  EXPECT_EQ(stage->blocksParent, blocks) << "the blocks parent is the child named Blocks";
  EXPECT_EQ(stage->stageBackWall, wall) << "the back wall is found among the descendants, hidden or not";
  ASSERT_EQ(stage->blockBridges.size(), 2u) << "every bridge among the descendants";
  EXPECT_EQ(stage->blockBridges[0], first) << "in hierarchy order";
  EXPECT_EQ(stage->blockBridges[1], nested);
  EXPECT_NEAR(stage->height, 3.0f, 1e-5) << "a stage at y 2.96 counts 10 blocks high";
}

TEST_F(ContentStageAuthoringTest, KeepsABlocksParentAndBackWallThatAreSet) {
  StageView* stage = nullptr;
  engine::Transform* own = nullptr;
  engine::SceneManager::Get().Register("Authoring", [&](engine::Scene&) {
    GameObject* root = GameObject::Create("Stage");
    stage = root->AddComponent<StageView>();
    own = GameObject::Create("MyBlocks", root->transform())->transform();
    // A rival with the name the rules look for; without it the test could not tell keeping the set
    // parent from finding nothing.
    GameObject::Create("Blocks", root->transform());
    stage->blocksParent = own;
    ApplyStageAuthoringRules(*stage);
  });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Authoring"));
  EXPECT_EQ(stage->blocksParent, own) << "a blocks parent set by hand is kept";
  EXPECT_EQ(stage->stageBackWall, nullptr) << "no back wall anywhere leaves it unset";
  EXPECT_TRUE(stage->blockBridges.empty());
}

}  // namespace
}  // namespace Client
