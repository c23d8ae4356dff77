#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace Kestrum {

// Marker for weighted elements.
struct IPropability {
  virtual ~IPropability() = default;
};

// A weighted element: Get(item) is the weight of `item`.
template <class T>
struct IPropabilityOf : IPropability {
  virtual float Get(T& item) = 0;
};

// Random choice and shuffling over lists and arrays, all drawn from the process-wide generator.
namespace ListExtension {

namespace internal {
// Weighted pick over count weights: r = total * uniform[0, 1]; the first index whose weight
// exceeds what is left of r wins; float error and a draw of exactly 1 fall to the last index.
template <class WeightAt>
int ChooseIdImpl(int count, WeightAt&& weightAt) {
  float total = 0;
  for (int i = 0; i < count; ++i) total += weightAt(i);
  float r = total * engine::Random::Value();
  for (int i = 0; i < count; ++i) {
    const float w = weightAt(i);
    if (r < w) return i;
    r -= w;
  }
  return count - 1;
}
}  // namespace internal

// Index chosen with probability proportional to its weight; -1 for an empty list.
inline int ChooseId(const std::vector<float>& probs) {
  return internal::ChooseIdImpl(static_cast<int>(probs.size()), [&](int i) { return probs[static_cast<size_t>(i)]; });
}

// Index chosen by the elements' own weights (the accessor of the first element reads them all).
template <class T>
int ChooseId(std::vector<T>& probs) {
  if (probs.empty()) return -1;
  auto& accessor = probs[0];
  return internal::ChooseIdImpl(static_cast<int>(probs.size()),
                                [&](int i) { return accessor.Get(probs[static_cast<size_t>(i)]); });
}

// probs[ChooseId(probs)]; the input must not be empty.
template <class T>
T& Choose(std::vector<T>& probs) {
  return probs[static_cast<size_t>(ChooseId(probs))];
}

// An element at a uniform draw over (0, size); the input must not be empty.
template <class T>
T& GetRandItem(std::vector<T>& list) {
  return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}
template <class T>
const T& GetRandItem(const std::vector<T>& list) {
  return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

// The last element; the input must not be empty.
template <class T>
T& GetLastItem(std::vector<T>& a) {
  return a.back();
}

// For each i in order, swaps element i with one drawn from the WHOLE range (not just i..n-1):
// exactly n draws, j may equal i. The count is read afresh at every step.
template <class T>
void Shuffle(std::vector<T>& array) {
  for (size_t i = 0; i < array.size(); ++i) {
    const size_t j = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(array.size())));
    std::swap(array[i], array[j]);
  }
}

}  // namespace ListExtension
}  // namespace Kestrum
