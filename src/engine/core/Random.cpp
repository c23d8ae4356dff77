/*
 * Draws all its randomness from NextU32, which advances four state words shared by the whole
 * process. Value and the integer Range shape those bits, and the float Range and InsideUnitCircle
 * build on Value. Scripted results are used up first and leave the state untouched. The same seed
 * repeats a sequence only if the calls also come in the same order.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <utility>

namespace engine {
namespace {

std::uint32_t state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

std::deque<float> scriptedValues;
std::deque<int> scriptedInts;
long long intDraws = 0;

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  // SplitMix advances its argument, so the second call gives a different word.
  const std::uint64_t a = SplitMix(seed), b = SplitMix(seed);
  state[0] = static_cast<std::uint32_t>(a);
  state[1] = static_cast<std::uint32_t>(a >> 32);
  state[2] = static_cast<std::uint32_t>(b);
  state[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextU32() {
  const std::uint32_t result = Rotl(state[1] * 5, 7) * 9;
  // Saved now because state[1] changes before this is used.
  const std::uint32_t t = state[1] << 9;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 11);
  return result;
}

void Random::ScriptValues(std::deque<float> values) { scriptedValues = std::move(values); }
void Random::ScriptInts(std::deque<int> ints) { scriptedInts = std::move(ints); }
void Random::ClearScript() {
  scriptedValues.clear();
  scriptedInts.clear();
}
long long Random::IntDrawCount() { return intDraws; }

int Random::Range(int minInclusive, int maxExclusive) {
  // Counted before the early returns, so empty ranges and scripted results count too.
  ++intDraws;
  if (maxExclusive <= minInclusive) return minInclusive;
  if (!scriptedInts.empty()) {
    const int v = scriptedInts.front();
    scriptedInts.pop_front();
    // With Range(0, 3), a scripted 7 comes out as 2.
    return v < minInclusive ? minInclusive : (v >= maxExclusive ? maxExclusive - 1 : v);
  }
  // Widened to 64 bits because the difference of two ints can overflow an int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift maps 32 bits onto the span without the bias of a plain modulo.
  const std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
  // For Range(10, 16) the span is 6, so a draw of 0x80000000 gives r = 3 and the result 13.
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(r));
}

float Random::Value() {
  if (!scriptedValues.empty()) {
    const float v = scriptedValues.front();
    scriptedValues.pop_front();
    return v;
  }
  // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can occur.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

glm::vec2 Random::InsideUnitCircle() {
  const float angle = Value() * 6.2831853f;
  // The square root spreads points evenly by area; a plain Value() would crowd them at the centre.
  // When scripted, the first value sets the angle and the second the radius.
  const float radius = std::sqrt(Value());
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace engine
