/*
 * Measures float sample buffers: peak, RMS over a span, loudness over time and the audible length.
 * The envelope is built from Rms, and LoudestAt searches that envelope.
 */
#include "engine/audio/SampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Peak(const SampleBuffer& buffer) {
  float peak = 0;
  for (const float s : buffer.samples) peak = std::max(peak, std::abs(s));
  return peak;
}

float Rms(const SampleBuffer& buffer, float fromSecond, float toSecond) {
  const auto n = static_cast<long>(buffer.samples.size());
  const long from = std::clamp(static_cast<long>(std::floor(fromSecond * buffer.sampleRate)), 0L, n);
  // Clamping the end to `from` rather than 0 turns a reversed span into an empty one.
  const long to = std::clamp(static_cast<long>(std::floor(toSecond * buffer.sampleRate)), from, n);
  if (to <= from) return 0;
  // Summed in double, since a float total would lose small squares over a long span.
  double sum = 0;
  for (long i = from; i < to; ++i) sum += static_cast<double>(buffer.samples[i]) * buffer.samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

std::vector<float> RmsEnvelope(const SampleBuffer& buffer, float windowSeconds) {
  std::vector<float> out;
  if (windowSeconds <= 0) return out;
  const float total = buffer.Seconds();
  // The last window may run past the end; Rms clamps it and averages just the samples there.
  for (float t = 0; t < total; t += windowSeconds) out.push_back(Rms(buffer, t, t + windowSeconds));
  return out;
}

float LoudestAt(const SampleBuffer& buffer, float windowSeconds) {
  const std::vector<float> envelope = RmsEnvelope(buffer, windowSeconds);
  if (envelope.empty()) return 0;
  // Equal windows give the earliest. The result is the window's start: index 3 with 0.05 s windows
  // gives 0.15.
  const auto loudest = std::max_element(envelope.begin(), envelope.end()) - envelope.begin();
  return static_cast<float>(loudest) * windowSeconds;
}

float AudibleUntil(const SampleBuffer& buffer, float threshold) {
  for (auto i = static_cast<long>(buffer.samples.size()) - 1; i >= 0; --i) {
    if (std::abs(buffer.samples[i]) > threshold) return static_cast<float>(i + 1) / buffer.sampleRate;
  }
  return 0;
}

// 1e-6 is itself -120 dB, so the floor joins the curve without a jump.
float ToDecibels(float amplitude) { return amplitude > 1e-6f ? 20.0f * std::log10(amplitude) : -120.0f; }

}  // namespace engine
