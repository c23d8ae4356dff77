#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// Mono sound as float samples in [-1, 1] at a fixed rate: what the synthesizer makes and
// the mixer turns into device chunks.
struct SampleBuffer {
  int sampleRate = 44100;
  std::vector<float> samples;

  float Seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0; }
  bool Empty() const { return samples.empty(); }
};

// The largest absolute sample.
float Peak(const SampleBuffer& buffer);
// Root mean square over [fromSecond, toSecond) (clamped to the buffer); 0 for an empty span.
float Rms(const SampleBuffer& buffer, float fromSecond, float toSecond);
// Root mean square of consecutive windows of `windowSeconds`: the loudness over time.
std::vector<float> RmsEnvelope(const SampleBuffer& buffer, float windowSeconds);
// The time of the loudest window of `windowSeconds` (the attack's end, roughly).
float LoudestAt(const SampleBuffer& buffer, float windowSeconds);
// The last moment the sound is above `threshold` (absolute sample value); 0 when never.
float AudibleUntil(const SampleBuffer& buffer, float threshold);
// Decibels relative to full scale of an RMS or peak value (-120 for silence).
float ToDecibels(float amplitude);

}  // namespace engine
