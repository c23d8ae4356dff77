// The default opponent behaviour: starting with the race, collecting blocks, climbing a ledge,
// chasing richer runners, sinking when eliminated, stopping at the match's end.
#include <set>
#include <vector>

#include "engine/anim/Animator.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/OpponentComponents.h"
#include "runners/NearestBlockIndex.h"
#include "opponents/OpponentTestSupport.h"
#include "runners/CharacterAnimatorMove.h"

namespace opponenttest {
namespace {

using Client::EnemyAiState;
using Client::EnemyType;

// Two stages: the bottom one (floor 0, z -6..6) and a top one whose floor lies three blocks
// higher (0.9, z 6..18), reached over the ledge between them from a climbing point at z 4.5.
class OpponentBehaviourTest : public OpponentLevel {
 protected:
  // AddStage takes the floor height, the centre in x and z, and the size. Centres at z 0 and 12
  // with a depth of 12 make the stages meet at z 6, and the transition spans that edge, from z 4.5
  // below to z 8 above.
  void BuildTwoStages() {
    bottom = AddStage(0, {0, 0}, {12, 12});
    top = AddStage(0.9f, {0, 12}, {12, 12});
    climb = AddTransition(bottom, {0, 0, 4.5f}, {0, 0.9f, 8});
  }
  // One stage only: it is the top one.
  void BuildOneStage() { bottom = AddStage(0, {0, 0}, {16, 16}); }

  // Spawns the opponents and starts the race; returns after the frame of the start command.
  void SpawnAndActivate(int n) {
    // The spawn commands need a frame of their own so that the opponents exist when the start
    // command arrives. The ids are 0 to n - 1, so the test must have added at least n bodies. On
    // return the opponents are in Init and have not chosen a block yet.
    SpawnCommands(Ids(n));
    Frames(1);
    ActivateAll();
    Frames(1);
  }
  static std::vector<int> Ids(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(i);
    return ids;
  }
  // Puts an opponent's body, agent and pick-up point at (x, z) on the floor below it.
  void Place(Entity e, float x, float z) {
    // The height comes from prevGroundPosition, so the opponent's ground must have been recorded
    // before this is called; the test that uses it lets several frames pass first. Body, agent and
    // pick-up point are separate objects and have to be moved together to agree on the position.
    Client::CharacterView* view = CharacterOf(e).view;
    runnertest::RunnerLevel::Teleport(view, x, z);
    view->navAgent->Warp(glm::vec3(x, CharacterOf(e).prevGroundPosition.y, z));
    view->pickUpTransform->SetPosition(glm::vec3(x, CharacterOf(e).prevGroundPosition.y, z));
  }
  bool Running(Entity e) { return CharacterOf(e).view->animator->GetBool("run"); }

  // Set by the Build functions. BuildOneStage fills in bottom alone, so top and climb stay null in
  // the tests that use it.
  Client::StageView* bottom = nullptr;
  Client::StageView* top = nullptr;
  Client::StageTransitionPoint* climb = nullptr;
};

TEST_F(OpponentBehaviourTest, TheStartCommandSetsEveryOpponentToInitAndTheyMoveInTheFollowingFrames) {
  BuildTwoStages();
  // Each block lies straight ahead of one opponent: 4 units from its own and about 5.7 from the
  // other, so the nearest choice is unambiguous and the two do not compete for a block.
  AddBlock(bottom, {-2, 0, 0});
  AddBlock(bottom, {2, 0, 0});
  AddOpponentBody({-2, 0, -4});
  AddOpponentBody({2, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0, 1});
  Frames(5);
  const Entity a = OpponentEntity(0), b = OpponentEntity(1);
  EXPECT_EQ(EnemyOf(a).aiState, EnemyAiState::None) << "a spawned opponent waits for the race";
  EXPECT_FALSE(Running(a)) << "standing still";

  ActivateAll();
  ActivateAll();  // a second command is consumed in the next frame
  Frames(1);
  // A change of state takes two steps: newAiState holds the request and aiState takes it over in
  // the next frame. From here that gives Init, then a request for FindBox, then FindBox with a
  // request for MoveToBox, then MoveToBox, one frame each, which is why the checks below advance
  // by single frames.
  for (const Entity e : {a, b}) EXPECT_EQ(EnemyOf(e).aiState, EnemyAiState::Init) << "Init in the frame of the command";
  EXPECT_EQ(Count<Client::EnemyAllActivateAiCmd>(), 1) << "one command is consumed per frame";
  Frames(1);
  EXPECT_EQ(Count<Client::EnemyAllActivateAiCmd>(), 0) << "the second one in the next frame";
  EXPECT_EQ(EnemyOf(a).newAiState, EnemyAiState::FindBox) << "Init asks for FindBox";
  EXPECT_EQ(EnemyOf(a).currentStage.get(), bottom) << "on the bottom stage";
  EXPECT_EQ(EnemyOf(a).nextStage.get(), top) << "with the top stage next";
  Frames(1);
  EXPECT_EQ(EnemyOf(a).aiState, EnemyAiState::FindBox);
  EXPECT_EQ(EnemyOf(a).newAiState, EnemyAiState::MoveToBox) << "a block is in reach";
  EXPECT_EQ(EnemyOf(a).targetBox->position().x, -2) << "the nearest block (Melee)";
  EXPECT_EQ(EnemyOf(b).targetBox->position().x, 2) << "the nearest block of the other opponent";
  Frames(1);
  EXPECT_EQ(EnemyOf(a).aiState, EnemyAiState::MoveToBox);
  EXPECT_TRUE(EnemyOf(a).isMoveState) << "moving";
  EXPECT_TRUE(Running(a)) << "with the run animation";
  const float startZ = runnertest::RunnerLevel::Feet(CharacterOf(a).view).z;
  Frames(50);
  EXPECT_GT(runnertest::RunnerLevel::Feet(CharacterOf(a).view).z, startZ + 1) << "the agent carries the body";
  EXPECT_TRUE(RunUntil([&] { return CharacterOf(a).boxCount == 1 && CharacterOf(b).boxCount == 1; }, 4))
      << "each opponent picks up its block";
}

// Calls the choice function directly, without stages or opponents. In the tie case the point is
// the origin, and children 1 and 2 at x -1 and 1 are both 1 unit away, so the lower index has to
// win.
TEST_F(OpponentBehaviourTest, BlockChoiceByRule) {
  GameObject* parent = GameObject::Create("Blocks");
  const glm::vec3 at[] = {{3, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 5}};
  for (const glm::vec3& p : at) GameObject::Create("B", parent->transform())->transform()->SetPosition(p);
  GameObject* empty = GameObject::Create("Empty");
  struct Case {
    const char* what;
    engine::Transform* parent;
    glm::vec3 point;
    Client::EnemyFindBlockType type;
    int scripted;  // the uniform draw of Random
    int expected;  // child index, -1 for none
  };
  const Case cases[] = {
      {"Melee: the nearest", parent->transform(), {2.8f, 0, 0}, Client::EnemyFindBlockType::Melee, 0, 0},
      {"Melee: equally near, the first child wins", parent->transform(), {0, 0, 0}, Client::EnemyFindBlockType::Melee, 0, 1},
      {"Random: the drawn child", parent->transform(), {0, 0, 0}, Client::EnemyFindBlockType::Random, 3, 3},
      {"no children: none", empty->transform(), {0, 0, 0}, Client::EnemyFindBlockType::Melee, 0, -1},
      {"no children, Random: none", empty->transform(), {0, 0, 0}, Client::EnemyFindBlockType::Random, 0, -1},
      {"an unknown rule: none", parent->transform(), {0, 0, 0}, static_cast<Client::EnemyFindBlockType>(5), 0, -1},
  };
  for (const Case& c : cases) {
    // Fixes the next random draw, so the Random rule must return the child with exactly that
    // index: a draw of 3 selects the block at z 5.
    engine::Random::ScriptInts({c.scripted});
    const engine::Transform* got = Client::Systems::EnemyAiSystem::GetBlock(c.parent, c.point, c.type);
    // Children are compared by identity, and an expected index of -1 stands for a null result.
    const engine::Transform* want = c.expected < 0 ? nullptr : c.parent->GetChild(c.expected);
    EXPECT_EQ(got, want) << c.what;
    // The Melee cases and the empty parent may leave the scripted number undrawn, so it is cleared
    // before it can reach the next case.
    engine::Random::ClearScript();
  }
}

// The grid's choice is the scan's, on a field with ties, points off the field, blocks taken,
// laid back, moved, reordered, respawned and destroyed, and blocks skipped.
TEST_F(OpponentBehaviourTest, BlockChoiceFromTheGridIsTheScansChoice) {
  GameObject* parent = GameObject::Create("Blocks");
  engine::Transform* blocks = parent->transform();
  GameObject* elsewhere = GameObject::Create("Stack");
  std::vector<engine::Transform*> made;
  // Appends a block as the last child and remembers it in made. The index in made is the order of
  // creation and stays fixed while the order among the children changes, so the steps below can
  // name a block whatever has happened to its siblings.
  auto add = [&](glm::vec3 at) {
    engine::Transform* t = GameObject::Create("B", blocks)->transform();
    t->SetPosition(at);
    made.push_back(t);
  };
  // Blocks lie 1.2 apart from -6 to 7.2 on both axes, and the one in column x of row z is made[z *
  // 12 + x]. The 144 blocks take indices 0 to 143, so the extra one added next is made[144].
  for (int z = 0; z < 12; ++z)
    for (int x = 0; x < 12; ++x) add({x * 1.2f - 6, (x + z) % 3 == 0 ? 0.3f : 0.0f, z * 1.2f - 6});
  add({-6, 0, -6});  // a twin of the first block: equally near everywhere, later among the children
  // One grid serves every step below and is never told about a change, so it has to notice by
  // itself what happened to the children since its last use. A new grid per step would test only
  // the first build.
  Client::NearestBlockIndex grid;
  Client::SkippedBlocks none;
  // The points include places on a block's spot, such as the origin, places midway between four
  // spots, such as (-0.6, -0.6), and places far outside the field, such as (40, -3).
  const glm::vec3 points[] = {{0, 0, 0},   {-0.6f, 0, -0.6f}, {-6, 0, -6}, {7.2f, 0.1f, 7.2f}, {40, 0, -3},
                              {-30, 5, 30}, {0.3f, 2, 5.1f},   {3, 0, -6.6f}};
  // Asks for the same choice twice, first without a grid, which gives the reference, and then with
  // it. The pointers are compared and not the distances, so a tie settled differently by the grid
  // also fails.
  auto expectSame = [&](const char* when, const Client::SkippedBlocks& skipped) {
    for (const glm::vec3& p : points) {
      const engine::Transform* scan =
          Client::Systems::EnemyAiSystem::GetBlockExcept(blocks, p, Client::EnemyFindBlockType::Melee, skipped);
      const engine::Transform* fromGrid =
          Client::Systems::EnemyAiSystem::GetBlockExcept(blocks, p, Client::EnemyFindBlockType::Melee, skipped, &grid);
      EXPECT_EQ(fromGrid, scan) << when << " at " << p.x << ", " << p.y << ", " << p.z;
    }
  };
  expectSame("a fresh field", none);
  made[0]->SetParent(elsewhere->transform());  // picked up: the twin is the nearest at its place
  made[77]->SetParent(elsewhere->transform());
  expectSame("two blocks taken", none);
  made[0]->SetParent(blocks);  // laid back: now the last child, behind its twin
  expectSame("one laid back", none);
  made[30]->SetPosition({0.1f, 0, 0.1f});
  expectSame("one moved", none);
  // Changes nothing but the order of the children: no block moves and their number stays the same,
  // yet the winner of a tie can change.
  made[144]->SetSiblingIndex(0);
  expectSame("the twin put first", none);
  Client::SkippedBlocks skipped;
  skipped.Add(made[30]);
  skipped.Add(made[144]);
  expectSame("some skipped", skipped);
  // The pointer made[31] dangles from here on. The steps below use other indices, and new steps
  // must avoid 31 too.
  engine::GameObject::DestroyImmediate(made[31]->gameObject());
  expectSame("one destroyed", none);
  add({2.4f, 0, 1.2f});  // respawned where blocks were taken: new children at the end
  add({-0.6f, 0.3f, -0.6f});
  expectSame("two new blocks", none);
  made[50]->SetParent(elsewhere->transform());
  add({0.6f, 0, 0.6f});
  made[40]->SetPosition({-2.2f, 0, 3.1f});
  expectSame("one taken, one moved and one new in the same frame", none);
  // For the point (40, 0, -3) this block becomes the nearest, about 31.8 away against 32.8 for the
  // field's edge, so a grid that kept its old bounds would give a different answer.
  add({25, 0, 25});
  expectSame("a new block off the field", none);
  for (int k = 0; k < 60; ++k) {  // taken and respawned at its place, over and over
    engine::Transform* taken = made[static_cast<size_t>(60 + k)];
    // Copied before the block changes parent, so that the replacement lies at the same place. The
    // loop covers made[60] to made[119] and compares after every fifteenth replacement, four times
    // in all, so the grid has many changes to catch up with at once.
    const glm::vec3 at = taken->position();
    taken->SetParent(elsewhere->transform());
    add(at);
    if (k % 15 == 14) expectSame("blocks taken and respawned", none);
  }
  Client::SkippedBlocks all;
  GameObject* lone = GameObject::Create("Lone");
  GameObject::Create("B", lone->transform())->transform()->SetPosition({1, 0, 1});
  all.Add(lone->transform()->GetChild(0));
  // The grid last used for the big field is now handed a different parent, so it must not answer
  // with a block of the old one.
  EXPECT_EQ(Client::Systems::EnemyAiSystem::GetBlockExcept(lone->transform(), {0, 0, 0}, Client::EnemyFindBlockType::Melee,
                                                           all, &grid),
            lone->transform()->GetChild(0))
      << "every block skipped: the skipped ones count again";
}

TEST_F(OpponentBehaviourTest, AnOpponentCollectsBlocksThenClimbsTheLedgeToTheNextStage) {
  BuildTwoStages();
  // Five blocks in a row at z 1, with x from -3 to 3. Three are enough to reach the top floor at
  // 0.9, so the opponent can climb without emptying the stage.
  for (int i = 0; i < 5; ++i) AddBlock(bottom, {-3.0f + 1.5f * i, 0, 1});
  AddBlock(top, {3, 0.9f, 12});
  AddOpponentBody({0, 0, -4});
  BakeNavMesh();
  StartOpponents();
  engine::LogCapture log;
  SpawnAndActivate(1);
  const Entity e = OpponentEntity(0);
  // States can last a single frame, so they are gathered in every evaluation of the condition;
  // looking at the state afterwards would show only FindBox.
  std::set<EnemyAiState> seen;
  const bool climbed = RunUntil(
      [&] {
        seen.insert(EnemyOf(e).aiState);
        // Both parts are needed: the stage number shows that it arrived, and FindBox that the
        // climb is over and it is choosing again.
        return EnemyOf(e).currentStageId == 1 && EnemyOf(e).aiState == EnemyAiState::FindBox;
      },
      30);
  ASSERT_TRUE(climbed) << "the opponent reaches the next stage within 30 s";
  EXPECT_TRUE(seen.count(EnemyAiState::MoveToBox)) << "it fetched blocks";
  EXPECT_TRUE(seen.count(EnemyAiState::MoveToTransitionPoint)) << "it ran to the climbing point";
  EXPECT_TRUE(seen.count(EnemyAiState::MoveToNextStage)) << "and climbed";
  EXPECT_TRUE(log.Contains("tran point |d:")) << "the start of the climb is logged";
  EXPECT_EQ(EnemyOf(e).currentStage.get(), top) << "its current stage is the top one";
  EXPECT_EQ(EnemyOf(e).nextStage.get(), nullptr) << "with none above";
  Frames(10);
  EXPECT_EQ(CharacterOf(e).stage.get(), top) << "the ground check stands it on the top stage";
  EXPECT_TRUE(CharacterOf(e).view->navAgent->enabled()) << "the agent steers it again";
  EXPECT_EQ(CharacterOf(e).view->animatorMove->moveType, Client::CharacterAnimatorMove::MoveType::None)
      << "the root motion no longer moves it";
  EXPECT_FALSE(EnemyOf(e).isLookState) << "it stopped turning toward the ledge's end";
  // Compared with what it carries now and not with a fixed number, because the test does not
  // prescribe how many blocks it collects before climbing.
  const int carried = CharacterOf(e).boxCount;
  EXPECT_TRUE(RunUntil([&] { return CharacterOf(e).boxCount > carried; }, 10))
      << "on the top stage it collects again";
}

TEST_F(OpponentBehaviourTest, OnTheLastStageItNeverHeadsForALedge) {
  BuildOneStage();
  AddTransition(bottom, {0, 0, 6}, {0, 0.9f, 9});  // a stray climbing point on the top stage
  for (int i = 0; i < 4; ++i) AddBlock(bottom, {-4.5f + 3.0f * i, 0, 3});
  AddOpponentBody({0, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(1);
  const Entity e = OpponentEntity(0);
  // Ten blocks are far more than the three a climb to 0.9 takes, so a lack of height cannot be the
  // reason why it stays off the ledge.
  GiveBlocks(e, 10);
  ActivateAll();
  std::set<EnemyAiState> seen;
  // The condition is never true, so this runs the full 8 s and serves only to record the states;
  // its result is ignored on purpose.
  RunUntil([&] { seen.insert(EnemyOf(e).aiState); return false; }, 8);
  EXPECT_FALSE(seen.count(EnemyAiState::MoveToTransitionPoint)) << "no ledge run from the top stage";
  EXPECT_FALSE(seen.count(EnemyAiState::MoveToNextStage)) << "no climb from the top stage";
  EXPECT_GT(CharacterOf(e).boxCount, 10) << "it keeps collecting blocks";
}

// At the climbing point's start distance the opponent climbs, unless it is too low for the
// next stage in that same frame (blocks knocked off on the way).
TEST_F(OpponentBehaviourTest, AtTheClimbingPointItClimbsOnlyWhenHighEnough) {
  // Height and distance are varied independently. The next floor is 0.9 up, which three blocks
  // reach and two do not. A distance of 0.5 counts as having arrived and 2.5 as still on the way.
  // The field next is the state requested after one frame, with None meaning that it simply keeps
  // running.
  struct Case {
    const char* what;
    int blocks;
    float distance;  // from the climbing point's start
    EnemyAiState next;
    bool logged;
  };
  const Case cases[] = {
      {"high enough, at the start point", 3, 0.5f, EnemyAiState::MoveToNextStage, true},
      {"too low, at the start point", 2, 0.5f, EnemyAiState::FindBox, true},
      {"high enough, still on the way", 3, 2.5f, EnemyAiState::None, false},
      {"too low, still on the way", 2, 2.5f, EnemyAiState::FindBox, false},
  };
  BuildTwoStages();
  for (size_t i = 0; i < std::size(cases); ++i) AddOpponentBody({-4.5f + 3.0f * i, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnAndActivate(static_cast<int>(std::size(cases)));
  // Lets the start sequence pass before the states are overwritten below.
  Frames(3);
  int loggedCases = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Entity e = OpponentEntity(static_cast<int>(i));
    GiveBlocks(e, cases[i].blocks);
    Client::Enemy& enemy = EnemyOf(e);
    // The climbing point starts at z 4.5, so a distance of 0.5 puts the opponent at z 4 and 2.5
    // puts it at z 2.
    Place(e, 0, 4.5f - cases[i].distance);
    // Puts the opponent into the middle of a ledge run by hand. The pending request has to be
    // cleared as well, or it would replace the forced state in the next frame and the climbing
    // rule would not be reached.
    enemy.aiState = EnemyAiState::MoveToTransitionPoint;
    enemy.newAiState = EnemyAiState::None;
    enemy.transitionPoint = climb;
    enemy.destinationPoint = climb->startPoint;
    enemy.isMoveState = true;
    loggedCases += cases[i].logged ? 1 : 0;
  }
  // Opened after the setup, so that it holds the lines of the one frame under test.
  engine::LogCapture log;
  Frames(1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(EnemyOf(OpponentEntity(static_cast<int>(i))).newAiState, cases[i].next) << cases[i].what;
  int logged = 0;
  // rfind with start position 0 matches only at the beginning of a line, which makes it a prefix
  // test. Two of the four cases expect such a line.
  for (const std::string& line : log.Lines()) logged += line.rfind("tran point |d:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(logged, loggedCases) << "each arrival at the start distance is logged, also when the climb is called off";
}

// An opponent whose body stands on another stage than the one it counts on (a climb called
// off up on the ledge, a fall) goes on from the stage it stands on.
TEST_F(OpponentBehaviourTest, ItGoesOnFromTheStageItStandsOn) {
  BuildTwoStages();
  AddBlock(bottom, {0, 0, 0});
  GameObject* upper = AddBlock(top, {2, 0.9f, 12});
  AddOpponentBody({0, 0.9f, 10});  // up on the top stage from the start
  BakeNavMesh();
  StartOpponents();
  SpawnAndActivate(1);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToBox; }, 1));
  EXPECT_EQ(CharacterOf(e).stage.get(), top) << "the ground check stands it on the top stage";
  EXPECT_EQ(EnemyOf(e).currentStageId, 1) << "it counts on the stage it stands on";
  EXPECT_EQ(EnemyOf(e).currentStage.get(), top);
  EXPECT_EQ(EnemyOf(e).targetBox.get(), upper->transform()) << "and fetches a block it can reach";
}

TEST_F(OpponentBehaviourTest, ABlockTakenBySomeoneElseSendsItBackToChoose) {
  BuildOneStage();
  // The first block is 8 units from the opponent and the second about 9.4, so the order of choice
  // is fixed.
  GameObject* first = AddBlock(bottom, {0, 0, 4});
  AddBlock(bottom, {5, 0, 4});
  AddOpponentBody({0, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnAndActivate(1);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToBox; }, 1));
  ASSERT_EQ(EnemyOf(e).targetBox.get(), first->transform()) << "the nearest block first";
  // Both marks of a pick-up are set: the tag, and the removal from the stage's blocks, which keeps
  // it out of the next choice.
  first->tag = Client::kTagFound;  // picked up by another runner
  first->transform()->SetParent(nullptr);
  Frames(1);
  EXPECT_EQ(EnemyOf(e).newAiState, EnemyAiState::FindBox) << "a block that was found is not fetched any more";
  // One frame turns the request into FindBox and a new block is chosen there; the next frame sets
  // off toward it.
  Frames(2);
  EXPECT_EQ(EnemyOf(e).targetBox->position().x, 5) << "it heads for the other block";
}

// ---- chasing ------------------------------------------------------------------------

struct ChaseCase {
  const char* what;
  EnemyType own;
  enum Target { Player, CalmOpponent, AggressiveOpponent } target;
  int ownBlocks;
  int targetBlocks;
  bool chases;
};

class OpponentChaseTest : public OpponentBehaviourTest, public testing::WithParamInterface<ChaseCase> {};

// One stage without blocks, so that only a chase can make the opponent move; the target
// stands two units away, inside the sight trigger.
TEST_P(OpponentChaseTest, OnlyAnAggressiveOpponentChasesAndOnlyRicherRunnersThatAreNotAggressive) {
  const ChaseCase& c = GetParam();
  BuildOneStage();
  // Added first, so the opponent under test has id 0 and a target opponent has id 1. A player
  // needs no spawn command, which is why the list of ids depends on the target.
  AddOpponentBody({0, 0, 0}, c.own);
  Client::CharacterView* targetView = nullptr;
  if (c.target == ChaseCase::Player) {
    targetView = AddPlayer({2, 0, 0});
  } else {
    targetView = AddOpponentBody({2, 0, 0}, c.target == ChaseCase::AggressiveOpponent ? EnemyType::Aggresive
                                                                                         : EnemyType::Calm);
  }
  BakeNavMesh();
  StartOpponents();
  SpawnCommands(c.target == ChaseCase::Player ? std::vector<int>{0} : std::vector<int>{0, 1});
  Frames(1);
  const Entity e = OpponentEntity(0);
  const Entity target = targetView->GetEntity();
  GiveBlocks(e, c.ownBlocks);
  GiveBlocks(target, c.targetBlocks);
  ActivateAll();
  Frames(6);
  // Checked first, because the cases without a chase would otherwise pass merely for want of a
  // visible target.
  ASSERT_TRUE(world.Get<Client::CharacterEye>(e).hasTarget) << c.what << ": the target is in sight";
  EXPECT_EQ(EnemyOf(e).aiState == EnemyAiState::MoveToCharacter, c.chases) << c.what;
  if (!c.chases) return;
  EXPECT_EQ(EnemyOf(e).destinationPoint.get(), targetView->transform()) << "it runs at the target";
  EXPECT_TRUE(EnemyOf(e).isMoveState) << "steered by its agent";
  // Once the target carries no more than the chaser, the chase ends.
  world.Get<Client::CharacterDelBoxCmd>(target).amount = c.targetBlocks - c.ownBlocks;
  // The command above takes away exactly the difference: a target with 3 blocks against a chaser
  // with 1 loses 2, and both then hold 1. Being equal is already enough to end the chase.
  Frames(3);
  EXPECT_NE(EnemyOf(e).aiState, EnemyAiState::MoveToCharacter) << c.what << ": no chase of an equal runner";
}

// The rows without a chase each break one condition: the target is as rich, poorer or itself
// aggressive, or the opponent is calm. The second chasing row shows that an opponent can be a
// target as well as a player.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpponentChaseTest,
    testing::Values(
        ChaseCase{"aggressive, richer player", EnemyType::Aggresive, ChaseCase::Player, 1, 3, true},
        ChaseCase{"aggressive, player as rich", EnemyType::Aggresive, ChaseCase::Player, 2, 2, false},
        ChaseCase{"aggressive, poorer player", EnemyType::Aggresive, ChaseCase::Player, 3, 1, false},
        ChaseCase{"aggressive, richer calm opponent", EnemyType::Aggresive, ChaseCase::CalmOpponent, 0, 2, true},
        ChaseCase{"aggressive, richer aggressive opponent", EnemyType::Aggresive, ChaseCase::AggressiveOpponent, 0, 4,
                  false},
        ChaseCase{"calm, richer player", EnemyType::Calm, ChaseCase::Player, 0, 4, false}));

TEST_F(OpponentBehaviourTest, NobodyChasesBeforeTheRaceStarts) {
  BuildOneStage();
  AddOpponentBody({0, 0, 0}, EnemyType::Aggresive);
  AddPlayer({2, 0, 0});
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(1);
  // The player holds 3 blocks and the opponent none, so apart from the missing start command every
  // condition for a chase is met.
  GiveBlocks(PlayerEntity(), 3);
  Frames(30);
  const Entity e = OpponentEntity(0);
  ASSERT_TRUE(world.Get<Client::CharacterEye>(e).hasTarget) << "the richer player is in sight";
  EXPECT_EQ(EnemyOf(e).aiState, EnemyAiState::None) << "the opponent still waits for the race start";
  EXPECT_FALSE(Running(e)) << "standing still";
}

TEST_F(OpponentBehaviourTest, AnOpponentEliminatedWhileChasingSinksAndDisappearsForGood) {
  BuildOneStage();
  AddOpponentBody({0, 0, 0}, EnemyType::Aggresive);
  AddPlayer({2, 0, 0});
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(1);
  const Entity e = OpponentEntity(0);
  GiveBlocks(PlayerEntity(), 3);
  ActivateAll();
  ASSERT_TRUE(RunUntil([&] { return EnemyOf(e).aiState == EnemyAiState::MoveToCharacter; }, 1)) << "it chases";
  // Measured before the death, as the reference for the depth of the fall.
  const float y0 = runnertest::RunnerLevel::Feet(CharacterOf(e).view).y;
  // Get creates the component if the entity lacks it, so this call alone raises the flag. For the
  // same reason a check that must not change the world has to use Has.
  world.Get<Client::DieFlag>(e);
  Frames(1);
  Client::CharacterView* view = CharacterOf(e).view;
  EXPECT_EQ(EnemyOf(e).aiState, EnemyAiState::Die) << "it dies in the next turn";
  EXPECT_FALSE(EnemyOf(e).isMoveState) << "and stops moving";
  EXPECT_FALSE(view->navAgent->enabled()) << "its agent is off";
  EXPECT_FALSE(Running(e)) << "no run animation";
  Frames(35);  // 0.7 s in
  const float halfway = runnertest::RunnerLevel::Feet(view).y;
  // Half of the 1.4 s has passed. The bounds are wide, so they prove that it is on its way down
  // without fixing the shape of the movement.
  EXPECT_LT(halfway, y0 - 1) << "it is sinking";
  EXPECT_GT(halfway, y0 - 10) << "not yet at the bottom";
  EXPECT_TRUE(view->gameObject()->activeSelf()) << "still shown while sinking";
  Frames(40);  // 1.5 s in
  EXPECT_NEAR(runnertest::RunnerLevel::Feet(view).y, y0 - 10, 0.01f) << "10 units down after 1.4 s";
  EXPECT_FALSE(view->gameObject()->activeSelf()) << "then the body is hidden";
  // The player still carries more blocks than the opponent, so the reason to chase persists and
  // Die has to hold against it.
  Frames(60);
  EXPECT_EQ(EnemyOf(e).aiState, EnemyAiState::Die) << "Die is final";
  EXPECT_EQ(EnemyOf(e).newAiState, EnemyAiState::None) << "nothing else is asked for, no chase";
}

TEST_F(OpponentBehaviourTest, TypeSwitchingTogglesTheTemperEveryPeriodOnceTheRaceRuns) {
  BuildOneStage();
  AddOpponentBody({0, 0, 0});
  auto* enemyView = OpponentView(0)->gameObject()->GetComponent<Client::EnemyView>();
  // The view carries the settings: whether to switch, and the length of the period. The field of
  // the same name in Enemy is the running timer, which the check before the race expects to be 0.
  enemyView->shouldSwitchTypeWithPeriod = true;
  enemyView->switchTypePeriod = 1;
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(100);  // 2 s before the race
  const Entity e = OpponentEntity(0);
  EXPECT_EQ(EnemyOf(e).enemyType, EnemyType::Calm) << "no switching before the race";
  EXPECT_EQ(EnemyOf(e).switchTypePeriod, 0) << "the timer waits for the race";
  ActivateAll();
  Frames(1);
  std::vector<float> switchTimes;
  EnemyType last = EnemyOf(e).enemyType;
  // With a frame of 0.02 s the 160 frames make 3.2 s, enough for switches near 1, 2 and 3 s but
  // not for a fourth near 4 s.
  for (int i = 1; i <= 160; ++i) {  // 3.2 s of race
    Frames(1);
    if (EnemyOf(e).enemyType != last) {
      last = EnemyOf(e).enemyType;
      switchTimes.push_back(i * kFrame);
      EXPECT_EQ(EnemyOf(e).newAiState, EnemyAiState::FindBox) << "a switch makes it choose afresh";
    }
  }
  // Must stop the test on a wrong count, since the entries are indexed below.
  ASSERT_EQ(switchTimes.size(), 3u) << "three switches in 3.2 s with a period of 1 s";
  EXPECT_NEAR(switchTimes[0], 1.0f, 0.05f) << "the first after one period";
  EXPECT_NEAR(switchTimes[1] - switchTimes[0], 1.0f, 0.05f) << "then every period";
  // An odd number of switches starting from Calm ends on Aggresive.
  EXPECT_EQ(EnemyOf(e).enemyType, EnemyType::Aggresive) << "Calm, Aggresive, Calm, Aggresive";
}

// Destinations are set for all opponents together, on the frames in which the accumulated
// frame time reaches 0.3 s; what is left over counts toward the next refresh. Here every
// destination is refused (the bodies are not in the scene's navigation), so each refresh
// writes one error line per opponent.
TEST_F(OpponentBehaviourTest, DestinationsAreRefreshedTogetherEveryThreeTenthsOfASecond) {
  struct Case {
    const char* what;
    std::vector<float> frames;
    std::vector<int> refreshes;  // 1-based frame numbers
  };
  // Traced for 0.13 s: the sum reaches 0.39 in frame 3 and leaves 0.09, then 0.35 in frame 5
  // leaving 0.05, 0.31 in frame 7 leaving 0.01, and 0.40 in frame 10. In the second case 0.26 s
  // alone would be too short, so the refresh in frame 2 proves that the remainder of frame 1 was
  // kept.
  const Case cases[] = {
      {"0.13 s frames", std::vector<float>(10, 0.13f), {3, 5, 7, 10}},
      {"a long frame leaves its remainder", {0.65f, 0.26f}, {1, 2}},
      {"0.25 s frames", std::vector<float>(5, 0.25f), {2, 3, 4, 5}},
  };
  BuildOneStage();
  GameObject* target = GameObject::Create("Target");
  std::vector<Client::CharacterView*> bodies = {AddOpponentBody({0, 0, 0}), AddOpponentBody({2, 0, 0})};
  for (const Case& c : cases) {
    // A world and a system of its own for each case, so the accumulated time starts from zero and
    // no other system takes part. The bodies are shared by all cases.
    engine::ecs::World paced;
    engine::ecs::Systems systems(paced);
    systems.Add<Client::Systems::EnemyAiSystem>();
    systems.Inject(&stagesService).Inject(sceneData);
    systems.Init();
    for (Client::CharacterView* body : bodies) {
      const Entity e = paced.NewEntity();
      Client::Enemy& enemy = paced.Get<Client::Enemy>(e);
      enemy.view = body->gameObject()->GetComponent<Client::EnemyView>();
      enemy.isMoveState = true;  // steering, in a state without rules of its own
      enemy.destinationPoint = target->transform();
      paced.Get<Client::Character>(e).view = body;
      paced.Get<Client::CharacterEye>(e);
      paced.Get<Client::EnemyAiDefault>(e);
    }
    std::vector<int> refreshes;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // A new capture per frame, so the counts belong to that frame alone.
      engine::LogCapture log;
      // The system is run directly and not through Frames, so the frame time has to be set by
      // hand.
      engine::Time::deltaTime = c.frames[i];
      systems.Run();
      const int a = log.Count("NavAgent| false destination Enemy0");
      const int b = log.Count("NavAgent| false destination Enemy1");
      EXPECT_EQ(a, b) << c.what << ", frame " << i + 1 << ": both opponents refresh in the same frame";
      if (a > 0) refreshes.push_back(static_cast<int>(i) + 1);
      EXPECT_LE(a, 1) << c.what << ": at most one refresh per frame";
    }
    EXPECT_EQ(refreshes, c.refreshes) << c.what;
    systems.Destroy();
  }
}

TEST_F(OpponentBehaviourTest, AtTheMatchsEndTheBehaviourIsTakenAway) {
  BuildOneStage();
  AddBlock(bottom, {0, 0, 4});
  AddOpponentBody({-2, 0, 0});
  AddOpponentBody({2, 0, 0});
  AddPlayer({0, 0, -4});
  BakeNavMesh();
  StartOpponents();
  SpawnCommands({0});
  Frames(1);
  // Changed between the two spawns, with a frame in between, so opponent 0 gets the default
  // behaviour and opponent 1 the bridge behaviour. One request can then be checked against both.
  sceneData->enemyAiType = Client::EnemyAiType::BlockBridge;
  SpawnCommands({1});
  Frames(1);
  ActivateAll();
  Frames(30);
  const Entity opponents[] = {OpponentEntity(0), OpponentEntity(1)};
  // Confirms that the behaviours were there, since the checks for their absence below would
  // otherwise prove nothing.
  ASSERT_TRUE(world.Has<Client::EnemyAiDefault>(opponents[0]));
  ASSERT_TRUE(world.Has<Client::Enemy_AiBridge>(opponents[1]));
  for (const Entity e : {opponents[0], opponents[1], PlayerEntity()}) world.Get<Client::Character_ClearControl>(e);
  Frames(1);
  for (const Entity e : opponents) {
    EXPECT_FALSE(world.Has<Client::EnemyAiDefault>(e)) << "no default behaviour";
    EXPECT_FALSE(world.Has<Client::Enemy_AiBridge>(e)) << "no bridge behaviour";
    EXPECT_FALSE(world.Has<Client::Character_GroundCheck>(e)) << "no ground check";
    EXPECT_FALSE(world.Has<Client::NavAgentSync>(e)) << "no navigation sync";
    EXPECT_FALSE(world.Has<Client::Character_ClearControl>(e)) << "the request is consumed";
    EXPECT_FALSE(CharacterOf(e).view->navAgent->enabled()) << "the agent is off";
    EXPECT_FALSE(Running(e)) << "the run animation is reset";
    EXPECT_TRUE(world.Has<Client::Enemy>(e)) << "it stays an opponent";
  }
  // Compared for exact equality after 30 more frames, so even a slight drift of the body would
  // fail.
  const glm::vec3 stopped = runnertest::RunnerLevel::Feet(CharacterOf(opponents[0]).view);
  Frames(30);
  EXPECT_EQ(runnertest::RunnerLevel::Feet(CharacterOf(opponents[0]).view), stopped) << "it does not move any more";
}

}  // namespace
}  // namespace opponenttest
