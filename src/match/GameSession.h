#pragma once

namespace Client {

// Process-wide facts of the running session that are not saved.
class GameSession {
 public:
  float startLevelTime = 0;  // game time of the current match's start tap
};

}  // namespace Client
