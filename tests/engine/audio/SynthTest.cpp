/*
 * Checks the sound synthesizer by rendering short recipes and measuring the samples: length, peak,
 * loudness over a stretch of time, and frequency by counting zero crossings. Steady supplies a
 * tone that is at full level for nearly its whole length, so what is measured comes from the
 * setting under test and not from the envelope. The tests then change fields such as start, sweep
 * or repeats and compare the result with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Synth.h"

namespace {

using engine::Envelope;
using engine::Render;
using engine::SampleBuffer;
using engine::SoundRecipe;
using engine::Tone;
using engine::Wave;

// Upward zero crossings per second over [from, to): the frequency of a plain tone.
float CrossingsPerSecond(const SampleBuffer& b, float from, float to) {
  // The loop starts one sample late because each step looks back at the one before. The result is
  // divided by the full window even if the samples end earlier, so the window must lie inside the
  // sound. Over 0.1 s one crossing counts for 10 Hz, which is why the tolerances are wide.
  const auto i0 = static_cast<size_t>(from * b.sampleRate), i1 = static_cast<size_t>(to * b.sampleRate);
  int crossings = 0;
  for (size_t i = i0 + 1; i < i1 && i < b.samples.size(); ++i)
    if (b.samples[i - 1] < 0 && b.samples[i] >= 0) ++crossings;
  return static_cast<float>(crossings) / (to - from);
}

Tone Steady(Wave wave, float hz, float seconds) {
  Tone t;
  t.wave = wave;
  t.startHz = t.endHz = hz;
  // The three short stages add up to 0.003 s and the hold takes the rest, so the tone lasts
  // exactly `seconds`, which must be above 0.003.
  t.envelope = Envelope{0.001f, 0.001f, 1.0f, seconds - 0.003f, 0.001f};
  return t;
}

TEST(AudioSynthTest, EnvelopeLevelsFollowAttackDecayHoldRelease) {
  // Attack, decay, held level, hold, release: the stages end at 0.1, 0.3, 0.6 and 1.0 s. At 0.2 s
  // the level is half way from 1 to 0.5, so 0.75; at 0.8 s half way from 0.5 to 0, so 0.25.
  const Envelope env{0.1f, 0.2f, 0.5f, 0.3f, 0.4f};
  struct Case {
    float t;
    float level;
    const char* where;
  } cases[] = {
      {-0.01f, 0, "before the start"},  {0.05f, 0.5f, "half way up the attack"}, {0.1001f, 1, "the attack's end"},
      {0.2f, 0.75f, "half way down the decay"}, {0.45f, 0.5f, "holding"}, {0.8f, 0.25f, "half way through the release"},
      {1.01f, 0, "after the release"},
  };
  EXPECT_FLOAT_EQ(env.Length(), 1.0f) << "the length is the sum of the four stages";
  for (const Case& c : cases) EXPECT_NEAR(env.Level(c.t), c.level, 0.01f) << c.where << " (t = " << c.t << ")";
  Envelope plucked = env;
  plucked.shape = 2;
  EXPECT_NEAR(plucked.Level(0.45f), 0.25f, 0.01f) << "shape 2 squares the level";
}

TEST(AudioSynthTest, RenderingIsDeterministicAndSeedsChangeTheNoise) {
  SoundRecipe recipe;
  recipe.tones.push_back(Steady(Wave::Noise, 0, 0.2f));
  recipe.tones.push_back(Steady(Wave::Square, 300, 0.2f));
  const SampleBuffer a = Render(recipe), b = Render(recipe);
  ASSERT_EQ(a.samples.size(), b.samples.size());
  EXPECT_EQ(a.samples, b.samples) << "the same recipe renders the same samples";
  recipe.seed = 7;
  EXPECT_NE(Render(recipe).samples, a.samples) << "another seed gives other noise";
}

TEST(AudioSynthTest, LengthAndPeakFollowTheRecipe) {
  SoundRecipe recipe;
  Tone late = Steady(Wave::Sine, 440, 0.25f);
  late.start = 0.1f;
  recipe.tones.push_back(late);
  recipe.peak = 0.5f;
  const SampleBuffer b = Render(recipe, 8000);
  EXPECT_NEAR(b.Seconds(), 0.35f, 0.001f) << "a layer starting at 0.1 s and lasting 0.25 s ends at 0.35 s";
  EXPECT_NEAR(engine::Peak(b), 0.5f, 1e-4f) << "the sum is scaled to the recipe's peak";
  // The window stops at 0.09 s, short of the layer's start at 0.1 s.
  EXPECT_LT(engine::Rms(b, 0, 0.09f), 1e-6f) << "nothing sounds before the layer starts";
  EXPECT_GT(engine::Rms(b, 0.15f, 0.3f), 0.3f) << "the held sine is loud (rms of a 0.5 sine is 0.35)";
}

TEST(AudioSynthTest, SweepsMoveTheFrequency) {
  SoundRecipe recipe;
  Tone sweep = Steady(Wave::Sine, 200, 1.0f);
  // From 200 to 800 Hz is a factor of 4 in one second, so the exponential sweep is at 200 * 4^t:
  // about 214 Hz at 0.05 s, 400 at 0.5 s and 746 at 0.95 s, the middles of the windows measured.
  // The linear one is at 200 + 600 * 0.5 = 500 Hz half way.
  sweep.endHz = 800;
  recipe.tones.push_back(sweep);
  const SampleBuffer up = Render(recipe);
  EXPECT_NEAR(CrossingsPerSecond(up, 0.0f, 0.1f), 215, 25) << "an exponential sweep starts near 200 Hz";
  EXPECT_NEAR(CrossingsPerSecond(up, 0.9f, 1.0f), 750, 60) << "and ends near 800 Hz";
  recipe.tones[0].sweep = engine::Sweep::Linear;
  const SampleBuffer linear = Render(recipe);
  EXPECT_NEAR(CrossingsPerSecond(linear, 0.45f, 0.55f), 500, 30) << "a linear sweep is half way at the middle";
  EXPECT_NEAR(CrossingsPerSecond(up, 0.45f, 0.55f), 400, 30) << "an exponential one is an octave up at the middle";
}

TEST(AudioSynthTest, RepeatsMakeSeparateTicks) {
  SoundRecipe recipe;
  Tone tick = Steady(Wave::Square, 2000, 0.02f);
  tick.repeats = 5;
  tick.repeatEvery = 0.05f;
  tick.repeatGain = 0.8f;
  recipe.tones.push_back(tick);
  const SampleBuffer b = Render(recipe);
  // The fifth tick starts at 4 * 0.05 = 0.2 s and ends at 0.22 s.
  EXPECT_NEAR(b.Seconds(), 0.22f, 0.002f) << "five ticks 50 ms apart, the last lasting 20 ms";
  int loud = 0;
  for (int k = 0; k < 5; ++k) {
    const float on = engine::Rms(b, k * 0.05f, k * 0.05f + 0.02f);
    // The gap runs from 0.02 to 0.05 s after a tick's start; the window keeps 5 ms away from both
    // ticks so that their edges don't count.
    const float gap = engine::Rms(b, k * 0.05f + 0.025f, k * 0.05f + 0.045f);
    EXPECT_LT(gap, 1e-6f) << "silence between tick " << k << " and the next";
    if (on > 0.2f) ++loud;
  }
  EXPECT_EQ(loud, 5) << "every tick is heard";
  EXPECT_LT(engine::Rms(b, 0.2f, 0.22f), engine::Rms(b, 0, 0.02f)) << "each tick is quieter than the one before";
}

TEST(AudioSynthTest, LoopsHaveTheirExactLengthAndWrapTheirTails) {
  SoundRecipe recipe;
  recipe.loopSeconds = 0.5f;
  Tone tail = Steady(Wave::Sine, 300, 0.2f);
  // The tone lasts from 0.4 to 0.6 s, so its part from 0.5 to 0.6 s is heard at 0 to 0.1 s of the
  // loop. The quiet window below, 0.15 to 0.35 s, lies between the two pieces.
  tail.start = 0.4f;  // runs 0.1 s past the loop's end
  recipe.tones.push_back(tail);
  const SampleBuffer b = Render(recipe, 10000);
  EXPECT_EQ(b.samples.size(), 5000u) << "a loop of 0.5 s at 10 kHz";
  EXPECT_GT(engine::Rms(b, 0, 0.09f), 0.3f) << "the tail past the end sounds at the loop's start";
  EXPECT_LT(engine::Rms(b, 0.15f, 0.35f), 1e-6f) << "and nowhere else";
}

TEST(AudioSynthTest, ResamplingRaisesPitchAndShortens) {
  SoundRecipe recipe;
  recipe.tones.push_back(Steady(Wave::Sine, 300, 0.4f));
  const SampleBuffer base = Render(recipe);
  // A ratio of 2 turns 0.4 s at 300 Hz into 0.2 s at 600 Hz, so the window of 0.02 to 0.18 s stays
  // inside the sound.
  const SampleBuffer octave = engine::Resample(base, 2.0f);
  EXPECT_NEAR(octave.Seconds(), base.Seconds() / 2, 0.001f) << "an octave up lasts half as long";
  EXPECT_NEAR(CrossingsPerSecond(octave, 0.02f, 0.18f), 600, 15) << "and sounds at twice the frequency";
  // Notes are numbered as in MIDI, where 69 is the A at 440 Hz; 81 is twelve semitones higher,
  // twice the frequency.
  EXPECT_NEAR(engine::NoteHz(69), 440.0f, 1e-3f);
  EXPECT_NEAR(engine::NoteHz(81), 880.0f, 1e-2f) << "twelve semitones are an octave";
}

}  // namespace
