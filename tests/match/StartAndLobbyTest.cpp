/*
 * Tests how a match begins, from the opening of the level through the start tap and the lobby to
 * the first frame of the race. The tests prepare the level and its configuration, call Start,
 * queue widget clicks and then step the game frame by frame, since a click takes effect in the
 * frame run after it. Results are read from the records in the ECS world and from which screens
 * are shown. The first group covers the start screen; the second pins the exact frames in which
 * opponents join and the race begins.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "match/GameWaitPlayersSystem.h"
#include "match/MatchTestSupport.h"
#include "opponents/OpponentComponents.h"

namespace matchtest {
namespace {

using namespace Client;

class MatchStartScreenTest : public MatchLevel {};

TEST_F(MatchStartScreenTest, TheLevelOpensOnTheStartScreenWithTheLobbyRecords) {
  canvasView->gameScreen->gameObject()->SetActive(true);  // whatever was shown before
  Start();
  EXPECT_TRUE(Shown(canvasView->startScreen)) << "the start screen is shown when the level starts";
  EXPECT_FALSE(Shown(canvasView->gameScreen)) << "every other screen is hidden";
  EXPECT_EQ(Count<GameFirstClick>(), 1) << "the start screen waits for the start tap";
  EXPECT_EQ(Count<UISettingsPopup>(), 1) << "the settings popup's record exists from the start";
  EXPECT_EQ(Count<UISkinButton>(), 1) << "the hat button badge's record exists from the start";
  EXPECT_EQ(Count<UILevelGroupPopup>(), 1) << "the level-group popup is asked to fill itself";

  // The record stores packed references, so each has to unpack into an entity before its component
  // can be looked up. The assertions stop the test on failure, which keeps Has from being asked
  // about kNoEntity.
  const GameFirstClick* waiting = First<GameFirstClick>();
  Entity e = engine::ecs::kNoEntity;
  ASSERT_TRUE(world.Unpack(waiting->settingPopupEntity, e)) << "the start screen holds the settings popup's entity";
  EXPECT_TRUE(world.Has<UISettingsPopup>(e));
  ASSERT_TRUE(world.Unpack(waiting->skinButtonEntity, e)) << "and the hat button badge's entity";
  EXPECT_TRUE(world.Has<UISkinButton>(e));
}

TEST_F(MatchStartScreenTest, TheStartTapStartsTheLobbyAndRemovesTheStartScreenRecords) {
  Start();
  Frames(30);
  EXPECT_EQ(Count<GameWaitPlayers>(), 0) << "nothing starts before the tap";
  // Read before Frame advances the clock: the tap is handled one kFrame later, and that later time
  // is the one the session must record.
  const float tapTime = engine::Time::time + kFrame;
  Click("settings");  // other widgets in the same frame do not matter
  Click("start.start");
  Frame();

  EXPECT_EQ(Count<GameFirstClick>(), 0) << "the start screen stops waiting";
  EXPECT_EQ(Count<UISettingsPopup>(), 0) << "the settings popup's record is removed at the start";
  EXPECT_EQ(Count<UISkinButton>(), 0) << "the hat button badge's record is removed at the start";
  EXPECT_EQ(Count<UILevelGroupPopup>(), 1) << "the level-group popup's record stays";
  EXPECT_EQ(Count<GameWaitPlayers>(), 1) << "the lobby begins";
  EXPECT_EQ(Count<Tutorial2>(), 0) << "no climbing hint in a level without one";
  EXPECT_FLOAT_EQ(session.startLevelTime, tapTime) << "the session records the game time of the start tap";
  // Calling back() on an empty vector is undefined, so the test has to stop here if the probe
  // recorded nothing.
  ASSERT_FALSE(probe->startEvents.empty());
  EXPECT_EQ(probe->startEvents.back(), 1) << "a start event is raised for the analytics";

  // The match is already under way, so this tap must leave the total of lobby and race records at
  // one. Summing both kinds keeps the check valid whichever of the two phases the match is in.
  Click("start.start");
  Frame();
  EXPECT_EQ(probe->startEvents.back(), 0) << "the start event lives one frame and a second tap starts nothing";
  EXPECT_EQ(Count<GameWaitPlayers>() + Count<GameState>(), 1) << "one match at a time";
}

TEST_F(MatchStartScreenTest, TheClimbingHintStartsWithTheMatchInLevelsThatHaveIt) {
  AddClimbingHint();
  Start();
  Click("start.start");
  Frame();
  EXPECT_EQ(Count<Tutorial2>(), 1) << "the climbing hint's record is made at the start tap";
}

TEST_F(MatchStartScreenTest, AStartTapWhileTheShopOrTheTutorialIsOpenIsLost) {
  struct Case {
    const char* what;
    bool shop;
    bool tutorial;
  };
  for (const Case c : {Case{"hat shop", true, false}, Case{"tutorial screen", false, true}}) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh level, because the case before it ends with a match that has
    // started.
    Restart();
    Start();
    canvasView->hatPopup->gameObject()->SetActive(c.shop);
    canvasView->tutorialScreen->SetActive(c.tutorial);
    Click("start.start");
    Frame();
    EXPECT_EQ(Count<GameWaitPlayers>(), 0) << "the tap does not start the match while the " << c.what << " is open";
    EXPECT_EQ(Count<GameFirstClick>(), 1) << "the start screen keeps waiting";
    EXPECT_TRUE(Shown(canvasView->startScreen)) << "the start screen stays";

    // Both are closed and a frame runs without a new click, so a match starting here could only
    // come from the earlier tap having been kept.
    canvasView->hatPopup->gameObject()->SetActive(false);
    canvasView->tutorialScreen->SetActive(false);
    Frame();
    EXPECT_EQ(Count<GameWaitPlayers>(), 0) << "the lost tap is not replayed once the " << c.what << " closes";
    Click("start.start");
    Frame();
    EXPECT_EQ(Count<GameWaitPlayers>(), 1) << "a new tap starts the match";
  }
}

class MatchLobbyTest : public MatchLevel {
 protected:
  // Lists the ids of the join commands in the world, in the filter's order. The commands stay from
  // frame to frame in these tests, so the result covers everyone who has joined so far, and a
  // second command for one opponent would appear as a repeated id.
  std::vector<int> EnemyIds() {
    std::vector<int> ids;
    for (const Entity e : world.Filter<EnemyInitCmd>().End()) ids.push_back(world.Get<EnemyInitCmd>(e).id);
    return ids;
  }
};

// Counting the frame of the start tap as frame 1.
TEST_F(MatchLobbyTest, WithoutADurationAllOpponentsJoinAtOnceAndTheRaceStartsOnFrameFour) {
  AddWaitingOpponents(5);
  config.lobby.durationConnectedOtherPlayers = 0;
  Start();
  Click("start.start");
  Frame();  // 1: the tap; the lobby opens
  EXPECT_TRUE(Shown(canvasView->waitOtherPlayersScreen)) << "frame 1 shows the lobby screen";
  EXPECT_TRUE(Shown(canvasView->waitOtherPlayersScreen->state1)) << "with its first content";
  EXPECT_FALSE(Shown(canvasView->waitOtherPlayersScreen->state2)) << "and not the second";
  EXPECT_FALSE(Shown(canvasView->startScreen)) << "the start screen is gone";
  EXPECT_EQ(First<GameWaitPlayers>()->state, GameWaitPlayers::State::ConnectedOtherPlayers);

  Frame();  // 2
  EXPECT_EQ(First<GameWaitPlayers>()->subState, Systems::GameWaitPlayersSystem::subId_InstantaneousEnemiesSpawn)
      << "frame 2 chooses the instantaneous spawn";
  EXPECT_TRUE(Shown(canvasView->playerCounterPopup)) << "the player counter is shown as the lobby begins";
  EXPECT_TRUE(EnemyIds().empty()) << "nobody has joined yet";

  Frame();  // 3
  EXPECT_EQ(EnemyIds(), (std::vector<int>{0, 1, 2, 3, 4})) << "frame 3 brings all five opponents in, ids 0 to 4";
  EXPECT_EQ(Count<GameState>(), 0) << "the race has not started yet";

  Frame();  // 4
  EXPECT_EQ(Count<GameWaitPlayers>(), 0) << "the lobby ends on frame 4";
  ASSERT_EQ(Count<GameState>(), 1) << "the race starts on frame 4";
  EXPECT_EQ(First<GameState>()->state, GameState::State::Run) << "and runs in the same frame";
  EXPECT_EQ(Count<EnemyAllActivateAiCmd>(), 1) << "the opponents are told to start";
  EXPECT_EQ(Count<UI_DragToMovePopup>(), 1) << "the drag hint is asked for";
  EXPECT_TRUE(Shown(canvasView->gameScreen)) << "the race screen is shown";
  EXPECT_TRUE(Shown(canvasView->goLabel)) << "\"go\" is shown";
  EXPECT_FALSE(Shown(canvasView->waitOtherPlayersScreen)) << "the lobby screen is gone";
}

// Six opponents over 3 s give shares of 3 / 6 = 0.5 s, so opponent i is due at (i + 1) * 0.5 s:
// the first at 0.5 s, the last at 3 s. With frames of 0.25 s that is every second frame.
TEST_F(MatchLobbyTest, OverADurationOpponentIJoinsOnceItsShareOfTheDurationHasPassed) {
  AddWaitingOpponents(6);
  config.lobby.durationConnectedOtherPlayers = 3;
  Start();
  const float dt = 0.25f;  // exact in binary, so the shares of 0.5 s fall on frame boundaries
  Click("start.start");
  Frame(dt);  // the lobby opens; its clock counts from here
  // Taken after the opening frame, so that frame is lobby time 0 and the first join is due two
  // frames later.
  const float opened = engine::Time::time;
  Frame(dt);  // sub-state 0: the long-lasting spawn is chosen
  ASSERT_EQ(First<GameWaitPlayers>()->subState, Systems::GameWaitPlayersSystem::subId_LongLastingEnemiesSpawn);

  // The value -1 means not joined yet. Ids are used as indices, so they must lie in 0 to 5.
  std::vector<float> joinedAt(6, -1);  // lobby time of the frame in which each opponent joined
  float countdownAt = -1;
  while (Count<GameState>() == 0) {
    // Bounds the loop by game time, so a lobby that never ends fails the test instead of hanging
    // it.
    ASSERT_LT(engine::Time::time, 10) << "the lobby must end";
    Frame(dt);
    for (int id : EnemyIds())
      if (joinedAt[id] < 0) joinedAt[id] = engine::Time::time - opened;
    // The lobby record is gone once the race starts, so the pointer can be null in the last pass.
    // Only the first sighting of the countdown is stored.
    const GameWaitPlayers* lobby = First<GameWaitPlayers>();
    if (lobby && lobby->state == GameWaitPlayers::State::Countdown && countdownAt < 0) countdownAt = engine::Time::time - opened;
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(joinedAt[i], (i + 1) * 0.5f) << "opponent " << i << " joins in the first frame at " << (i + 1) * 0.5f << " s";
  // joinedAt keeps just the first sighting of an id and cannot reveal a repeat; the number of
  // commands can.
  EXPECT_EQ(EnemyIds().size(), 6u) << "each opponent is brought in once";
  ASSERT_GT(countdownAt, 0) << "the lobby reaches the countdown";
  EXPECT_FLOAT_EQ(countdownAt, 3) << "the lobby moves to the countdown in the frame the last opponent joins";
  // The loop stops right after the frame in which GameState appears, so the clock still shows the
  // race start: 3 + 0.25 = 3.25 s after the opening.
  EXPECT_FLOAT_EQ(engine::Time::time - opened, countdownAt + dt) << "the race starts in the frame after";
}

}  // namespace
}  // namespace matchtest
