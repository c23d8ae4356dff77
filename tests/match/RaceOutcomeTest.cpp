/*
 * Plays short races in a small level, stepping frames by hand, and checks what follows from the
 * way a race ends. An outcome arrives as a win or fail command on a new entity: that frame turns
 * the state to game over, the next stops and ranks the runners, and the podium and then the
 * results screen follow. The number and length of the frames between two checks are therefore part
 * of each expectation. Later fixtures reuse the same level for the delayed checks that follow an
 * elimination and for the ranking alone.
 */
#include <gtest/gtest.h>

#include "match/GameStateSystem.h"
#include "match/MatchTestSupport.h"
#include "match/Visibility.h"
#include "runners/WaterView.h"

namespace matchtest {
namespace {

using namespace Client;

class MatchRaceTest : public MatchLevel {
 protected:
  // These tests time the podium from the outcome; the moment before it has a test of its own.
  void SetUp() override {
    MatchLevel::SetUp();
    // The moment's length is a static of the system, so it outlives a test. At zero, the podium is
    // shown in the same frame as the ranking, and the tests can count frames from the outcome.
    Systems::GameStateSystem::momentSeconds = 0;
  }
  void TearDown() override {
    // Put back even for tests that changed it themselves, so the next test in the process does not
    // inherit a zero moment.
    Systems::GameStateSystem::momentSeconds = kMomentSeconds;
    MatchLevel::TearDown();
  }
  static constexpr float kMomentSeconds = 1.6f;

  // A level with two stages, the player and two opponents on the bottom one; the race runs.
  void StartWithRunners() {
    bottom = AddStage(0);
    top = AddStage(2.1f);
    // The stacks of 2, 5 and 0 blocks fix the order on the shared stage: enemyA, player, enemyB. A
    // test that wants the player first has to set the crown flag.
    player = AddRunner("Player", bottom, 2, true);
    enemyA = AddRunner("EnemyA", bottom, 5);
    enemyB = AddRunner("EnemyB", bottom, 0);
    Start();
    StartRace();
  }
  // Dereferences the first GameState without a check, so it may be called only while the level
  // holds one.
  const GameState& Race() { return *First<GameState>(); }

  StageView* bottom = nullptr;
  StageView* top = nullptr;
  Entity player = -1, enemyA = -1, enemyB = -1;
};

TEST_F(MatchRaceTest, TheOutcomeCommandsEndTheRaceAndALossInTheSameFrameWins) {
  struct Case {
    const char* what;
    bool win;
    bool fail;
    bool expectWin;
  };
  for (const Case c : {Case{"a win", true, false, true}, Case{"a loss", false, true, false},
                       Case{"a win and a loss together", true, true, false}}) {
    SCOPED_TRACE(c.what);
    Restart();
    StartWithRunners();
    ASSERT_EQ(Race().state, GameState::State::Run);
    Frames(10);
    EXPECT_EQ(Race().state, GameState::State::Run) << "the race runs until an outcome is reported";
    // Both commands are created before the single frame below, so in the third case the system
    // meets a win and a loss together and has to choose; the loss prevails.
    if (c.win) world.Get<GameWinCmd>(world.NewEntity());
    if (c.fail) world.Get<GameFailCmd>(world.NewEntity());
    Frame();
    EXPECT_EQ(Race().state, GameState::State::GameOver) << "the outcome ends the race in the frame it is seen";
    EXPECT_EQ(Race().isWin, c.expectWin) << (c.expectWin ? "the match is won" : "the match is lost");
  }
}

TEST_F(MatchRaceTest, GameOverStopsEveryRunnerRanksThemAndReportsTheFinishOnce) {
  StartWithRunners();
  // Flagged before the outcome, so the checks below also prove that elimination takes a runner out
  // of neither the stopping nor the ranking.
  world.Get<DieFlag>(enemyB);  // eliminated runners are stopped too
  world.Get<GameWinCmd>(world.NewEntity());
  Frame();  // the outcome is found
  EXPECT_TRUE(probe->finishEvents.back().empty()) << "the finish is reported in the frame after the outcome";
  EXPECT_EQ(Count<Character_ClearControl>(), 0) << "nobody is stopped yet";

  Frame();  // game over, first step
  // The probe keeps one list of events per frame and back() is the latest. Comparing with a
  // one-element list checks both the count and the win it carries.
  EXPECT_EQ(probe->finishEvents.back(), std::vector<bool>{true}) << "one finish event carrying the win";
  for (const Entity e : {player, enemyA, enemyB})
    EXPECT_TRUE(world.Has<Character_ClearControl>(e)) << "runner " << e << " is told to stop";
  EXPECT_TRUE(leaderboard.isActualData) << "the ranking is made in the same frame";
  EXPECT_EQ(leaderboard.list.size(), 3u) << "every runner is ranked, the eliminated one included";
  EXPECT_FALSE(Shown(sceneData->levelArrow)) << "the direction arrow is hidden";
  EXPECT_TRUE(Shown(pedestal)) << "the podium is shown";
  EXPECT_EQ(sceneData->gameOverCamera->priority, 11) << "the podium camera takes over";

  world.Get<GameFailCmd>(world.NewEntity());  // an opponent reaches the crown after the end
  Frames(200);
  EXPECT_TRUE(Race().isWin) << "outcomes reported after the end change nothing";
  int finishes = 0;
  // Adds up the lists of all frames, because a second event in some frame in between would not
  // show in back().
  for (const auto& seen : probe->finishEvents) finishes += static_cast<int>(seen.size());
  EXPECT_EQ(finishes, 1) << "exactly one finish event per match";
}

TEST_F(MatchRaceTest, TheBestThreeStandOnThePodiumTwoFramesAfterTheOutcome) {
  StartWithRunners();
  // Without the crown the player's 2 blocks would rank behind enemyA's 5, so the first place below
  // depends on this flag.
  world.Get<Character>(player).isWinner = true;
  world.Get<GameWinCmd>(world.NewEntity());
  Frame();  // the outcome
  Frame();  // stop and rank
  // The ranking frame shows the podium but does not move the runners yet; that takes one more
  // frame, hence the check before and after it.
  const CharacterView* playerView = world.Get<Character>(player).view;
  EXPECT_NE(playerView->transform()->position(), pedestal->characterPoints[0]->position())
      << "the podium is not filled in the frame of the ranking";

  Frame();  // two frames after the outcome
  // Ranked: the crown first, then by blocks on the same stage: enemyA (5 blocks), enemyB.
  const Entity byPlace[] = {player, enemyA, enemyB};
  for (int k = 0; k < 3; ++k) {
    const CharacterView* view = world.Get<Character>(byPlace[k]).view;
    const engine::Transform* point = pedestal->characterPoints[k];
    EXPECT_NEAR(glm::distance(view->transform()->position(), point->position()), 0, 1e-4) << "place " << k << " stands on its point";
    // A quaternion and its negative describe the same rotation, so their dot product may be 1 or
    // -1. Squaring it accepts both: (-1) * (-1) is 1, while a differing rotation gives less.
    EXPECT_NEAR(glm::dot(view->transform()->rotation(), point->rotation()) * glm::dot(view->transform()->rotation(), point->rotation()), 1, 1e-4)
        << "place " << k << " faces the way of its point";
    EXPECT_FALSE(Shown(view->boxParent->gameObject())) << "place " << k << " stands without its stack";
  }
}

TEST_F(MatchRaceTest, AMomentOnTheCrownsWinnerComesBeforeThePodium) {
  ASSERT_EQ(Systems::GameStateSystem::momentSeconds, 0.0f);
  // SetUp has zeroed the length, so it is restored before the first race; otherwise the podium
  // would appear at once and there would be no label to read.
  Systems::GameStateSystem::momentSeconds = kMomentSeconds;
  struct Case {
    const char* what;
    bool playerWins;
    const char* text;
  };
  for (const Case c : {Case{"the player's crown", true, "CROWN!"}, Case{"a rival's crown", false, "TOOK THE CROWN"}}) {
    SCOPED_TRACE(c.what);
    Restart();
    StartWithRunners();
    const Entity winner = c.playerWins ? player : enemyA;
    // The command says only whether the player won. The crown flag says who did, and it puts
    // enemyA first on the podium in the second case.
    world.Get<Character>(winner).isWinner = true;
    if (c.playerWins) {
      world.Get<GameWinCmd>(world.NewEntity());
    } else {
      world.Get<GameFailCmd>(world.NewEntity());
    }
    Frame();  // the outcome
    Frame();  // stop, rank, and the moment begins
    const engine::UiLabel* label = canvasView->gameScreen->momentLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(Shown(label->gameObject())) << "the race screen says what happened";
    EXPECT_NE(label->text.find(c.text), std::string::npos) << label->text;
    EXPECT_FALSE(Shown(pedestal)) << "the podium waits for the moment";
    EXPECT_NE(sceneData->gameOverCamera->priority, 11) << "the race camera stays live";
    // The moment began in the frame before. Six steps of 0.25 s reach 1.5 s, still short of 1.6 s;
    // the seventh reaches 1.75 s and ends it.
    for (int i = 0; i < 6; ++i) Frame(0.25f);  // 1.5 s
    EXPECT_FALSE(Shown(pedestal)) << "the moment lasts its 1.6 s";
    Frame(0.25f);
    EXPECT_TRUE(Shown(pedestal)) << "then the podium";
    EXPECT_EQ(sceneData->gameOverCamera->priority, 11) << "with its camera";
    EXPECT_FALSE(Shown(label->gameObject())) << "and the moment's words gone";
    const CharacterView* view = world.Get<Character>(winner).view;
    // With a moment in between, the podium is already filled in the frame that shows it, so no
    // further frame is needed here.
    EXPECT_NEAR(glm::distance(view->transform()->position(), pedestal->characterPoints[0]->position()), 0, 1e-4)
        << "the winner stands on the first place";
  }
}

TEST_F(MatchRaceTest, ALossToTheWaterIsWatchedFromAboveAndThePodiumStandsOnTheSurface) {
  Systems::GameStateSystem::momentSeconds = kMomentSeconds;
  StartWithRunners();
  // The race camera, and water risen well over the podium's foot (at y 0).
  GameObject* follow = GameObject::Create("FollowCamera");
  auto* raceCamera = follow->AddComponent<engine::VirtualCamera>();
  raceCamera->follow = world.Get<Character>(player).view->transform();
  // The height of 6 is what the camera should keep above the water: 9 + 6 = 15. Measured from the
  // body at y 7 it would be 13, so the check below tells the two apart.
  raceCamera->followOffset = {0, 6, -8};
  GameObject* water = GameObject::Create("Water", nullptr);
  water->transform()->SetPosition({0, 9, 0});
  sceneData->waterView = water->AddComponent<WaterView>();
  // Shown by hand first, so that finding it hidden later proves the race's end hid it.
  Visibility::SetShown(canvasView->playerCounterPopup, true);
  const glm::vec3 podiumCameraAt{3, 12, -4};
  sceneData->gameOverCamera->transform()->SetPosition(podiumCameraAt);

  // The player's body has sunk below the surface.
  CharacterView* body = world.Get<Character>(player).view;
  body->transform()->SetPosition({1, 7, 2});
  world.Get<DieFlag>(player);
  world.Get<GameFailCmd>(world.NewEntity());
  Frame();  // the outcome
  Frame();  // stop, rank, and the moment begins
  EXPECT_FALSE(Shown(canvasView->playerCounterPopup)) << "the runner counter leaves with the race";
  EXPECT_EQ(raceCamera->follow.get(), nullptr) << "the camera stops following the sinking body";
  EXPECT_EQ(raceCamera->lookAt.get(), body->transform()) << "and watches it";
  EXPECT_NEAR(raceCamera->transform()->position().y, 9 + 6, 1e-4) << "from its offset above the surface";
  // Sinks the body by another 4 units. A camera still tied to it would drop as well, whereas the
  // expected height stays 15.
  body->transform()->SetPosition({1, 3, 2});
  Frame();
  EXPECT_NEAR(raceCamera->transform()->position().y, 9 + 6, 1e-4) << "where it stays while the body goes down";

  // Eight steps make 2 s, more than the 1.6 s of the moment, so the podium is up and filled
  // afterwards.
  for (int i = 0; i < 8; ++i) Frame(0.25f);  // past the moment
  ASSERT_TRUE(Shown(pedestal));
  EXPECT_NEAR(pedestal->transform()->position().y, 9.3f, 1e-4) << "the podium's foot stands just above the water";
  // The camera is lifted by the same 9.3 as the podium, whose foot was at 0: from 12 to 21.3. That
  // keeps the framing between them unchanged.
  EXPECT_NEAR(sceneData->gameOverCamera->transform()->position().y, podiumCameraAt.y + 9.3f, 1e-4)
      << "its camera rises with it";
  const CharacterView* first = world.Get<Character>(enemyA).view;
  EXPECT_GT(first->transform()->position().y, 9.3f) << "the best runner stands on the raised podium";
}

TEST_F(MatchRaceTest, TheResultsScreenOpensOnceMoreThanTwoAndAHalfSecondsPassedOnThePodium) {
  struct Case {
    bool win;
    int reward;
  };
  for (const Case c : {Case{true, 100}, Case{false, 10}}) {
    SCOPED_TRACE(c.win ? "won" : "lost");
    Restart();
    StartWithRunners();
    // The win command is posted in both cases. For the loss a fail command joins it in the same
    // frame and overrides it.
    world.Get<GameWinCmd>(world.NewEntity());
    if (!c.win) world.Get<GameFailCmd>(world.NewEntity());
    Frame();  // the outcome
    Frame();  // stop and rank
    Frame(0.25f);  // the podium; its clock starts here
    // Ten steps of 0.25 add up to 2.5 without rounding, since 0.25 is exact in binary. The limit
    // must be exceeded, not just reached, so the extra 0.01 s below opens the screen.
    for (int i = 0; i < 10; ++i) Frame(0.25f);  // exactly 2.5 s: not yet more
    EXPECT_EQ(Count<FinalStatsScreen>(), 0) << "the podium shows for more than 2.5 s";
    Frame(0.01f);
    ASSERT_EQ(Count<FinalStatsScreen>(), 1) << "the results screen is made once more than 2.5 s have passed";
    EXPECT_EQ(First<FinalStatsScreen>()->isWin, c.win) << "it carries the outcome";
    EXPECT_EQ(First<FinalStatsScreen>()->reward, c.reward) << "and the base reward";
    Frames(300);
    EXPECT_EQ(Count<FinalStatsScreen>(), 1) << "one results screen per match";
  }
}

// ---- the outcome after the player's elimination ---------------------------------------

class MatchCheckWinTest : public MatchRaceTest {
 protected:
  // The check sits on an entity of its own and does not name the runner. When its 0.3 s run out,
  // the flags and standings of that time decide, and several checks can be pending together.
  void Eliminate(Entity runner) {
    world.Get<DieFlag>(runner);
    world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
  }
};

TEST_F(MatchCheckWinTest, ThePlayerOutDecidesByStageThenStackAndTheFirstOfEqualsLeads) {
  struct Case {
    const char* what;
    int playerStage, playerBoxes;
    int enemyStage, enemyBoxes;
    bool playerFirst;  // the player's entity comes first in the runners' order
    bool expectWin;
  };
  // The first two cases set the stage against the stack: stage 1 with 0 blocks beats stage 0 with
  // 9, from either side. The last two differ only in creation order, which settles a tie.
  const Case cases[] = {
      {"the others are lower", 1, 0, 0, 9, true, true},
      {"an opponent is on a higher stage", 0, 9, 1, 0, true, false},
      {"an opponent on the same stage carries more", 1, 2, 1, 3, true, false},
      {"equal scores, the player first", 1, 4, 1, 4, true, true},
      {"equal scores, the opponent first", 1, 4, 1, 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    StageView* stages[] = {AddStage(0), AddStage(2.1f)};
    Entity p = -1;
    // The order of the AddRunner calls is the order in which the runners are compared, so the
    // player is added either before or after the enemy.
    if (c.playerFirst) p = AddRunner("Player", stages[c.playerStage], c.playerBoxes, true);
    AddRunner("Enemy", stages[c.enemyStage], c.enemyBoxes);
    if (!c.playerFirst) p = AddRunner("Player", stages[c.playerStage], c.playerBoxes, true);
    Start();
    StartRace();
    Eliminate(p);
    // Two steps of 0.125 s leave the 0.3 s timer running at 0.25 s; the third brings it to 0.375 s
    // and past its end.
    Frames(2, 0.125f);  // 0.25 s
    EXPECT_EQ(Count<GameWinCmd>() + Count<GameFailCmd>(), 0) << "the check waits 0.3 s";
    Frame(0.125f);
    EXPECT_EQ(Count<GameCheckWinCmd>(), 0) << "the expired check is removed";
    EXPECT_EQ(Count<GameWinCmd>(), c.expectWin ? 1 : 0) << "a win when the player got highest";
    EXPECT_EQ(Count<GameFailCmd>(), c.expectWin ? 0 : 1) << "a loss otherwise";
  }
}

TEST_F(MatchCheckWinTest, AnOpponentOutWhileThePlayerRacesDecidesNothing) {
  StartWithRunners();
  Eliminate(enemyA);
  Frames(60);
  EXPECT_EQ(Count<GameCheckWinCmd>(), 0) << "the check expires";
  EXPECT_EQ(Count<GameWinCmd>() + Count<GameFailCmd>(), 0) << "without an outcome while the player still races";
  EXPECT_EQ(Race().state, GameState::State::Run) << "the race goes on";
}

TEST_F(MatchCheckWinTest, ChecksFallingDueTogetherGiveOneOutcome) {
  StartWithRunners();
  // The opponents are flagged directly rather than through Eliminate, which would add a check for
  // each. The total is thus three: the player's and the two made below.
  world.Get<DieFlag>(enemyA);
  world.Get<DieFlag>(enemyB);
  Eliminate(player);
  world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
  world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
  Frames(30);
  EXPECT_EQ(Count<GameWinCmd>() + Count<GameFailCmd>(), 1) << "three checks expiring in one frame make one outcome";
  EXPECT_EQ(Count<GameFailCmd>(), 1) << "an opponent carrying more on the same stage wins";
}

TEST_F(MatchCheckWinTest, ARunnerWithoutAStageIsReportedAndCountsAsOnTheBottomStage) {
  bottom = AddStage(0);
  player = AddRunner("Player", bottom, 1, true);
  // Has no stage but the larger stack. If it were skipped, the player would be the only one left
  // to compare and the match would be won.
  AddRunner("Lost", nullptr, 30);  // never landed anywhere
  Start();
  StartRace();
  // Has to exist before the frames run, because the message appears when the check expires.
  engine::LogCapture log;
  Eliminate(player);
  Frames(30);
  EXPECT_TRUE(log.Contains("stage null Lost")) << "the runner without a stage is named in the log";
  EXPECT_EQ(Count<GameFailCmd>(), 1) << "the match is still decided: its 30 blocks beat the player's 1 on the bottom stage";
}

// ---- the ranking --------------------------------------------------------------------

class MatchLeaderboardTest : public MatchRaceTest {
 protected:
  // A ranking is made only on request, and the next frame answers it; tests read the list after
  // this call.
  void Rank() {
    leaderboard.SetNeedUpdate();
    Frame();
  }
  // Turns the packed entities of the ranking into plain ids, so a test can compare the whole order
  // with one vector.
  std::vector<Entity> Order() {
    std::vector<Entity> order;
    for (const auto& place : leaderboard.list) {
      Entity e = -1;
      world.Unpack(place.entity, e);
      order.push_back(e);
    }
    return order;
  }
};

TEST_F(MatchLeaderboardTest, TheCrownOutranksEveryStageAndTheStageEveryHeight) {
  StageView* stages[] = {AddStage(0), AddStage(2.1f), AddStage(4.2f)};
  const Entity high = AddRunner("High", stages[2], 0);
  const Entity p = AddRunner("Player", stages[1], 1, true);
  const Entity crowned = AddRunner("Crowned", stages[0], 0);
  world.Get<Character>(crowned).isWinner = true;
  Start();
  Frame();
  EXPECT_FALSE(leaderboard.isActualData) << "nothing is ranked before it is asked for";
  Rank();
  ASSERT_TRUE(leaderboard.isActualData);
  EXPECT_FALSE(leaderboard.needUpdate) << "the request is answered";
  EXPECT_EQ(Order(), (std::vector<Entity>{crowned, high, p})) << "crown first, then the higher stage";
  // The three scores follow one scale: 10000 for the crown, 1000 per stage index, 1 per block. The
  // crowned runner on stage 0 thus beats 2 * 1000 + 0 and 1 * 1000 + 1.
  EXPECT_EQ(leaderboard.list[0].height, 10000) << "the crown adds 10000 (bottom stage, body height 0)";
  EXPECT_EQ(leaderboard.list[1].height, 2000) << "stage 2 counts 2000 plus its 0 blocks";
  EXPECT_EQ(leaderboard.list[2].height, 1001) << "stage 1 counts 1000 plus its 1 block";
  EXPECT_EQ(leaderboard.playerPlaceId, 2) << "the player is third";
}

TEST_F(MatchLeaderboardTest, ALossOnTheSecondStageCountsOnlyTheRunnersAbove) {
  StageView* stages[] = {AddStage(0), AddStage(2.1f)};
  AddRunner("A", stages[0], 9);
  const Entity above = AddRunner("Above", stages[1], 3);
  AddRunner("B", stages[0], 0);
  // With no blocks the player still scores 1000 for stage 1, ahead of the 9, 4 and 0 blocks below
  // and behind the 1003 of the runner above. The place is a zero-based index, so second is 1.
  const Entity p = AddRunner("Player", stages[1], 0, true);
  AddRunner("C", stages[0], 4);
  Start();
  Rank();
  EXPECT_EQ(leaderboard.playerPlaceId, 1) << "one runner stands above the player: second place";
  EXPECT_EQ(Order()[0], above);
  EXPECT_EQ(Order()[1], p);
}

TEST_F(MatchLeaderboardTest, WithoutAPlayerThePlaceIsFirst) {
  StageView* stage = AddStage(0);
  AddRunner("A", stage, 1);
  AddRunner("B", stage, 6);
  Start();
  // A leftover value that no ranking of two runners could give, so the 0 found afterwards must
  // have been written by the ranking.
  leaderboard.playerPlaceId = 5;
  Rank();
  EXPECT_EQ(leaderboard.playerPlaceId, 0) << "no player among the runners: place 0";
  EXPECT_EQ(leaderboard.list.size(), 2u);
}

TEST_F(MatchLeaderboardTest, ARankingAskedForAgainIsMadeAfresh) {
  StageView* stage = AddStage(0);
  const Entity p = AddRunner("Player", stage, 0, true);
  const Entity other = AddRunner("Other", stage, 4);
  Start();
  Rank();
  EXPECT_EQ(leaderboard.playerPlaceId, 1);
  // Raises the player from 0 to 5 blocks, past the other's 4. The plain frame that follows must
  // still report the old place, as nothing has asked for a new ranking.
  world.Get<Character>(p).boxCount = 5;
  Frame();
  EXPECT_EQ(leaderboard.playerPlaceId, 1) << "the ranking stays as made until it is asked for again";
  Rank();
  EXPECT_EQ(leaderboard.playerPlaceId, 0) << "a new request ranks the runners as they are now";
  EXPECT_EQ(leaderboard.list.size(), 2u) << "the old entries are replaced, not added to";
  EXPECT_EQ(Order()[1], other);
}

}  // namespace
}  // namespace matchtest
