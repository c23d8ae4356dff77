#pragma once

namespace Client {

// Process-wide facts of the running session that are not saved.
class GameSession {
 public:
  float startLevelTime = 0;  // game time of the current match's start tap
  // The water stays at its start height (a level designer's and a test run's switch,
  // --no-water): matches then end at the crown or when the run stops.
  bool waterStill = false;
};

}  // namespace Client
