#pragma once

namespace Client {

class CharacterView;

// An eliminated opponent's body leaves the race: its navigation agent and root-motion mover
// stop, the body sinks kSinkDepth straight down over kSinkSeconds and is then deactivated.
struct EnemySink {
  static constexpr float kSinkDepth = 10;
  static constexpr float kSinkSeconds = 1.4f;

  static void Start(CharacterView& view);
};

}  // namespace Client
