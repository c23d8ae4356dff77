#include "runners/WaterRise.h"

#include <algorithm>

namespace Client {

float WaterRise::HeightAt(float raceTime, float startHeight) const {
  const float t = raceTime - delay;
  if (t <= 0) return std::min(startHeight, maxHeight);
  float fromTime = 0;
  float fromHeight = startHeight;
  for (const Key& key : keys) {
    if (t < key.time) {
      const float span = key.time - fromTime;
      const float f = span > 0 ? (t - fromTime) / span : 1;
      return std::min(fromHeight + (key.height - fromHeight) * f, maxHeight);
    }
    // A key earlier than the one before it is taken as reached at once.
    fromTime = std::max(fromTime, key.time);
    fromHeight = key.height;
  }
  return std::min(fromHeight + speed * (t - fromTime), maxHeight);
}

}  // namespace Client
