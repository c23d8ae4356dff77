#include "RunnerTestSupport.h"
#include "match/MatchComponents.h"

namespace runnertest {
namespace {

using Client::CharacterCollisionDelBlockType;
using Client::StackSide;

enum class Who { PlayerIsA, PlayerIsB, NoPlayer };

struct MeetingCase {
  const char* name;
  CharacterCollisionDelBlockType rule;
  StackSide side;
  int a, b;        // blocks of the runner with fewer (A) and more (B)
  Who who;
  bool aDead, bDead;
  int aAfter, bAfter;
  bool feedback;   // effects and the medium tap
};

class CollisionMeetingTest : public RunnerLevel, public ::testing::WithParamInterface<MeetingCase> {};

TEST_P(CollisionMeetingTest, TheLevelRuleDecidesWhoLosesBlocks) {
  const MeetingCase& c = GetParam();
  sceneData->characterCollisionDelBlockType = c.rule;
  sceneData->characterSideDelBlock = c.side;
  sceneData->characterCollisionDelBlockConfig.takeAway2Treshold = 3;
  AddStage(0, {0, 0}, {20, 20});
  Client::CharacterView* viewA = nullptr;
  Client::CharacterView* viewB = nullptr;
  if (c.who == Who::PlayerIsA) viewA = AddPlayer({0, 0, 0});
  if (c.who == Who::PlayerIsB) viewB = AddPlayer({6, 0, 0});
  if (!viewA) viewA = AddRunner("A", {0, 0, 0});
  if (!viewB) viewB = AddRunner("B", {6, 0, 0});
  if (c.who == Who::NoPlayer) AddPlayer({-6, 0, 6});
  Start();
  const Entity a = viewA == sceneData->playerView ? PlayerEntity() : SpawnOpponent(viewA);
  const Entity b = viewB == sceneData->playerView ? PlayerEntity() : SpawnOpponent(viewB);
  Frames(1);
  GiveBlocks(a, c.a);
  GiveBlocks(b, c.b);
  const std::vector<engine::Transform*> stackB = viewB->boxParent->children();
  if (c.aDead) world.Get<Client::DieFlag>(a);
  if (c.bDead) world.Get<Client::DieFlag>(b);
  const int tapsBefore = engine::Haptics::MediumTapCount();

  Teleport(viewB, 0.8f, 0);  // the pick-up triggers overlap, the bodies do not
  Frames(3);

  EXPECT_EQ(CharacterOf(a).boxCount, c.aAfter) << "blocks left to the runner with fewer";
  EXPECT_EQ(CharacterOf(b).boxCount, c.bAfter) << "blocks left to the runner with more";
  if (c.bAfter < c.b && c.bAfter > 0) {
    const int lost = c.b - c.bAfter;
    const int firstKept = c.side == StackSide::Up ? lost : 0;
    EXPECT_EQ(viewB->boxParent->GetChild(0), stackB[firstKept]) << "the blocks go from the level's side of the stack";
  }
  EXPECT_EQ(viewA->collisionFx->isPlaying(), c.feedback) << "the effect of A plays exactly when the player is involved";
  EXPECT_EQ(viewB->collisionFx->isPlaying(), c.feedback) << "the effect of B too";
  if (c.feedback) {
    // The effects ride on the bodies: each was put at its runner's ground while the body stood
    // on the stack it had when they met.
    EXPECT_NEAR(viewA->collisionFx->transform()->localPosition().y, -c.a * 0.3f, 1e-3f) << "at A's ground height";
    EXPECT_NEAR(viewB->collisionFx->transform()->localPosition().y, -c.b * 0.3f, 1e-3f) << "at B's ground height";
  }
  EXPECT_EQ(engine::Haptics::MediumTapCount() - tapsBefore, c.feedback ? 1 : 0) << "one medium tap per meeting";
}

constexpr auto Aling = CharacterCollisionDelBlockType::Aling;
constexpr auto TakeAway = CharacterCollisionDelBlockType::TakeAway;
constexpr auto TakeAway2 = CharacterCollisionDelBlockType::TakeAway2;

INSTANTIATE_TEST_SUITE_P(
    Rules, CollisionMeetingTest,
    ::testing::Values(
        MeetingCase{"aling_richer_loses_its_surplus_from_the_top", Aling, StackSide::Up, 2, 7, Who::PlayerIsA, false, false, 2, 2, true},
        MeetingCase{"aling_from_the_bottom", Aling, StackSide::Down, 2, 7, Who::PlayerIsB, false, false, 2, 2, true},
        MeetingCase{"take_away_with_nothing_costs_nothing_but_plays", TakeAway, StackSide::Up, 0, 7, Who::PlayerIsB, false, false, 0, 7, true},
        MeetingCase{"take_away_takes_as_many_as_the_poorer_carries", TakeAway, StackSide::Up, 3, 7, Who::PlayerIsA, false, false, 3, 4, true},
        MeetingCase{"take_away2_at_the_threshold_does_nothing", TakeAway2, StackSide::Up, 2, 5, Who::PlayerIsA, false, false, 2, 5, false},
        MeetingCase{"take_away2_above_the_threshold_empties_the_poorer", TakeAway2, StackSide::Up, 2, 6, Who::PlayerIsA, false, false, 0, 6, true},
        MeetingCase{"equal_counts_pass_through", Aling, StackSide::Up, 4, 4, Who::PlayerIsA, false, false, 4, 4, false},
        MeetingCase{"an_eliminated_poorer_runner_causes_nothing", Aling, StackSide::Up, 2, 7, Who::PlayerIsA, true, false, 2, 7, false},
        MeetingCase{"a_living_poorer_runner_still_costs_an_eliminated_one", Aling, StackSide::Up, 2, 7, Who::PlayerIsA, false, true, 2, 2, true},
        MeetingCase{"opponents_alone_lose_blocks_without_feedback", Aling, StackSide::Up, 1, 4, Who::NoPlayer, false, false, 1, 1, false}),
    [](const ::testing::TestParamInfo<MeetingCase>& info) { return std::string(info.param.name); });

// A richer runner steps onto a low ledge right beside a poorer one. The ground check asks to
// cut the block under the ledge, then the collision asks for the meeting's toll on the same
// request; the collision writes last, so the meeting's toll is what the stack pays.
class CollisionLedgeTest : public RunnerLevel {};

TEST_F(CollisionLedgeTest, AMeetingOnALedgeIsChargedOverTheLedgeCut) {
  sceneData->characterCollisionDelBlockType = CharacterCollisionDelBlockType::Aling;
  sceneData->characterSideDelBlock = StackSide::Up;
  AddStage(0, {0, 0}, {20, 20});
  AddStage(0.31f, {10, 0}, {8, 8});
  AddPlayer({-6, 0, 6});
  Client::CharacterView* poor = AddRunner("Poor", {10, 0.31f, 0});
  Client::CharacterView* rich = AddRunner("Rich", {4, 0, 0});
  rich->rb->SetKinematic(true);  // only the rules move it here
  Start();
  const Entity a = SpawnOpponent(poor);
  const Entity b = SpawnOpponent(rich);
  Frames(1);
  GiveBlocks(a, 1);
  GiveBlocks(b, 5);
  Frames(1);
  ASSERT_EQ(CharacterOf(b).boxCount, 5);

  Teleport(rich, 10.8f, 0);  // onto the ledge, the pick-up triggers overlapping
  Frames(1);
  EXPECT_EQ(CharacterOf(b).boxCount, 1) << "the meeting aligns the richer stack with the poorer (5 - 4), not the ledge's cut of 1";
  EXPECT_EQ(CharacterOf(a).boxCount, 1);
}

struct CrownCase {
  const char* name;
  float player, opponent;  // how far beside the crown each runner arrives in the same frame; < 0: stays away
  int wins, fails;
};

class CollisionCrownTest : public RunnerLevel, public ::testing::WithParamInterface<CrownCase> {};

TEST_P(CollisionCrownTest, TheNearestRunnerAtTheCrownDecidesTheMatchOnce) {
  const CrownCase& c = GetParam();
  AddStage(0, {0, 0}, {20, 20});
  GameObject* crown = GameObject::Create("Crown");
  crown->tag = Client::kTagCrown;
  crown->transform()->SetPosition(glm::vec3(0, 0.3f, 5));
  auto* trigger = crown->AddComponent<engine::SphereCollider>();
  trigger->SetRadius(0.4f);
  trigger->SetTrigger(true);
  Client::CharacterView* player = AddPlayer({-3, 0, 0});
  Client::CharacterView* other = AddRunner("Other", {3, 0, 0});
  Start();
  const Entity opponent = SpawnOpponent(other);
  Frames(1);
  if (c.player >= 0) Teleport(player, -c.player, 5);
  if (c.opponent >= 0) Teleport(other, c.opponent, 5);
  Frames(3);

  EXPECT_EQ(Count<Client::GameWinCmd>(), c.wins) << "win commands";
  EXPECT_EQ(Count<Client::GameFailCmd>(), c.fails) << "fail commands";
  EXPECT_FALSE(crown->activeSelf()) << "the crown disappears when it is taken";
  const bool playerTook = c.wins == 1;
  const Client::CharacterView* winner = playerTook ? player : other;
  const Entity winnerEntity = playerTook ? PlayerEntity() : opponent;
  EXPECT_TRUE(CharacterOf(winnerEntity).isWinner) << "the runner that took the crown is the winner";
  EXPECT_TRUE(winner->animator->IsInState("dance")) << "and dances";
  const Entity loser = playerTook ? opponent : PlayerEntity();
  EXPECT_FALSE(CharacterOf(loser).isWinner) << "the other runner is no winner";
}

// The player's entity comes first in every filter here, so a rule that took the first
// contact listed would always hand a same-frame crown to the player.
INSTANTIATE_TEST_SUITE_P(Crown, CollisionCrownTest,
                         ::testing::Values(CrownCase{"the_player_wins", 0.3f, -1, 1, 0},
                                           CrownCase{"an_opponent_makes_the_player_lose", -1, 0.3f, 0, 1},
                                           CrownCase{"two_at_once_the_nearer_player_takes_it", 0.1f, 0.5f, 1, 0},
                                           CrownCase{"two_at_once_the_nearer_opponent_takes_it", 0.5f, 0.1f, 0, 1},
                                           CrownCase{"two_exactly_as_near_the_opponent_takes_it", 0.3f, 0.3f, 0, 1}),
                         [](const ::testing::TestParamInfo<CrownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runnertest
