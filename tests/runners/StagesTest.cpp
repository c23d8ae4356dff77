/*
 * Builds small levels by hand and checks what stages answer about them: which objects Start()
 * registers, which stage lies above or below, and which transition point or block is picked for a
 * position. Stages, bridges and blocks come from the RunnerLevel helpers, and transition points
 * from AddPoint(). The registration test must place everything before Start(), because the lists
 * it reads are filled there. The other tests never call Start() and work on the views directly,
 * setting the lists or fields they need themselves.
 */
#include "RunnerTestSupport.h"

namespace runnertest {
namespace {

class StagesTest : public RunnerLevel {
 protected:
  // The point becomes a child of `under` when one is given, otherwise of the stage itself, so a
  // test can nest points or put them below an inactive object. The start is a separate child
  // object, and it is this transform the nearest-point search is tested against.
  Client::StageTransitionPoint* AddPoint(Client::StageView* stage, glm::vec3 start, engine::Transform* under = nullptr) {
    GameObject* point = GameObject::Create("Point", under ? under : stage->transform());
    auto* view = point->AddComponent<Client::StageTransitionPoint>();
    view->startPoint = GameObject::Create("Start", point->transform())->transform();
    view->startPoint->SetPosition(start);
    return view;
  }
};

TEST_F(StagesTest, StartingTheLevelRegistersStagesPointsWallsAndBridges) {
  Client::StageView* s0 = AddStage(0);
  Client::StageView* s1 = AddStage(3, {0, 20});
  Client::StageView* s2 = AddStage(6, {0, 40});
  GameObject* group = GameObject::Create("Group", s0->transform());
  Client::StageTransitionPoint* p0 = AddPoint(s0, {1, 0, 1});
  Client::StageTransitionPoint* p1 = AddPoint(s0, {2, 0, 2}, group->transform());
  // The point below this object is active itself, but its parent is switched off before Start().
  // It must stay out of the list, so activity has to be judged through the whole hierarchy.
  GameObject* hidden = GameObject::Create("Hidden", s0->transform());
  AddPoint(s0, {3, 0, 3}, hidden->transform());
  hidden->SetActive(false);
  Client::View::StageBlockBridge* b0 = AddBridge(s0, {0, 0, 4}, 10);
  Client::View::StageBlockBridge* b1 = AddBridge(s1, {0, 3, 24}, 10);
  // Switched on beforehand so that the check for hidden walls shows Start() hiding this one,
  // whatever state AddStage() left it in.
  s0->stageBackWall->gameObject()->SetActive(true);
  AddPlayer({0, 0, 0});
  Start();

  // An assertion rather than an expectation, because the index-based checks further down mean
  // nothing with another order.
  ASSERT_EQ(stagesService.list, (std::vector<Client::StageView*>{s0, s1, s2})) << "the stages in child order";
  // "Group" was made before p0's object, so p1 inside it comes first depth first.
  EXPECT_EQ(s0->transitionPoints, (std::vector<Client::StageTransitionPoint*>{p1, p0}))
      << "the points on active objects of the stage, in hierarchy order";
  EXPECT_TRUE(s1->transitionPoints.empty()) << "a stage without points has none";
  for (Client::StageView* s : stagesService.list)
    EXPECT_FALSE(s->stageBackWall->gameObject()->activeSelf()) << "every back wall starts hidden";
  for (Client::View::StageBlockBridge* b : {b0, b1}) {
    const Entity e = b->GetEntity();
    ASSERT_NE(e, -1) << "each bridge gets an entity";
    EXPECT_EQ(world.Get<Client::StageBlockBridge>(e).view.get(), b) << "whose component points back at the bridge";
    EXPECT_TRUE(world.Get<Client::StageBlockBridge>(e).blockOwner.empty()) << "with no step claimed";
  }
  EXPECT_EQ(stagesService.GetStagesCount(), 3) << "count";
  EXPECT_TRUE(stagesService.IsStageLast(2)) << "the last index is the last stage";
  EXPECT_FALSE(stagesService.IsStageLast(1)) << "the middle one is not";
  EXPECT_EQ(stagesService.GetStageNext(0), s1) << "the stage above";
  EXPECT_EQ(stagesService.GetStageNext(2), nullptr) << "none above the top";
  EXPECT_TRUE(s2->IsLast()) << "the top stage is the last child";
  EXPECT_FALSE(s1->IsLast()) << "the middle stage is not";
  EXPECT_TRUE(Client::StageView::IsPrevStage(s2, s0)) << "the bottom stage lies below the top one";
  EXPECT_FALSE(Client::StageView::IsPrevStage(s0, s2)) << "and not the other way round";
  // s1 was made with floor height 3, so this is the exact limit: 3 is enough and 2.99 is not.
  EXPECT_TRUE(s1->IsCanClimb(3)) << "feet at the floor's height can step onto it";
  EXPECT_FALSE(s1->IsCanClimb(2.99f)) << "lower feet cannot";
}

TEST_F(StagesTest, TheNearestTransitionPointWinsAndTheFirstOfEquals) {
  Client::StageView* s0 = AddStage(0);
  Client::StageTransitionPoint* a = AddPoint(s0, {-2, 0, 0});
  Client::StageTransitionPoint* b = AddPoint(s0, {2, 0, 0});
  Client::StageTransitionPoint* c = AddPoint(s0, {0, 0, 5});
  // Start() is not called here, so the list is filled by hand, which also fixes the order that
  // decides ties.
  s0->transitionPoints = {a, b, c};
  EXPECT_EQ(s0->GetMeleeTransitionPoint({0, 0, 0}), a) << "two at equal distance: the first";
  // From x 1.5 the starts of a, b and c are 3.5, 0.5 and about 5.2 away.
  EXPECT_EQ(s0->GetMeleeTransitionPoint({1.5f, 0, 0}), b) << "the nearest start";
  EXPECT_EQ(s0->GetMeleeTransitionPoint({0, 0, 4}), c) << "the nearest start";
  s0->transitionPoints.clear();
  EXPECT_EQ(s0->GetMeleeTransitionPoint({0, 0, 0}), nullptr) << "none without points";
}

TEST_F(StagesTest, BlocksForOpponentsAreTheNearestOrADrawnOne) {
  Client::StageView* s0 = AddStage(0);
  EXPECT_EQ(Client::StagesService::GetBlockTransform(s0, {0, 0, 0}, Client::EnemyFindBlockType::Melee), nullptr)
      << "a stage without blocks gives none";
  GameObject* left = AddBlock(s0, {-1, 0, 0});
  GameObject* right = AddBlock(s0, {1, 0, 0});
  GameObject* far = AddBlock(s0, {0, 0, 4});
  // left and right are both 1 away and far is 4 away, so only child order separates the first two.
  EXPECT_EQ(Client::StagesService::GetBlockTransform(s0, {0, 0, 0}, Client::EnemyFindBlockType::Melee), left->transform())
      << "equal distances: the earliest child";
  EXPECT_EQ(Client::StagesService::GetBlockTransform(s0, {0, 0, 3}, Client::EnemyFindBlockType::Melee), far->transform())
      << "the nearest child";
  // Scripts the next integer draw as 1, which is the index of right in child order, so the random
  // choice can be foretold.
  engine::Random::ScriptInts({1});
  EXPECT_EQ(Client::StagesService::GetBlockTransform(s0, {0, 0, 0}, Client::EnemyFindBlockType::Random), right->transform())
      << "the drawn child";
  EXPECT_EQ(Client::StagesService::GetBlockTransform(s0, {0, 0, 0}, static_cast<Client::EnemyFindBlockType>(7)), nullptr)
      << "an unknown kind gives none";
}

TEST_F(StagesTest, BridgeAndStageShowHideOperations) {
  Client::StageView* s0 = AddStage(0);
  Client::View::StageBlockBridge* bridge = AddBridge(s0, {0, 0, 2}, 3);
  // SetBlockActive() addresses blocks by child index, so this object has to be the first child of
  // blocksParent to answer to index 0.
  GameObject* step0 = GameObject::Create("B0", bridge->blocksParent);
  bridge->SetBlockActive(0, false);
  EXPECT_FALSE(step0->activeSelf()) << "a step's block can be hidden";
  bridge->SetBlockActive(0, true);
  EXPECT_TRUE(step0->activeSelf()) << "and shown";
  bridge->SetBlockActive(5, false);  // no such child: nothing happens
  bridge->SetBlockActive(-1, false);
  // The expected local z of 2 is two steps of one unit each, measured from the bridge and not from
  // the stage.
  bridge->SetPlayerWallPosition(2);
  EXPECT_EQ(bridge->playerWall->localPosition(), glm::vec3(0, 0, 2)) << "the wall stands at the start of step 2";
  auto* fx = GameObject::Create("Hint", s0->transform())->AddComponent<engine::ParticleSystem>();
  s0->SetPlayerDirectionFxActive(true);  // no hint yet: nothing
  s0->playerDirectionFx = fx;
  s0->SetPlayerDirectionFxActive(true);
  EXPECT_TRUE(fx->isPlaying()) << "the direction hint plays";
  s0->SetPlayerDirectionFxActive(false);
  // Asks about emission, not playing, so the test does not demand that particles already in the
  // air vanish at once.
  EXPECT_FALSE(fx->isEmitting()) << "and stops";
}

}  // namespace
}  // namespace runnertest
