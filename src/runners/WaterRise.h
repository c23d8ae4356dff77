#pragma once
#include <limits>
#include <vector>

namespace Client {

// How the level's water rises once the race runs: it waits `delay` seconds, then follows
// `keys` (heights reached at times, straight lines between, counted from the end of the
// delay) and afterwards keeps rising at `speed` units per second; without keys it rises at
// `speed` from the start height at once. It never goes above `maxHeight`.
struct WaterRise {
  struct Key {
    float time = 0;    // seconds after the delay
    float height = 0;  // world height reached then
  };

  float delay = 0;
  float speed = 0;
  float maxHeight = std::numeric_limits<float>::infinity();
  std::vector<Key> keys;  // in increasing time

  // The water's height `raceTime` seconds after the race started, rising from `startHeight`.
  float HeightAt(float raceTime, float startHeight) const;
};

}  // namespace Client
