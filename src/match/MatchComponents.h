#pragma once
// The match's messages and state records, shared by the match flow and the runner mechanics
// (which issue the outcome commands and let the water rise while the race runs), and the
// records the match creates for the interface screens at its start and end.
#include <cstdint>
#include <vector>

#include "engine/ecs/Entity.h"
#include "match/MatchEvents.h"

namespace Client {

// ---------------------------------------------------------------------------------------
// Outcome

// The match is won (the player touched the crown, or the outcome check found the player
// best). Stays on its entity until the scene ends.
struct GameWinCmd {};
// The match is lost. Stays on its entity until the scene ends.
struct GameFailCmd {};
// Check the outcome after an elimination, once `time` has run out.
struct GameCheckWinCmd {
  float time = 0;  // seconds left before the check
  static void AutoReset(GameCheckWinCmd& c) { c.time = 0; }
};

// ---------------------------------------------------------------------------------------
// The stages of one match, each on an entity of its own and each made by the one before

// The start screen waits for the start tap; it holds the lobby-only records so that the tap
// can remove them.
struct GameFirstClick {
  engine::ecs::PackedEntity settingPopupEntity;  // the settings popup's record
  engine::ecs::PackedEntity skinButtonEntity;    // the hat button badge's record
};

// The simulated lobby in which the opponents join as if other players were connecting.
struct GameWaitPlayers {
  enum class State : std::int32_t { None = 0, Init = 1, ConnectedOtherPlayers = 2, Countdown = 3 };

  State state = State::Init;
  float stateTime = 0;           // seconds in the current state
  std::int32_t subState = 0;
  std::int32_t spawnCount = 0;   // opponents brought in so far

  void SetState(State s) {
    state = s;
    subState = 0;
    stateTime = 0;
  }
  // A new lobby starts at the beginning.
  static void AutoReset(GameWaitPlayers& c) {
    c.state = State::Init;
    c.stateTime = 0;
  }
};

// The race and its end: one entity from the race start until the scene is unloaded.
struct GameState {
  enum class State : std::int32_t { Init = 0, Run = 1, GameOver = 2 };

  State state = State::Init;
  std::int32_t subState = 0;
  float stateTime = 0;  // seconds in the current state
  bool isWin = false;

  void SetState(State s) {
    state = s;
    subState = 0;
    stateTime = 0;
  }
};

// The results screen: one entity, made after the podium with the outcome and the base reward.
struct FinalStatsScreen {
  enum class State : std::int32_t { Init = 0, Run = 1, Destroy = 2 };

  State state = State::Init;
  std::int32_t subState = 0;
  float stateTime = 0;                         // seconds in the current state
  bool isExitClick = false;                    // a way to collect was chosen; later clicks are ignored
  std::int32_t rewardAdMultiplier = 0;         // the rewarded choice's multiplier
  std::int32_t reward = 0;                     // base reward in coins
  bool isWin = false;                          // the match was won
  engine::ecs::PackedEntity rvButtonEntity;    // the record that greys the rewarded button

  void SetState(State s) {
    state = s;
    subState = 0;
    stateTime = 0;
  }
  // `reward` and `isWin` keep what they held: the maker sets them.
  static void AutoReset(FinalStatsScreen& c) {
    c.isExitClick = false;
    c.rvButtonEntity = engine::ecs::PackedEntity{};
    c.rewardAdMultiplier = 0;
    c.state = State::Init;
    c.subState = 0;
    c.stateTime = 0;
  }
};

// ---------------------------------------------------------------------------------------
// Records the match makes for the interface screens (their systems live with the screens)

// The settings popup of the start screen; exists until the start tap.
struct UISettingsPopup {
  bool isShow = false;    // the popup is open
  bool showInit = false;  // the open popup's vibration switch has been drawn
  // `showInit` keeps its value.
  static void AutoReset(UISettingsPopup& c) { c.isShow = false; }
};

// The badge on the start screen's hat button; exists until the start tap.
struct UISkinButton {
  bool isNoteState = false;  // the badge is shown
  bool isInit = false;
  static void AutoReset(UISkinButton& c) {
    c.isNoteState = false;
    c.isInit = false;
  }
};

// Fill the level-group progress popup (made when the level starts).
struct UILevelGroupPopup {};

// The climbing hint of the levels that have one (made at the start tap).
struct Tutorial2 {
  std::vector<bool> isFxActive;  // per stage, in stage order: its hint effect plays
  bool isInit = false;           // the list has been sized
  static void AutoReset(Tutorial2& c) {
    c.isInit = false;
    c.isFxActive.clear();
    if (c.isFxActive.capacity() < 16) c.isFxActive.reserve(16);
  }
};

// The drag-to-move hint shown when the race begins.
struct UI_DragToMovePopup {
  std::int32_t subState = 0;  // 0: not shown yet; 1: shown, waiting for the first movement
  static void AutoReset(UI_DragToMovePopup& c) { c.subState = 0; }
};

}  // namespace Client
