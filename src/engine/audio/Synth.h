#pragma once
// A small sound generator: tones and noise shaped by envelopes and frequency sweeps, layered
// into one sound. Every sound of the game is a recipe of these rendered at start, so no
// sound file is shipped. Rendering is deterministic: the same recipe gives the same samples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/SampleBuffer.h"

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class Sweep { Linear, Exponential };

// Attack, decay to the sustain level, hold, release; all in seconds. Level() runs from 0 up
// to 1 and back to 0 over Length().
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;  // level held after the decay, 0..1
  float hold = 0.05f;
  float release = 0.1f;
  float shape = 1;       // the level is raised to this power: above 1 falls faster (plucked)

  float Length() const { return attack + decay + hold + release; }
  float Level(float t) const;
};

// One layer of a sound.
struct Tone {
  Wave wave = Wave::Sine;
  float start = 0;            // seconds after the sound's start
  float startHz = 440;        // frequency at the envelope's start (noise: sample-and-hold
  float endHz = 440;          //   rate, 0 for white noise) and at its end
  Sweep sweep = Sweep::Exponential;
  Envelope envelope;
  float gain = 1;
  float duty = 0.5f;          // share of a square wave's period spent high
  float vibratoHz = 0;        // pitch wobble rate
  float vibratoSemitones = 0; //   and depth
  float lowpassHz = 0;        // one-pole low-pass on this layer; 0 = none
  int repeats = 1;            // the layer played this many times,
  float repeatEvery = 0;      //   this many seconds apart,
  float repeatGain = 1;       //   each copy this much quieter
  float repeatPitch = 1;      //   and this much higher than the one before

  // Seconds from the sound's start to the end of the last copy.
  float End() const { return start + static_cast<float>(repeats - 1) * repeatEvery + envelope.Length(); }
};

// A whole sound: its layers and how the sum is finished.
struct SoundRecipe {
  std::vector<Tone> tones;
  std::uint32_t seed = 1;  // noise generator seed
  float peak = 0.8f;       // the sum is scaled to this peak; 0 keeps it as it is
  float loopSeconds = 0;   // > 0: a seamless loop of exactly this length (tails wrap around)

  // Seconds the rendered sound lasts.
  float Length() const;
};

SampleBuffer Render(const SoundRecipe& recipe, int sampleRate = 44100);
// The number of samples Render makes of the recipe, without rendering it.
size_t SampleCount(const SoundRecipe& recipe, int sampleRate = 44100);

// The sound played `pitch` times faster: higher and shorter (linear interpolation).
SampleBuffer Resample(const SampleBuffer& in, float pitch);

float SemitonesToPitch(float semitones);
// Equal temperament, A4 = MIDI note 69 = 440 Hz.
float NoteHz(int midiNote);

}  // namespace engine
