#pragma once
#include <limits>
#include <vector>

namespace Client {

// How the level's water rises once the race runs. It keeps its start height for `delay`
// seconds; then it follows `keys` (heights reached at times counted from the race start,
// straight lines between, starting from the start height at the end of the delay) and, after
// the last key or without keys, rises at `speed` units per second. It never goes above
// `maxHeight`. A key not later than the point before it is reached at once.
struct WaterRise {
  struct Key {
    float time = 0;    // seconds after the race start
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
