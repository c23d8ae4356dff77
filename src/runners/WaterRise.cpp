/*
 * Computes the height from the race time alone, walking the keys up to the segment that contains
 * it.
 */
#include "runners/WaterRise.h"

#include <algorithm>

namespace Client {

float WaterRise::HeightAt(float raceTime, float startHeight) const {
  if (raceTime <= delay) return std::min(startHeight, maxHeight);
  float fromTime = delay;
  float fromHeight = startHeight;
  for (const Key& key : keys) {
    if (key.time <= fromTime) {
      fromHeight = key.height;  // due already: reached at once
      continue;
    }
    if (raceTime < key.time) {
      // The divisor is positive, since keys not after `fromTime` were skipped. From height 0 at 2
      // s to 8 at 6 s, time 4 gives f = 0.5 and height 4.
      const float f = (raceTime - fromTime) / (key.time - fromTime);
      return std::min(fromHeight + (key.height - fromHeight) * f, maxHeight);
    }
    fromTime = key.time;
    fromHeight = key.height;
  }
  return std::min(fromHeight + speed * (raceTime - fromTime), maxHeight);
}

}  // namespace Client
