/*
 * Renders sound recipes into sample buffers. Render sizes the buffer, mixes in every repeat of
 * each tone through AddCopy, then scales the sum to the recipe's peak. For each sample, AddCopy
 * takes a frequency from SweptHz, makes a wave or noise value, low-passes it and applies the
 * envelope. Noise is seeded from the recipe, so the same recipe renders the same noise each time.
 * Resample changes the pitch of a finished buffer.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A tiny deterministic generator for noise (xorshift32), so rendering never touches the
// game's random generator and repeats exactly.
class NoiseSource {
 public:
  // Xorshift never leaves a zero state, so seed 0 is swapped for a nonzero constant.
  explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

float Oscillator(Wave wave, float phase, float duty) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      // Starts at its top: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
      return 4.0f * std::abs(phase - 0.5f) - 1.0f;
    case Wave::Square:
      return phase < duty ? 1.0f : -1.0f;
    case Wave::Saw:
      return 2.0f * phase - 1.0f;
    case Wave::Noise:
      return 0;  // handled by the caller
  }
  return 0;
}

// Halfway from 200 to 800 Hz an exponential sweep is at 400 and a linear one at 500. Exponential
// needs both ends above zero; otherwise the sweep is linear. Vibrato then bends the swept value in
// semitones.
float SweptHz(const Tone& tone, float t, float length, float pitch) {
  const float k = length > 0 ? std::clamp(t / length, 0.0f, 1.0f) : 0;
  float hz = tone.startHz;
  if (tone.startHz == tone.endHz) {
    // a steady tone: no sweep to follow
  } else if (tone.sweep == Sweep::Exponential && tone.startHz > 0 && tone.endHz > 0) {
    hz = tone.startHz * std::pow(tone.endHz / tone.startHz, k);
  } else {
    hz = tone.startHz + (tone.endHz - tone.startHz) * k;
  }
  if (tone.vibratoHz > 0 && tone.vibratoSemitones != 0)
    hz *= SemitonesToPitch(tone.vibratoSemitones * std::sin(kTwoPi * tone.vibratoHz * t));
  return hz * pitch;
}

// Adds one copy of `tone` starting at sample `offset`; samples past the end wrap around when
// the buffer is a loop and are dropped otherwise.
void AddCopy(const Tone& tone, long offset, float gain, float pitch, std::uint32_t seed, bool loop,
             SampleBuffer& out) {
  const auto n = static_cast<long>(out.samples.size());
  if (n == 0) return;
  const float rate = static_cast<float>(out.sampleRate);
  const float length = tone.envelope.Length();
  const auto count = static_cast<long>(std::ceil(length * rate));
  // One-pole filter coefficient: 1 passes the input unchanged, smaller values smooth more. 1000 Hz
  // at 44100 gives about 0.13.
  const float lowpass = tone.lowpassHz > 0 ? 1.0f - std::exp(-kTwoPi * tone.lowpassHz / rate) : 1.0f;
  NoiseSource noise(seed);
  float phase = 0, held = noise.Next(), filtered = 0;
  for (long i = 0; i < count; ++i) {
    long at = offset + i;
    if (at >= n) {
      if (!loop) break;
      // Modulo rather than one subtraction, since a tone may be longer than several loops.
      at %= n;
    }
    if (at < 0) continue;
    const float t = static_cast<float>(i) / rate;
    const float hz = SweptHz(tone, t, length, pitch);
    float value = 0;
    if (tone.wave == Wave::Noise) {
      // Noise frequency is how often a new random value is drawn: 11025 Hz at a rate of 44100
      // holds each for four samples. Zero or less draws one per sample.
      if (hz <= 0) {
        held = noise.Next();
      } else {
        phase += hz / rate;
        if (phase >= 1) {
          phase -= std::floor(phase);
          held = noise.Next();
        }
      }
      value = held;
    } else {
      value = Oscillator(tone.wave, phase, tone.duty);
      phase += hz / rate;
      phase -= std::floor(phase);
    }
    // Filtered before the envelope, so the low-pass does not blur the attack or release.
    filtered += lowpass * (value - filtered);
    out.samples[at] += filtered * tone.envelope.Level(t) * gain;
  }
}

}  // namespace

float Envelope::Level(float t) const {
  if (t < 0) return 0;
  float level = 0;
  // Each failed test subtracts its stage, leaving `t` relative to the next, so the order matters.
  // With attack 0.1, decay 0.2 and sustain 0.5, t = 0.2 becomes 0.1 into the decay: level 0.75. A
  // zero-length stage fails its test and is never divided by.
  if (t < attack) {
    level = t / attack;
  } else if ((t -= attack) < decay) {
    level = 1.0f - (1.0f - sustain) * (t / decay);
  } else if ((t -= decay) < hold) {
    level = sustain;
  } else if ((t -= hold) < release) {
    level = sustain * (1.0f - t / release);
  } else {
    return 0;
  }
  return shape == 1 ? level : std::pow(level, shape);
}

float SoundRecipe::Length() const {
  // A loop's length is fixed; tones running past it wrap round to its start.
  if (loopSeconds > 0) return loopSeconds;
  float end = 0;
  for (const Tone& tone : tones) end = std::max(end, tone.End());
  return end;
}

size_t SampleCount(const SoundRecipe& recipe, int sampleRate) {
  return static_cast<size_t>(std::ceil(recipe.Length() * static_cast<float>(sampleRate)));
}

SampleBuffer Render(const SoundRecipe& recipe, int sampleRate) {
  SampleBuffer out;
  out.sampleRate = sampleRate;
  out.samples.assign(SampleCount(recipe, sampleRate), 0.0f);
  const bool loop = recipe.loopSeconds > 0;
  for (size_t k = 0; k < recipe.tones.size(); ++k) {
    const Tone& tone = recipe.tones[k];
    float gain = tone.gain, pitch = 1;
    // A repeat count of zero or less still plays the tone once. Gain and pitch compound: gain 0.8
    // with repeatGain 0.5 gives 0.8, 0.4, 0.2.
    for (int r = 0; r < std::max(1, tone.repeats); ++r) {
      const float start = tone.start + static_cast<float>(r) * tone.repeatEvery;
      const auto offset = static_cast<long>(std::lround(start * static_cast<float>(sampleRate)));
      // Tone and repeat indices enter the seed so that layered noise copies differ; the unsigned
      // arithmetic may wrap.
      const std::uint32_t seed = recipe.seed * 2654435761u + static_cast<std::uint32_t>(k * 977 + r * 131 + 1);
      AddCopy(tone, offset, gain, pitch, seed, loop, out);
      gain *= tone.repeatGain;
      pitch *= tone.repeatPitch;
    }
  }
  const float peak = Peak(out);
  // A recipe peak of 0 keeps the mixed level, and a silent buffer is left alone to avoid dividing
  // by zero.
  if (recipe.peak > 0 && peak > 0) {
    const float scale = recipe.peak / peak;
    for (float& s : out.samples) s *= scale;
  }
  return out;
}

// Reads the input `pitch` times as fast, so pitch 2 turns 1000 samples into 500. At pitch 1.5,
// output 1 lies midway between inputs 1 and 2.
SampleBuffer Resample(const SampleBuffer& in, float pitch) {
  SampleBuffer out;
  out.sampleRate = in.sampleRate;
  if (in.samples.empty() || pitch <= 0) return out;
  const auto n = static_cast<size_t>(std::floor(static_cast<double>(in.samples.size()) / pitch));
  out.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const double at = static_cast<double>(i) * pitch;
    const auto j = static_cast<size_t>(at);
    const float k = static_cast<float>(at - static_cast<double>(j));
    const float a = in.samples[std::min(j, in.samples.size() - 1)];
    // The last sample has no successor, so it is blended with itself.
    const float b = in.samples[std::min(j + 1, in.samples.size() - 1)];
    out.samples[i] = a + (b - a) * k;
  }
  return out;
}

float SemitonesToPitch(float semitones) { return std::pow(2.0f, semitones / 12.0f); }

// MIDI note 69 is the A at 440 Hz; 57, an octave lower, gives 220.
float NoteHz(int midiNote) { return 440.0f * SemitonesToPitch(static_cast<float>(midiNote - 69)); }

}  // namespace engine
