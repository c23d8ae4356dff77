#pragma once
#include "engine/input/Input.h"

namespace Client {

// The development shortcut keys (1 drops blocks, G and 9 test coin rewards, P a test
// interstitial). Off in the game unless started with --dev, so a player's stray key press
// cannot hand out coins.
struct DevShortcuts {
  static inline bool enabled = false;
  // Set while something covers the game (a full-screen ad): the keys do nothing then.
  static inline bool suspended = false;

  // True in the frame `key` went down, while the shortcuts are on and not suspended.
  static bool KeyDown(engine::Key key) { return enabled && !suspended && engine::Input::GetKeyDown(key); }
};

// Turns the shortcuts on for its lifetime (tests of the shortcuts).
class ScopedDevShortcuts {
 public:
  ScopedDevShortcuts() : was_(DevShortcuts::enabled) { DevShortcuts::enabled = true; }
  ~ScopedDevShortcuts() { DevShortcuts::enabled = was_; }
  ScopedDevShortcuts(const ScopedDevShortcuts&) = delete;
  ScopedDevShortcuts& operator=(const ScopedDevShortcuts&) = delete;

 private:
  bool was_;
};

}  // namespace Client
