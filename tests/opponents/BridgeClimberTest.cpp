// The bridge-climbing opponent: a bridge and a block count per stage, collecting, walking up
// the bridge, starting over when the blocks run out, stopping on the top stage.
#include <set>

#include "engine/anim/Animator.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "opponents/OpponentTestSupport.h"

namespace opponenttest {
namespace {

using State = Client::Enemy_AiBridge::State;

// The bottom stage (floor 0, z -6..6) with two seven-step bridges up to the top stage (floor
// 2.1, z 13..25).
class OpponentBridgeClimberTest : public OpponentLevel {
 protected:
  OpponentBridgeClimberTest() {
    sceneData->enemyAiType = Client::EnemyAiType::BlockBridge;
    bottom = AddStage(0, {0, 0}, {12, 12});
    top = AddStage(2.1f, {0, 19}, {12, 12});
    left = AddBridge(bottom, {-3, 0, 6}, 7);
    right = AddBridge(bottom, {3, 0, 6}, 7);
  }
  Entity SpawnClimber(glm::vec3 feet) {
    AddOpponentBody(feet);
    BakeNavMesh(Stairs());
    StartOpponents();
    SpawnCommands({0});
    Frames(1);
    return OpponentEntity(0);
  }
  // The steps of both bridges for the navmesh: seven treads rising 0.3 each from z 6 to 13.
  static std::vector<engine::NavBox> Stairs() {
    std::vector<engine::NavBox> steps;
    for (const float x : {-3.0f, 3.0f})
      for (int s = 0; s < 7; ++s) {
        const float tread = 0.3f * (s + 1);
        steps.push_back({{x, tread / 2, 6.5f + s}, {1.5f, tread, 1}, 0, engine::NavArea::Bridge});
      }
    return steps;
  }
  Client::Enemy_AiBridge& Ai(Entity e) { return world.Get<Client::Enemy_AiBridge>(e); }
  bool Running(Entity e) { return CharacterOf(e).view->animator->GetBool("run"); }

  Client::StageView* bottom = nullptr;
  Client::StageView* top = nullptr;
  Client::View::StageBlockBridge* left = nullptr;
  Client::View::StageBlockBridge* right = nullptr;
};

TEST_F(OpponentBridgeClimberTest, ANewStageGivesAFreshBridgeAndBlockCount) {
  struct Case {
    int bridgeDraw;
    int countDraw;  // clamped into the asked range by the scripted generator
    int bridge;     // 0 left, 1 right
    int count;
  };
  const Case cases[] = {{1, 7, 1, 7}, {0, 100, 0, 9}, {1, -3, 1, 5}};
  const Entity e = SpawnClimber({0, 0, -4});
  ASSERT_EQ(Ai(e).state, State::UpdateStage) << "Init leads to UpdateStage at once";
  for (const Case& c : cases) {
    Ai(e).stageView = nullptr;  // as if it had just come from another stage
    Ai(e).SetState(State::UpdateStage);
    engine::Random::ScriptInts({c.bridgeDraw, c.countDraw});
    Frames(1);
    engine::Random::ClearScript();
    EXPECT_EQ(Ai(e).state, State::CollectBlocks) << "it goes collecting";
    EXPECT_EQ(Ai(e).stageView.get(), bottom) << "on the stage it stands on";
    EXPECT_EQ(Ai(e).bridgeView.get(), c.bridge == 0 ? left : right) << "the drawn bridge of the stage";
    EXPECT_EQ(Ai(e).blocksCountForGoToBridge, c.count) << "the drawn count";
  }
}

TEST_F(OpponentBridgeClimberTest, TheBlockCountIsNeverBelowFiveOrAboveNine) {
  const Entity e = SpawnClimber({0, 0, -4});
  std::set<int> counts;
  std::set<const Client::View::StageBlockBridge*> bridges;
  for (int i = 0; i < 200; ++i) {
    Ai(e).stageView = nullptr;
    Ai(e).SetState(State::UpdateStage);
    Frames(1);
    counts.insert(Ai(e).blocksCountForGoToBridge);
    bridges.insert(Ai(e).bridgeView.get());
  }
  EXPECT_EQ(counts, (std::set<int>{5, 6, 7, 8, 9})) << "every count from 5 to 9 comes up, and no other";
  EXPECT_EQ(bridges.size(), 2u) << "both bridges of the stage get chosen";
}

TEST_F(OpponentBridgeClimberTest, WhileItsStageDoesNotChangeItWaits) {
  const Entity e = SpawnClimber({0, 0, -4});
  Frames(2);
  ASSERT_EQ(Ai(e).stageView.get(), bottom);
  const int count = Ai(e).blocksCountForGoToBridge;
  Ai(e).SetState(State::UpdateStage);  // back from a bridge it did not get up
  Frames(20);
  EXPECT_EQ(Ai(e).state, State::UpdateStage) << "the same stage gives nothing new to do";
  EXPECT_EQ(Ai(e).blocksCountForGoToBridge, count) << "and no new count";
}

TEST_F(OpponentBridgeClimberTest, ItCollectsRandomBlocksAndHeadsForItsBridgeWithEnough) {
  for (int i = 0; i < 8; ++i) AddBlock(bottom, {-4.0f + i, 0, 2});
  const Entity e = SpawnClimber({0, 0, -4});
  Frames(2);
  ASSERT_EQ(Ai(e).state, State::CollectBlocks);
  Frames(1);
  EXPECT_EQ(Ai(e).subState, 1) << "a block was chosen";
  EXPECT_TRUE(Running(e)) << "it runs";
  EXPECT_FALSE(CharacterOf(e).view->navAgent->isStopped) << "its agent moves";
  EXPECT_NEAR(CharacterOf(e).view->navAgent->destination().z, 2, 0.3f) << "toward a block of the stage";
  const int wanted = Ai(e).blocksCountForGoToBridge;
  ASSERT_TRUE(RunUntil([&] { return Ai(e).state == State::GoToBridge; }, 30))
      << "it collects its " << wanted << " blocks";
  // Enough: its count, or what the steps of its bridge that are not its own yet cost.
  const Client::View::StageBlockBridge* bridge = Ai(e).bridgeView;
  const Client::StageBlockBridge& steps = world.Get<Client::StageBlockBridge>(bridge->GetEntity());
  int unpaid = 0;
  for (int i = 0; i < bridge->length; ++i)
    if (Client::EcsComponentExtension::GetBlockOwner(steps, i) != world.Pack(e)) ++unpaid;
  EXPECT_GE(CharacterOf(e).boxCount, std::min(wanted, unpaid)) << "it heads for the bridge only with enough blocks";
  Frames(1);
  EXPECT_EQ(Ai(e).subState, 1) << "on its way to the bridge";
  const glm::vec3 goal = Ai(e).bridgeView->GetDestinationForAi();
  const glm::vec3 heading = CharacterOf(e).view->navAgent->destination();
  EXPECT_NEAR(heading.x, goal.x, 0.8f) << "toward its bridge";
  EXPECT_GT(heading.z, 10) << "up to its top";
}

// On the way to the bridge and on it: step 1 waits for the bridge's last step or for the
// blocks to run out.
TEST_F(OpponentBridgeClimberTest, OnTheWayUpItWaitsForTheLastStepOrForTheBlocksToRunOut) {
  struct Case {
    const char* what;
    bool onBridge;
    bool isLastBlock;
    int blocks;
    State state;
    int subState;
  };
  const Case cases[] = {
      {"on the bridge with blocks, below the last step: climbing on", true, false, 3, State::GoToBridge, 1},
      {"on the bridge, the last step claimed", true, true, 3, State::GoToBridge, 2},
      {"on the bridge, the last step claimed with the last block", true, true, 0, State::GoToBridge, 2},
      {"on the bridge without blocks", true, false, 0, State::CollectBlocks, 0},
      {"before the bridge with blocks", false, false, 3, State::GoToBridge, 1},
      {"before the bridge without blocks", false, false, 0, State::CollectBlocks, 0},
  };
  const Entity e = SpawnClimber({0, 0, -4});
  Frames(2);
  ASSERT_EQ(Ai(e).state, State::CollectBlocks);
  const Client::View::StageBlockBridge* bridge = Ai(e).bridgeView;
  const int count = Ai(e).blocksCountForGoToBridge;
  for (const Case& c : cases) {
    Client::Character& character = CharacterOf(e);
    if (character.boxCount < c.blocks) GiveBlocks(e, c.blocks - character.boxCount);
    if (character.boxCount > c.blocks) {
      world.Get<Client::CharacterDelBoxCmd>(e).amount = character.boxCount - c.blocks;
      Frames(1);
    }
    ASSERT_EQ(CharacterOf(e).boxCount, c.blocks) << c.what;
    world.Del<Client::Character_OnBlockBridge>(e);
    Ai(e).SetState(State::GoToBridge);
    Frames(1);  // step 0 sends it toward the bridge's top
    ASSERT_EQ(Ai(e).subState, 1) << c.what;
    if (c.onBridge) {
      Client::Character_OnBlockBridge& onBridge = world.Get<Client::Character_OnBlockBridge>(e);
      onBridge.Init(world.Pack(bridge->GetEntity()));
      onBridge.isLastBlock = c.isLastBlock;
      onBridge.subState = 1;  // keeps the bridge system from stepping this frame
    }
    Frames(1);
    EXPECT_EQ(Ai(e).state, c.state) << c.what;
    EXPECT_EQ(Ai(e).subState, c.subState) << c.what;
    EXPECT_EQ(Ai(e).bridgeView.get(), bridge) << c.what << ": the bridge is kept";
    EXPECT_EQ(Ai(e).blocksCountForGoToBridge, count) << c.what << ": the count is kept";
  }
}

// A block spot that another runner crowds: the agent comes to rest half a metre short of it,
// and the climber goes on to choose again instead of waiting there for good.
TEST_F(OpponentBridgeClimberTest, ACrowdedSpotCountsAsReachedOnceItStandsStill) {
  const Entity e = SpawnClimber({0, 0, -4});
  GameObject* other = GameObject::Create("Bystander");  // half a metre past the spot
  other->transform()->SetPosition({0, 0, 2.5f});
  other->AddComponent<engine::NavAgent>()->radius = 0.35f;
  Frames(2);
  ASSERT_EQ(Ai(e).state, State::CollectBlocks);
  ASSERT_EQ(Ai(e).subState, 0) << "no block on the stage to fetch";
  engine::NavAgent* agent = CharacterOf(e).view->navAgent;
  Ai(e).targetBlock = AddBlock(bottom, {0, 0, 2})->transform();
  Ai(e).destination = {0, 0, 2};
  Ai(e).subState = 1;
  ASSERT_TRUE(agent->SetDestination({0, 0, 2})) << "a spot right by the bystander";
  float rest = -1;
  const bool arrived = RunUntil([&] {
    rest = agent->remainingDistance();
    return Ai(e).subState == 0;
  }, 8);
  EXPECT_TRUE(arrived) << "it goes on to choose again";
  EXPECT_LT(rest, Client::Systems::Enemy_AiBridge_System::kStandstillDistance) << "from just short of the spot";
}

TEST_F(OpponentBridgeClimberTest, OnTheTopStageItStopsWithItsRunAnimation) {
  const Entity e = SpawnClimber({0, 2.1f, 19});
  Frames(2);
  EXPECT_EQ(CharacterOf(e).stage.get(), top) << "it stands on the top stage";
  EXPECT_EQ(Ai(e).state, State::None) << "the top stage ends its work";
  EXPECT_TRUE(CharacterOf(e).view->navAgent->isStopped) << "its agent is stopped";
  EXPECT_FALSE(Running(e)) << "and its run animation";
}

TEST_F(OpponentBridgeClimberTest, AnEliminatedClimberSinksAndStops) {
  for (int i = 0; i < 8; ++i) AddBlock(bottom, {-4.0f + i, 0, 2});
  const Entity e = SpawnClimber({0, 0, -4});
  Frames(10);
  Client::CharacterView* view = CharacterOf(e).view;
  const float y0 = runnertest::RunnerLevel::Feet(view).y;
  world.Get<Client::DieFlag>(e);
  Frames(1);
  EXPECT_EQ(Ai(e).state, State::None) << "its state machine ends";
  EXPECT_EQ(EnemyOf(e).aiState, Client::EnemyAiState::Die) << "it is dying";
  EXPECT_FALSE(view->navAgent->enabled()) << "its agent is off";
  Frames(75);
  EXPECT_NEAR(runnertest::RunnerLevel::Feet(view).y, y0 - 10, 0.01f) << "it sank 10 units";
  EXPECT_FALSE(view->gameObject()->activeSelf()) << "and disappeared";
}

}  // namespace
}  // namespace opponenttest
