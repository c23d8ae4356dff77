#pragma once
// The match's messages and the race's state record, shared by the match flow and the runner
// mechanics (which issue the outcome commands and let the water rise while the race runs).
#include <cstdint>

namespace Client {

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
// One-frame: a match has started (the start tap).
struct GameStartEvent {};
// One-frame: the match has ended with this outcome.
struct GameFinishEvent {
  bool isWin = false;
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

}  // namespace Client
