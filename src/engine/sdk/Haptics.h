#pragma once

namespace engine {

// Short vibrations through the gamepad's rumble motors: a light tap (a block picked up) and a
// medium tap (blocks lost in a collision). One process-wide switch turns them off; without a
// gamepad a tap is silent but still counted, so headless tests can see it was played.
class Haptics {
 public:
  enum class Tap { Light, Medium };

  static void LightTap() { Play(Tap::Light); }
  static void MediumTap() { Play(Tap::Medium); }
  // Plays the tap when the switch is on; while it is off the tap does nothing.
  static void Play(Tap tap);

  static void SetEnabled(bool on);
  static bool IsEnabled();

  // Taps played since start-up (or the last ResetCounts), switch on only.
  static int LightTapCount();
  static int MediumTapCount();
  // Taps asked for while the switch was off (they did nothing).
  static int MutedTapCount();
  // Taps that reached a gamepad's motors.
  static int RumbleCount();
  // Zeroes the counters and switches back on (test fixtures).
  static void Reset();
};

}  // namespace engine
