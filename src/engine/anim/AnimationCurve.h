#pragma once
#include <initializer_list>
#include <vector>

namespace engine {

// One key of a curve: the value at a time and the slopes arriving at (in) and leaving (out)
// the key. An infinite tangent holds the value until the next key (a step).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// A curve through keys, evaluated piecewise by cubic Hermite interpolation between each pair
// of keys (as engine curves are). Outside its keys it holds the first or last value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends: starts and ends slowly (smoothstep between the two keys).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // The curve's value at `time`; 0 for a curve without keys.
  float Evaluate(float time) const;
  // Inserts a key in time order; returns its index, or -1 when a key already has that time.
  int AddKey(const Keyframe& key);
  void RemoveKey(int index);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
