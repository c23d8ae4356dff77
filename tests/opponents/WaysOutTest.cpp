// Every wait of an opponent has a way out, each shown on a small arranged level: a block spot
// someone else takes, a crowded stair top, two climbers meeting head-on on a stair, a block
// out of reach, a chase that cannot succeed, a path that ends short of its goal; and a body
// that cannot rise never follows its agent under the next floor.
#include "engine/physics/BoxCollider.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "opponents/OpponentTestSupport.h"

namespace opponenttest {
namespace {

using Client::EnemyAiState;
using Client::EnemyType;
using BridgeState = Client::Enemy_AiBridge::State;
using BridgeAi = Client::Systems::Enemy_AiBridge_System;

// ---- the default behaviour --------------------------------------------------------------

// One stage (floor 0, 16 across) or two (the second one a ledge three blocks higher).
class DefaultWaysOutTest : public OpponentLevel {
 protected:
  void SpawnAndActivate(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(i);
    SpawnCommands(ids);
    Frames(1);
    ActivateAll();
    Frames(1);
  }
  Client::StageView* bottom = nullptr;
};

// The nearest block lies beyond the floor's edge, where no path leads: the opponent walks to
// the edge, sees its path end short of the block and fetches the other one.
TEST_F(DefaultWaysOutTest, ABlockOutOfReachIsGivenUpForAnother) {
  bottom = AddStage(0, {0, 0}, {16, 16});
  GameObject* outOfReach = AddBlock(bottom, {0, 0, -9.5f});  // 1.5 beyond the floor's edge
  GameObject* reachable = AddBlock(bottom, {0, 0, 4});
  AddOpponentBody({0, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnAndActivate(1);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToBox; }, 1));
  ASSERT_EQ(EnemyOf(e).targetBox.get(), outOfReach->transform()) << "the nearest block first";
  ASSERT_TRUE(RunUntil([&] { return CharacterOf(e).boxCount == 1; }, 10)) << "it picks up the block it can reach";
  EXPECT_TRUE(EnemyOf(e).skippedBoxes.Contains(outOfReach->transform())) << "the other one was given up";
  EXPECT_FALSE(reachable->activeSelf() && reachable->CompareTag(Client::kTagBox)) << "the reachable one is taken";
}

// A richer runner in sight, but up on the next stage where a body without blocks cannot walk:
// no chase begins; one that began on the same floor ends when the runner goes up.
TEST_F(DefaultWaysOutTest, AChaseThatCannotSucceedIsNotBegunOrIsGivenUp) {
  bottom = AddStage(0, {0, 0}, {12, 12});
  AddStage(0.9f, {0, 12}, {12, 12});
  AddOpponentBody({0, 0, 4.5f}, EnemyType::Aggresive);
  Client::CharacterView* player = AddPlayer({1, 0.9f, 7.5f});  // on the ledge above, in sight
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(1);
  const Entity e = OpponentEntity(0);
  GiveBlocks(player->GetEntity(), 3);
  ActivateAll();
  Frames(10);
  ASSERT_TRUE(world.Get<Client::CharacterEye>(e).hasTarget) << "the runner above is in sight";
  EXPECT_NE(EnemyOf(e).aiState, EnemyAiState::MoveToCharacter) << "no chase after a runner it cannot reach";

  // The same runner down on this floor is chased; once it is back up, the chase ends.
  Client::Character& target = CharacterOf(player->GetEntity());
  player->transform()->SetPosition({1, 0.9f, 3});
  Frames(3);
  ASSERT_LT(target.prevGroundPosition.y, 0.1f) << "the runner stands on the bottom floor";
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToCharacter; }, 2)) << "a chase begins";
  player->transform()->SetPosition({1, 0.9f + 0.9f, 7.5f});
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState != EnemyAiState::MoveToCharacter; }, 1)) << "it gives up";
  EXPECT_FALSE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToCharacter; }, 2))
      << "and does not take it up again while the runner stays up there";
}

// ---- the bridge climber ---------------------------------------------------------------

// A bottom stage (floor 0, z -6..6) and a top stage (2.1, z 13..25), joined by one seven-step
// stair at x 0 whose steps are solid (the ground check finds them) and walkable.
class BridgeWaysOutTest : public OpponentLevel {
 protected:
  BridgeWaysOutTest() {
    sceneData->enemyAiType = Client::EnemyAiType::BlockBridge;
    sceneData->enemyFindBlockType = Client::EnemyFindBlockType::Melee;
    bottom = AddStage(0, {0, 0}, {12, 12});
    top = AddStage(2.1f, {0, 19}, {12, 12});
    stair = AddBridge(bottom, {0, 0, 6}, 7);
    for (int s = 0; s < 7; ++s) {
      GameObject* step = GameObject::Create("Step" + std::to_string(s), stair->transform());
      step->SetLayer(runnertest::kGroundLayer);
      const float tread = 0.3f * (s + 1);
      step->transform()->SetLocalPosition({0, tread / 2, s + 0.5f});
      step->AddComponent<engine::BoxCollider>()->SetSize({1.5f, tread, 1});
    }
  }
  void Begin(int climbers) {
    BakeNavMesh(Steps());
    StartOpponents();
    std::vector<int> ids;
    for (int i = 0; i < climbers; ++i) ids.push_back(i);
    SpawnCommands(ids);
    Frames(2);
  }
  static std::vector<engine::NavBox> Steps() {
    std::vector<engine::NavBox> steps;
    for (int s = 0; s < 7; ++s) {
      const float tread = 0.3f * (s + 1);
      steps.push_back({{0, tread / 2, 6.5f + s}, {1.5f, tread, 1}, 0, engine::NavArea::Bridge});
    }
    return steps;
  }
  Client::Enemy_AiBridge& Ai(Entity e) { return world.Get<Client::Enemy_AiBridge>(e); }
  // Takes the climber's state machine out of play, so a test can steer its agent itself.
  void Hold(Entity e) { Ai(e).SetState(BridgeState::None); }

  Client::StageView* bottom = nullptr;
  Client::StageView* top = nullptr;
  Client::View::StageBlockBridge* stair = nullptr;
};

// The spot it runs to is picked up by someone else on the way: it chooses another at once
// instead of running on to an empty place.
TEST_F(BridgeWaysOutTest, ASpotTakenOnTheWayIsReplacedAtOnce) {
  GameObject* near = AddBlock(bottom, {0, 0, 1});
  AddBlock(bottom, {3, 0, 1});
  AddOpponentBody({0, 0, -5});
  Begin(1);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(RunUntil([&] { return Ai(e).state == BridgeState::CollectBlocks && Ai(e).subState == 1; }, 1));
  ASSERT_EQ(Ai(e).targetBlock.get(), near->transform()) << "the nearest block, as the level says";
  near->tag = Client::kTagFound;  // another runner picked it up
  near->transform()->SetParent(nullptr);
  Frames(2);
  ASSERT_NE(Ai(e).targetBlock.get(), nullptr);
  EXPECT_NEAR(Ai(e).targetBlock->position().x, 3, 0.01f) << "it heads for the other block";
  EXPECT_NEAR(Ai(e).destination.x, 3, 0.01f) << "its agent too";
}

// A spot it cannot reach (beyond the floor's edge): the path ends short of it, which is no
// arrival; the climber gives the spot up and fetches another.
TEST_F(BridgeWaysOutTest, APathThatEndsShortIsNoArrival) {
  GameObject* beyond = AddBlock(bottom, {-4, 0, -7.5f});  // 1.5 beyond the floor's edge
  GameObject* reachable = AddBlock(bottom, {2, 0, 2});
  AddOpponentBody({-4, 0, -4});
  Begin(1);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(RunUntil([&] { return Ai(e).subState == 1; }, 1));
  ASSERT_EQ(Ai(e).targetBlock.get(), beyond->transform());
  ASSERT_TRUE(RunUntil([&] { return Ai(e).targetBlock.get() == reachable->transform(); }, 6))
      << "the spot out of reach is given up";
  EXPECT_TRUE(Ai(e).skippedBlocks.Contains(beyond->transform()));
  EXPECT_GT(glm::distance(Feet(CharacterOf(e).view), beyond->transform()->position()), BridgeAi::kGoalReach)
      << "it never got there";
}

// Climbers that come up the stair together: each aims at a point of its own past the top,
// and standing on the next stage is arrival enough, wherever the others stand.
TEST_F(BridgeWaysOutTest, ClimbersSpreadOverTheStairTopAndArriveOnceUp) {
  AddOpponentBody({-3, 0, -4});
  AddOpponentBody({0, 0, -4});
  AddOpponentBody({3, 0, -4});
  Begin(3);
  std::vector<glm::vec3> goals;
  for (int id = 0; id < 3; ++id) {
    const Entity e = OpponentEntity(id);
    GiveBlocks(e, 9);
    Ai(e).SetState(BridgeState::GoToBridge);
  }
  Frames(1);
  const glm::vec3 top = stair->GetDestinationForAi() + glm::vec3(0, 2.1f, 0);
  for (int id = 0; id < 3; ++id) {
    const glm::vec3 goal = Ai(OpponentEntity(id)).destination;
    EXPECT_LE(std::abs(goal.x - top.x), BridgeAi::kTopSpreadSide + 0.01f) << "across the stair's width";
    EXPECT_GE(goal.z, top.z - 0.01f);
    EXPECT_LE(goal.z, top.z + BridgeAi::kTopSpreadAhead + 0.01f) << "a little past its top";
    for (const glm::vec3& other : goals) EXPECT_GT(glm::distance(goal, other), 0.01f) << "a point of its own";
    goals.push_back(goal);
  }
  // One climber at the top step with its last block claimed, its own goal taken by another
  // runner standing there: once its ground is the next stage it is done with the stair.
  const Entity e = OpponentEntity(0);
  Ai(e).SetState(BridgeState::GoToBridge);
  Ai(e).SetSubState(2);
  Ai(e).destination = {5, 2.1f, 24};  // far from where it stands
  CharacterOf(e).view->navAgent->ResetPath();
  CharacterOf(e).view->transform()->SetPosition({0, 2.1f + 9 * 0.3f, 14});
  CharacterOf(e).view->navAgent->Warp({0, 2.1f, 14});
  ASSERT_TRUE(RunUntil([&] { return Ai(e).state != BridgeState::GoToBridge; }, 0.5f)) << "it does not wait";
  EXPECT_EQ(CharacterOf(e).stage.get(), this->top) << "it stands on the top stage";
}

// One climber comes down the stair (out of blocks, to fetch more) while another goes up it:
// the stair is too narrow for two agents to pass, so on it they walk through each other
// rather than stand there face to face.
TEST_F(BridgeWaysOutTest, ClimbersMeetingHeadOnOnAStairPassEachOther) {
  AddBlock(bottom, {-5, 0, -5});
  AddOpponentBody({0, 0, 3});
  AddOpponentBody({0, 2.1f, 14});  // just past the stair's top
  Begin(2);
  const Entity up = OpponentEntity(0);
  const Entity down = OpponentEntity(1);
  Client::CharacterView* upView = CharacterOf(up).view;
  Client::CharacterView* downView = CharacterOf(down).view;
  // The descender goes for a block at the stair's foot; the climber for the top with blocks.
  Hold(down);
  downView->navAgent->SetEnabled(true);  // standing on the top stage it had switched it off
  downView->navAgent->isStopped = false;
  ASSERT_TRUE(downView->navAgent->SetDestination({0, 0, 3}));
  GiveBlocks(up, 7);
  Ai(up).SetState(BridgeState::GoToBridge);
  bool bothOnTheStair = false;
  const bool passed = RunUntil([&] {
    const bool upOn = world.Has<Client::Character_OnBlockBridge>(up);
    const bool downOn = world.Has<Client::Character_OnBlockBridge>(down);
    if (upOn && downOn && !bothOnTheStair) {
      bothOnTheStair = true;
      Frames(1);  // the climber's turn comes before the stair reports who stands on it
      EXPECT_FALSE(upView->navAgent->avoidOthers) << "on the stair, climbers do not give way";
    }
    // Bumping into each other may knock blocks off the climber (the level's collision rule),
    // which then goes back for more: either way it does not stay on the stair.
    return Feet(downView).z < 5.5f && bothOnTheStair &&
           (CharacterOf(up).stage.get() == top || !world.Has<Client::Character_OnBlockBridge>(up));
  }, 10);
  EXPECT_TRUE(bothOnTheStair) << "they met on the stair";
 EXPECT_TRUE(passed) << "each got past the other (down at z " << Feet(downView).z << ", up at z "
                      << Feet(upView).z << " y " << Feet(upView).y << " with " << CharacterOf(up).boxCount << " blocks, state "
                      << static_cast<int>(Ai(up).state) << "." << Ai(up).subState << ")";
}

// A climber without blocks whose agent heads up a stair it has not paid for: the body cannot
// rise, so it stays at the foot of the stair instead of walking under the next floor; on steps
// of its own it walks up, one step at a time.
TEST_F(BridgeWaysOutTest, ABodyThatCannotRiseNeverWalksUnderTheNextFloor) {
  AddOpponentBody({0, 0, 3});
  Begin(1);
  const Entity e = OpponentEntity(0);
  Client::CharacterView* view = CharacterOf(e).view;
  Hold(e);
  view->navAgent->SetDestination({0, 2.1f, 16});
  Frames(240);
  EXPECT_LT(Feet(view).z, 7.0f) << "no further than the first step";
  EXPECT_LE(view->navAgent->nextPosition().y, Feet(view).y + 0.5f) << "its agent waits at its body";

  // The same stair paid for by this climber earlier: up it goes, free of charge.
  Client::StageBlockBridge& steps = world.Get<Client::StageBlockBridge>(stair->GetEntity());
  for (int s = 0; s < 7; ++s) Client::EcsComponentExtension::SetBlockData(steps, s, {world.Pack(e), nullptr});
  view->navAgent->SetDestination({0, 2.1f, 16});
  ASSERT_TRUE(RunUntil([&] { return CharacterOf(e).stage.get() == top; }, 8)) << "it walks up its own steps";
  EXPECT_NEAR(Feet(view).y, 2.1f, 0.05f) << "standing on the next floor";
}

}  // namespace
}  // namespace opponenttest
