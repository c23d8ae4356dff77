#pragma once
#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>

namespace engine {

// The one process-wide random generator (xoshiro128**). Seedable for tests and replays.
class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in the closed interval [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1], both ends possible.
  static float Value();
  // Uniform point in the unit disc (by area).
  static glm::vec2 InsideUnitCircle();
  // Raw 32 random bits.
  static std::uint32_t NextU32();

  // Test hooks: queued results come out of Value() and Range(int, int) before any random
  // draw (integers are clamped into the asked range). Clear with ClearScript().
  static void ScriptValues(std::deque<float> values);
  static void ScriptInts(std::deque<int> ints);
  static void ClearScript();
  // Number of Range(int, int) draws made since start-up (tests count draws).
  static long long IntDrawCount();
};

}  // namespace engine
