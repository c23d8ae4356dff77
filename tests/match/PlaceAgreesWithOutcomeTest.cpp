// The place the results screen shows and the podium agree with the match's outcome, for
// finishes arranged by hand and played through the match flow: the outcome (the crown, or
// the check after the player drowned), the ranking and the podium.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/GameStateSystem.h"
#include "match/MatchTestSupport.h"

namespace matchtest {
namespace {

using namespace Client;

// One runner of an arranged finish.
struct Arranged {
  const char* name;
  int stage;
  int boxes;
  bool player = false;
  bool drowned = false;  // out, its body sunk and put away
  bool crown = false;    // touched the crown
  float bodyLift = 0;    // extra body height over its stack (a jump, a step)
};

struct Finish {
  const char* what;
  std::vector<Arranged> runners;  // in the runners' filter order
  bool expectWin;
  std::vector<const char*> expectOrder;  // the ranking, best first
};

class PlaceAgreesWithOutcomeTest : public MatchLevel {
 protected:
  // Sets the finish up, starts the race and decides it: a crowned runner reports its crown,
  // otherwise the player's drowning asks for the outcome check.
  void Play(const Finish& f) {
    Restart();
    StageView* stages[] = {AddStage(0), AddStage(2.1f), AddStage(4.2f)};
    names.clear();
    for (const Arranged& a : f.runners) {
      const Entity e = AddRunner(a.name, stages[a.stage], a.boxes, a.player);
      Character& character = world.Get<Character>(e);
      character.cachedPosY += a.bodyLift;
      character.isWinner = a.crown;
      names[e] = a.name;
    }
    Start();
    StartRace();
    bool crowned = false;
    for (const auto& [e, name] : names) {
      const Arranged& a = Find(f, name);
      if (a.drowned) {
        world.Get<DieFlag>(e);
        world.Get<Character>(e).view->gameObject()->SetActive(false);
      }
      if (a.crown) {
        crowned = true;
        if (a.player) world.Get<GameWinCmd>(world.NewEntity());
        else world.Get<GameFailCmd>(world.NewEntity());
      }
    }
    if (!crowned) world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
    // The check, the game over, the ranking, the moment before the podium and the podium.
    Frames(40 + static_cast<int>(Client::Systems::GameStateSystem::momentSeconds / kFrame) + 1);
  }

  static const Arranged& Find(const Finish& f, const std::string& name) {
    for (const Arranged& a : f.runners) {
      if (name == a.name) return a;
    }
    throw std::logic_error("no runner " + name);
  }

  std::vector<std::string> Ranking() {
    std::vector<std::string> order;
    for (const auto& place : leaderboard.list) {
      Entity e = -1;
      order.push_back(world.Unpack(place.entity, e) ? names[e] : "?");
    }
    return order;
  }

  std::map<Entity, std::string> names;
};

TEST_F(PlaceAgreesWithOutcomeTest, ArrangedFinishesShowThePlaceOfTheOutcomeAndFillThePodium) {
  const Finish finishes[] = {
      {"the player takes the crown below a richer runner on the top stage",
       {{"You", 0, 0, true, false, true}, {"High", 2, 9}, {"Mid", 1, 3}},
       true,
       {"You", "High", "Mid"}},
      {"an opponent takes the crown while the player stands higher",
       {{"You", 2, 6, true}, {"Crowned", 1, 0, false, false, true}, {"Low", 0, 2}},
       false,
       {"Crowned", "You", "Low"}},
      {"everyone drowned: the stage, then the blocks decide",
       {{"You", 1, 3, true, true}, {"Rich", 1, 5, false, true}, {"Bottom", 0, 9, false, true}},
       false,
       {"Rich", "You", "Bottom"}},
      {"the player drowned holding the most blocks of the stage",
       {{"Bottom", 0, 9, false, true}, {"You", 1, 7, true, true}, {"Poor", 1, 2}},
       true,
       {"You", "Poor", "Bottom"}},
      {"a tie with the player first in order: the first of equals leads",
       {{"You", 1, 4, true, true}, {"Equal", 1, 4}, {"Low", 0, 1}},
       true,
       {"You", "Equal", "Low"}},
      {"a tie with the opponent first in order",
       {{"Equal", 1, 4}, {"You", 1, 4, true, true}, {"Low", 0, 1}},
       false,
       {"Equal", "You", "Low"}},
      {"the last runner alive ranks below the drowned who got further",
       {{"You", 1, 4, true, true}, {"Sunk", 1, 6, false, true}, {"Alive", 0, 2}},
       false,
       {"Sunk", "You", "Alive"}},
      {"a high body does not outrank more blocks: the outcome counts blocks",
       {{"You", 0, 3, true, true, false, 1.9f}, {"Rich", 0, 4}, {"Poor", 0, 0}},
       false,
       {"Rich", "You", "Poor"}},
      {"fewer than three runners",
       {{"You", 0, 1, true, true}, {"Only", 0, 2}},
       false,
       {"Only", "You"}},
  };
  for (const Finish& f : finishes) {
    SCOPED_TRACE(f.what);
    Play(f);
    const GameState* race = First<GameState>();
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(race->state, GameState::State::GameOver);
    EXPECT_EQ(race->isWin, f.expectWin) << "the outcome";
    ASSERT_TRUE(leaderboard.isActualData);
    EXPECT_EQ(Ranking(), std::vector<std::string>(f.expectOrder.begin(), f.expectOrder.end())) << "the ranking";
    if (f.expectWin) EXPECT_EQ(leaderboard.playerPlaceId, 0) << "a win shows place 1";
    else EXPECT_NE(leaderboard.playerPlaceId, 0) << "a loss never shows place 1";

    const size_t placed = std::min<size_t>(3, leaderboard.list.size());
    for (size_t k = 0; k < placed; ++k) {
      Entity e = -1;
      ASSERT_TRUE(world.Unpack(leaderboard.list[k].entity, e));
      const CharacterView* view = world.Get<Character>(e).view;
      EXPECT_TRUE(Shown(view)) << names[e] << " stands visibly on place " << k + 1;
      EXPECT_NEAR(glm::distance(view->transform()->position(), pedestal->characterPoints[k]->position()), 0, 1e-4)
          << names[e] << " stands on the point of place " << k + 1;
    }
  }
}

// The outcome is found a frame or two before the ranking, and an opponent may still pick up
// a block in between: the decided outcome stands.
TEST_F(PlaceAgreesWithOutcomeTest, ABlockPickedUpAfterTheOutcomeDoesNotTurnThePlace) {
  Restart();
  StageView* stages[] = {AddStage(0), AddStage(2.1f)};
  const Entity you = AddRunner("You", stages[1], 4, true);
  const Entity equal = AddRunner("Equal", stages[1], 4);
  AddRunner("Low", stages[0], 1);
  Start();
  StartRace();
  world.Get<DieFlag>(you);
  world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
  while (Count<GameWinCmd>() + Count<GameFailCmd>() == 0) Frame();
  ASSERT_EQ(Count<GameWinCmd>(), 1) << "the first of equals wins";
  world.Get<Character>(equal).boxCount = 5;  // picked up in the frame after the check
  Frames(5);
  EXPECT_TRUE(First<GameState>()->isWin);
  EXPECT_EQ(leaderboard.playerPlaceId, 0) << "the win still shows place 1";

  // And the other way round: a loss never becomes first place.
  Restart();
  StageView* again[] = {AddStage(0), AddStage(2.1f)};
  const Entity rich = AddRunner("Rich", again[1], 5);
  const Entity player = AddRunner("You", again[1], 4, true);
  Start();
  StartRace();
  world.Get<DieFlag>(player);
  world.Get<GameCheckWinCmd>(world.NewEntity()).time = 0.3f;
  while (Count<GameWinCmd>() + Count<GameFailCmd>() == 0) Frame();
  ASSERT_EQ(Count<GameFailCmd>(), 1);
  world.Get<Character>(rich).boxCount = 0;  // knocked off after the outcome
  Frames(5);
  EXPECT_FALSE(First<GameState>()->isWin);
  EXPECT_EQ(leaderboard.playerPlaceId, 1) << "the loss still shows place 2";
}

}  // namespace
}  // namespace matchtest
