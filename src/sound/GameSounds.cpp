/*
 * Describes the game's sound effects and looping music as recipes: lists of layered tones with an
 * envelope, pitch, gain and start time, plus a peak and a seed. Small helpers build one tone at a
 * time, and a function for each effect combines them. EffectRecipe and EffectOptionsOf are the
 * lookups by SoundId, one for what a sound is made of and one for how it is played. The two music
 * loops share one tempo, length and chord table, so a change to those constants moves both
 * together. Times are in seconds and notes are MIDI numbers.
 */
#include "sound/GameSounds.h"

#include <algorithm>
#include <array>

namespace Client {

// Leaving out a default case lets the compiler point out an id that has no name yet. Count is not
// a sound and ends at "unknown", as does a value outside the enum.
const char* SoundName(SoundId id) {
  switch (id) {
    case SoundId::BlockPickup: return "block_pickup";
    case SoundId::BlockPlaced: return "block_placed";
    case SoundId::BlocksKnockedOff: return "blocks_knocked_off";
    case SoundId::LedgeStepUp: return "ledge_step_up";
    case SoundId::WaterSplash: return "water_splash";
    case SoundId::Drown: return "drown";
    case SoundId::CrownGrab: return "crown_grab";
    case SoundId::WinSting: return "win_sting";
    case SoundId::LoseSting: return "lose_sting";
    case SoundId::CoinFlight: return "coin_flight";
    case SoundId::CoinLand: return "coin_land";
    case SoundId::ButtonTap: return "button_tap";
    case SoundId::PopupOpen: return "popup_open";
    case SoundId::PopupClose: return "popup_close";
    case SoundId::HatBought: return "hat_bought";
    case SoundId::Count: break;
  }
  return "unknown";
}

// Climbs a five-note scale by one step for each block and goes up an octave after every fifth. One
// block gives 0 semitones, four give 7, six give 12 and eleven give 24; larger stacks stay at 24,
// and a count of zero or less is treated as one.
float EcsSoundExtension::StackPitch(int boxCount) {
  static constexpr std::array<int, 5> kPentatonic{0, 2, 4, 7, 9};
  const int step = std::clamp(boxCount - 1, 0, 10);  // 10 steps: two octaves
  return engine::SemitonesToPitch(static_cast<float>(kPentatonic[step % 5] + 12 * (step / 5)));
}

namespace GameSounds {
namespace {

using engine::Envelope;
using engine::SoundRecipe;
using engine::Tone;
using engine::Wave;

// A percussive envelope: a quick rise and a fall to nothing.
Envelope Hit(float attack, float fall, float shape = 1) { return Envelope{attack, fall, 0, 0, 0.004f, shape}; }

// A held envelope: rise, a short settle to `sustain`, hold and release.
Envelope Held(float attack, float hold, float release, float sustain = 0.8f) {
  // Envelope takes the sustain level before the hold and release times, unlike this function's
  // parameters. Held(0.05f, 0.3f, 0.3f, 0.5f) becomes a rise of 0.05, a settle of 0.03, level 0.5,
  // a hold of 0.3 and a release of 0.3.
  return Envelope{attack, 0.03f, sustain, hold, release};
}

// The pitch runs from fromHz to toHz, so equal values hold it steady. Filter, repeats, vibrato and
// duty keep Tone's defaults until the caller sets them on the result.
Tone Make(Wave wave, float fromHz, float toHz, const Envelope& envelope, float gain = 1, float start = 0) {
  Tone t;
  t.wave = wave;
  t.startHz = fromHz;
  t.endHz = toHz;
  t.envelope = envelope;
  t.gain = gain;
  t.start = start;
  return t;
}

// A steady tone at a MIDI note. The start time comes before the envelope here but last in Make, so
// take care when changing one call into the other.
Tone Note(Wave wave, int midi, float start, const Envelope& envelope, float gain) {
  const float hz = engine::NoteHz(midi);
  return Make(wave, hz, hz, envelope, gain, start);
}

// Works on a copy: the filter is only on the returned tone, not on the one passed in.
Tone Filtered(Tone t, float lowpassHz) {
  t.lowpassHz = lowpassHz;
  return t;
}

// The tones are copied into the recipe, so repeats and vibrato must be set on a tone before it is
// listed here. Each effect passes a seed of its own, from 11 to 25.
SoundRecipe Recipe(std::initializer_list<Tone> tones, float peak, std::uint32_t seed = 1) {
  SoundRecipe r;
  r.tones = tones;
  r.peak = peak;
  r.seed = seed;
  return r;
}

// ---- the effects ----------------------------------------------------------------------

SoundRecipe Pickup() {
  // A bright blip that bends up a fifth; the pitch of each play climbs with the stack.
  return Recipe({Make(Wave::Sine, 660, 990, Envelope{0.003f, 0.04f, 0.45f, 0.02f, 0.06f}),
                 Make(Wave::Triangle, 1320, 1980, Envelope{0.003f, 0.03f, 0.2f, 0.01f, 0.04f}, 0.3f),
                 Filtered(Make(Wave::Noise, 0, 0, Hit(0.001f, 0.012f)), 5000)},
                0.7f, 11);
}

SoundRecipe Placed() {
  // A wooden knock: a low square thud with a short filtered click.
  return Recipe({Filtered(Make(Wave::Square, 240, 170, Hit(0.002f, 0.08f, 2)), 1400),
                 Filtered(Make(Wave::Noise, 0, 0, Hit(0.001f, 0.03f, 2), 0.6f), 2600),
                 Make(Wave::Sine, 480, 400, Hit(0.002f, 0.05f, 2), 0.4f)},
                0.75f, 12);
}

SoundRecipe KnockedOff() {
  // Blocks clattering: a thump, then four knocks tumbling away.
  Tone clatter = Filtered(Make(Wave::Noise, 3500, 1500, Hit(0.001f, 0.04f, 2)), 3200);
  clatter.repeats = 4;
  clatter.repeatEvery = 0.055f;
  clatter.repeatGain = 0.7f;
  clatter.repeatPitch = 0.85f;
  // The knock starts 0.02 s after the clatter and repeats a little more slowly, so the two drift
  // apart: three intervals in, they fall at 0.2 s and 0.165 s.
  Tone knock = Filtered(Make(Wave::Square, 300, 220, Hit(0.001f, 0.035f, 2), 0.5f, 0.02f), 1800);
  knock.repeats = 4;
  knock.repeatEvery = 0.06f;
  knock.repeatGain = 0.7f;
  knock.repeatPitch = 0.9f;
  return Recipe({Make(Wave::Sine, 150, 70, Hit(0.002f, 0.14f)), clatter, knock}, 0.85f, 13);
}

SoundRecipe LedgeUp() {
  // A springy hop up.
  return Recipe({Make(Wave::Triangle, 280, 620, Envelope{0.004f, 0.05f, 0.5f, 0.03f, 0.05f}),
                 Make(Wave::Sine, 840, 1240, Hit(0.002f, 0.06f), 0.35f, 0.04f)},
                0.65f, 14);
}

// Shared by Splash at full gain and by DrownSound at 0.8, so a change here is heard in both.
Tone SplashNoise(float start, float gain) {
  // Noise whose grain coarsens as the spray falls back.
  return Filtered(Make(Wave::Noise, 9000, 700, Envelope{0.004f, 0.14f, 0.35f, 0.06f, 0.32f}, gain, start), 2600);
}

SoundRecipe Splash() { return Recipe({SplashNoise(0, 1), Make(Wave::Sine, 130, 55, Hit(0.003f, 0.2f), 0.6f)}, 0.8f, 15); }

SoundRecipe DrownSound() {
  // The splash, a sinking wobble and bubbles rising after it.
  Tone sink = Make(Wave::Sine, 420, 110, Envelope{0.01f, 0.1f, 0.7f, 0.4f, 0.35f}, 0.7f, 0.05f);
  sink.vibratoHz = 11;
  sink.vibratoSemitones = 2.5f;
  // The bubbles begin at 0.35 s, while the sinking tone, which lasts from 0.05 s to about 0.91 s,
  // is still sounding. A repeat pitch above 1 makes them rise, where KnockedOff uses values below
  // 1 to fall.
  Tone bubble = Make(Wave::Sine, 520, 900, Hit(0.004f, 0.05f), 0.35f, 0.35f);
  bubble.repeats = 6;
  bubble.repeatEvery = 0.11f;
  bubble.repeatGain = 0.85f;
  bubble.repeatPitch = 1.12f;
  return Recipe({SplashNoise(0, 0.8f), sink, bubble}, 0.8f, 16);
}

SoundRecipe Crown() {
  // A glittering arpeggio up to the high C, with a shimmer held under it.
  const Envelope pluck = Hit(0.003f, 0.3f, 2);
  // Starts at 0.18 s on note 96, the same moment and pitch as the last pluck, and so carries that
  // note on after the pluck, which has no sustain, has died away.
  Tone shimmer = Make(Wave::Triangle, engine::NoteHz(96), engine::NoteHz(96), Held(0.05f, 0.3f, 0.3f, 0.5f), 0.25f, 0.18f);
  shimmer.vibratoHz = 7;
  shimmer.vibratoSemitones = 0.3f;
  return Recipe({Note(Wave::Sine, 84, 0.00f, pluck, 1), Note(Wave::Sine, 88, 0.06f, pluck, 1),
                 Note(Wave::Sine, 91, 0.12f, pluck, 1), Note(Wave::Sine, 96, 0.18f, pluck, 1), shimmer},
                0.8f, 17);
}

SoundRecipe Win() {
  // A rising fanfare that lands on a held major chord.
  const Envelope step = Envelope{0.005f, 0.05f, 0.6f, 0.06f, 0.05f};
  const Envelope last = Held(0.01f, 0.55f, 0.4f, 0.7f);
  auto lead = [](int midi, float start, const Envelope& e, float gain) {
    Tone t = Filtered(Note(Wave::Square, midi, start, e, gain), 3000);
    t.duty = 0.25f;
    return t;
  };
  // The lead notes start 0.13 s apart but each step lasts 0.165 s, so they overlap slightly and
  // the run has no gaps. At 0.39 s notes 79, 76, 72 and 48 enter together on one envelope to form
  // the chord; move their start times together.
  return Recipe({lead(67, 0.00f, step, 0.8f), lead(72, 0.13f, step, 0.8f), lead(76, 0.26f, step, 0.8f),
                 lead(79, 0.39f, last, 0.9f), Note(Wave::Triangle, 76, 0.39f, last, 0.5f),
                 Note(Wave::Triangle, 72, 0.39f, last, 0.5f), Note(Wave::Triangle, 48, 0.39f, last, 0.7f)},
                0.8f, 18);
}

SoundRecipe Lose() {
  // Four slow steps down a semitone each, the last one wilting.
  const Envelope step = Envelope{0.01f, 0.08f, 0.6f, 0.1f, 0.06f};
  Tone last = Filtered(Note(Wave::Saw, 64, 0.75f, Held(0.01f, 0.5f, 0.45f, 0.7f), 0.8f), 1500);
  last.vibratoHz = 5;
  last.vibratoSemitones = 0.4f;
  // Note gives both ends the same pitch, so the end is replaced afterwards to let the last note
  // sag two semitones, from 64 to 62.
  last.endHz = engine::NoteHz(62);
  // The step envelope adds up to 0.25 s, the same as the spacing of the notes, so each one ends
  // just as the next begins.
  auto step1 = [&](int midi, float start) { return Filtered(Note(Wave::Saw, midi, start, step, 0.8f), 1500); };
  return Recipe({step1(67, 0), step1(66, 0.25f), step1(65, 0.5f), last,
                 Note(Wave::Triangle, 40, 0.75f, Held(0.01f, 0.5f, 0.45f), 0.6f)},
                0.75f, 19);
}

// The slow rises of 0.12 s and 0.1 s make this swell in rather than strike, while the pitch of
// both layers sweeps upward.
SoundRecipe CoinWhoosh() {
  return Recipe({Filtered(Make(Wave::Noise, 1800, 7000, Envelope{0.12f, 0.05f, 0.7f, 0.05f, 0.2f}), 4500),
                 Make(Wave::Sine, 1200, 2400, Envelope{0.1f, 0.05f, 0.5f, 0.05f, 0.15f}, 0.25f)},
                0.5f, 20);
}

SoundRecipe CoinTick() {
  // A short metallic tick; many in a row make the counter's rattle.
  return Recipe({Make(Wave::Square, 1900, 1800, Hit(0.001f, 0.025f, 2), 0.6f),
                 Make(Wave::Sine, 3800, 3800, Hit(0.001f, 0.04f, 2), 0.6f)},
                0.6f, 21);
}

SoundRecipe Tap() {
  return Recipe({Make(Wave::Sine, 950, 620, Hit(0.002f, 0.05f, 2)),
                 Filtered(Make(Wave::Noise, 0, 0, Hit(0.001f, 0.008f), 0.3f), 6000)},
                0.55f, 22);
}

// Opening and closing are mirror images: 320 to 760 Hz, or 760 to 320 Hz. The second layer doubles
// both ends and so stays an octave above.
SoundRecipe Popup(bool open) {
  const float a = open ? 320 : 760, b = open ? 760 : 320;
  return Recipe({Make(Wave::Triangle, a, b, Envelope{0.01f, 0.05f, 0.6f, 0.04f, 0.07f}),
                 Make(Wave::Sine, 2 * a, 2 * b, Envelope{0.01f, 0.05f, 0.4f, 0.03f, 0.06f}, 0.3f)},
                0.55f, open ? 23 : 24);
}

SoundRecipe Hat() {
  // A bright "ta-da": a quick run up the chord, the top held and shimmering.
  const Envelope pluck = Hit(0.003f, 0.35f, 2);
  // The fourth step of the run: notes 72, 76, 79 and 84 start 0.08 s apart. The bass note enters
  // with this one at 0.24 s.
  Tone top = Note(Wave::Triangle, 84, 0.24f, Held(0.01f, 0.25f, 0.3f, 0.6f), 0.7f);
  top.vibratoHz = 6;
  top.vibratoSemitones = 0.25f;
  return Recipe({Note(Wave::Sine, 72, 0, pluck, 0.8f), Note(Wave::Sine, 76, 0.08f, pluck, 0.8f),
                 Note(Wave::Sine, 79, 0.16f, pluck, 0.8f), top, Note(Wave::Triangle, 48, 0.24f, Held(0.01f, 0.3f, 0.3f), 0.5f)},
                0.75f, 25);
}

// ---- the music ------------------------------------------------------------------------

constexpr float kBeat = 60.0f / 112;  // 112 beats a minute
constexpr int kBars = 8;
// Eight bars of four beats come to about 17.14 s. Both music recipes use this length, which keeps
// their loops equal.
constexpr float kLoopSeconds = kBars * 4 * kBeat;

// C, A minor, F, G: the chord of each bar as its root and its triad.
struct Chord {
  int root;
  std::array<int, 3> triad;
};
// The triads are voiced close together so that the harmony moves in small steps: from A minor to F
// only the top note changes, from 64 to 65.
constexpr std::array<Chord, 4> kChords{{{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}}};

// The four chords go round twice in eight bars, so bar 5 has the chord of bar 1, counting from 0.
// The bar must not be negative, because the cast would turn a negative remainder into a huge
// index.
const Chord& ChordOfBar(int bar) { return kChords[static_cast<size_t>(bar % 4)]; }

}  // namespace

// Builds the recipe afresh on each call. Count, or a value outside the enum, gives a default
// recipe that no builder has filled.
SoundRecipe EffectRecipe(SoundId id) {
  switch (id) {
    case SoundId::BlockPickup: return Pickup();
    case SoundId::BlockPlaced: return Placed();
    case SoundId::BlocksKnockedOff: return KnockedOff();
    case SoundId::LedgeStepUp: return LedgeUp();
    case SoundId::WaterSplash: return Splash();
    case SoundId::Drown: return DrownSound();
    case SoundId::CrownGrab: return Crown();
    case SoundId::WinSting: return Win();
    case SoundId::LoseSting: return Lose();
    case SoundId::CoinFlight: return CoinWhoosh();
    case SoundId::CoinLand: return CoinTick();
    case SoundId::ButtonTap: return Tap();
    case SoundId::PopupOpen: return Popup(true);
    case SoundId::PopupClose: return Popup(false);
    case SoundId::HatBought: return Hat();
    case SoundId::Count: break;
  }
  return SoundRecipe{};
}

// The sounds limited to one voice are also the ones without jitter, so they play the same way each
// time. The others may overlap themselves and vary a little from play to play.
engine::EffectOptions EffectOptionsOf(SoundId id) {
  // {voices at once, loudness, pitch jitter in semitones, volume jitter}
  switch (id) {
    // The pitch jitter is the smallest of those that vary: 0.15 semitones is far less than the two
    // semitones between the closest steps of StackPitch, so the climb stays clear.
    case SoundId::BlockPickup: return {4, 0.55f, 0.15f, 0.1f};
    case SoundId::BlockPlaced: return {3, 0.6f, 0.3f, 0.1f};
    case SoundId::BlocksKnockedOff: return {2, 0.8f, 1.0f, 0.1f};
    case SoundId::LedgeStepUp: return {2, 0.6f, 0.5f, 0.1f};
    case SoundId::WaterSplash: return {3, 0.7f, 1.5f, 0.15f};
    case SoundId::Drown: return {1, 0.8f, 0, 0};
    case SoundId::CrownGrab: return {1, 0.8f, 0, 0};
    case SoundId::WinSting: return {1, 0.85f, 0, 0};
    case SoundId::LoseSting: return {1, 0.85f, 0, 0};
    case SoundId::CoinFlight: return {2, 0.4f, 1.0f, 0.1f};
    case SoundId::CoinLand: return {3, 0.45f, 0.6f, 0.15f};
    case SoundId::ButtonTap: return {2, 0.5f, 0.4f, 0.05f};
    case SoundId::PopupOpen: return {1, 0.5f, 0, 0};
    case SoundId::PopupClose: return {1, 0.5f, 0, 0};
    case SoundId::HatBought: return {1, 0.8f, 0, 0};
    case SoundId::Count: break;
  }
  return {};
}

// Lays out each bar as a held triad, two bass notes and eight plucked notes, all timed from the
// bar's start t0.
SoundRecipe MusicTheme() {
  SoundRecipe r;
  r.loopSeconds = kLoopSeconds;
  r.peak = 0.6f;
  r.seed = 31;
  // The times add up to about 2.39 s against a bar of 2.14 s, so one pad's last 0.25 s covers the
  // next one's 0.25 s rise. The 0.75 allows for the attack and decay, so change it along with
  // them.
  const Envelope pad = Envelope{0.25f, 0.3f, 0.6f, 4 * kBeat - 0.75f, 0.45f};  // a bar, overlapping the next
  // Lasts just under 1 s, a little less than the two beats (1.07 s) to the next bass note, so the
  // bass notes do not run into each other.
  const Envelope bass = Envelope{0.005f, 0.12f, 0.5f, kBeat * 1.4f, 0.12f};
  const Envelope pluck = Envelope{0.004f, 0.18f, 0, 0, 0.01f, 2};
  // The arpeggio's order through the triad, two patterns for the two halves.
  static constexpr std::array<std::array<int, 8>, 2> kArp{{{0, 1, 2, 1, 0, 2, 1, 2}, {2, 1, 0, 1, 2, 0, 1, 0}}};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = ChordOfBar(bar);
    const float t0 = static_cast<float>(bar) * 4 * kBeat;
    for (int n : chord.triad) r.tones.push_back(Filtered(Note(Wave::Triangle, n, t0, pad, 0.16f), 1600));
    r.tones.push_back(Note(Wave::Triangle, chord.root - 12, t0, bass, 0.5f));
    // The fifth above the bass root, on the third beat: in the C bar, 36 is followed by 43.
    r.tones.push_back(Note(Wave::Triangle, chord.root - 12 + 7, t0 + 2 * kBeat, bass, 0.4f));
    // Bars 0 to 3 take the first pattern and bars 4 to 7 the second. Raising kBars above 8 would
    // need another pattern, or this index would leave the array.
    const auto& arp = kArp[static_cast<size_t>(bar / 4)];
    for (int k = 0; k < 8; ++k) {
      // An octave above the pad's triad. The first bar begins 72, 76, 79, 76, with the notes half
      // a beat apart.
      const int note = chord.triad[static_cast<size_t>(arp[static_cast<size_t>(k)])] + 12;
      Tone t = Filtered(Note(Wave::Square, note, t0 + static_cast<float>(k) * kBeat / 2, pluck, 0.14f), 2400);
      t.duty = 0.3f;
      r.tones.push_back(t);
    }
  }
  return r;
}

// Drums and a pulsing bass over the same bars and chords as MusicTheme, so the two agree beat for
// beat.
SoundRecipe MusicDrive() {
  SoundRecipe r;
  r.loopSeconds = kLoopSeconds;
  r.peak = 0.6f;
  r.seed = 32;
  const Envelope kick = Hit(0.002f, 0.16f);
  const Envelope hat = Hit(0.001f, 0.035f, 2);
  const Envelope snare = Envelope{0.001f, 0.05f, 0.3f, 0.02f, 0.08f};
  // About 0.24 s long, less than the half beat of 0.27 s between pulses, which leaves a short gap
  // after each.
  const Envelope pulse = Envelope{0.003f, 0.08f, 0.3f, kBeat * 0.2f, 0.05f};
  for (int beat = 0; beat < kBars * 4; ++beat) {
    const float t = static_cast<float>(beat) * kBeat;
    r.tones.push_back(Make(Wave::Sine, 140, 48, kick, 0.9f, t));
    r.tones.push_back(Filtered(Make(Wave::Noise, 0, 0, hat, 0.22f, t + kBeat / 2), 9000));
    // Beats count from 0, so the odd ones are the second and fourth of each bar, where the snare's
    // noise and its short tone fall.
    if (beat % 2 == 1) {
      r.tones.push_back(Filtered(Make(Wave::Noise, 0, 0, snare, 0.45f, t), 5000));
      r.tones.push_back(Make(Wave::Triangle, 210, 160, Hit(0.001f, 0.07f), 0.3f, t));
    }
    // Eighth-note bass pulses on the chord's root.
    const int root = ChordOfBar(beat / 4).root - 12;
    // Four beats make a bar, so beat 13 lies in bar 3 and plays G as note 31. The second pulse is
    // quieter, which stresses the beat.
    r.tones.push_back(Filtered(Note(Wave::Saw, root, t, pulse, 0.22f), 700));
    r.tones.push_back(Filtered(Note(Wave::Saw, root, t + kBeat / 2, pulse, 0.16f), 700));
  }
  return r;
}

SoundRecipe WaterAmbience() {
  // Overlapping swells of low, grainy noise (each rises while the one before falls, so the
  // sum never drops out) and a few bubbles.
  SoundRecipe r;
  // Matches the twelve swells below, which start 0.5 s apart; change the length and the count
  // together.
  r.loopSeconds = 6;
  r.peak = 0.5f;
  r.seed = 33;
  for (int k = 0; k < 12; ++k) {
    const float start = static_cast<float>(k) * 0.5f;
    // Cycles through 260, 350, 440 and 530. Twelve swells hold three whole cycles, so the order
    // carries on unbroken when the loop starts again.
    const float grain = 260 + 90 * static_cast<float>(k % 4);
    r.tones.push_back(Filtered(Make(Wave::Noise, grain, grain * 0.7f, Envelope{0.5f, 0.0f, 1, 0, 0.5f}, 0.6f, start), 700));
  }
  static constexpr std::array<float, 5> kBubbles{0.7f, 1.9f, 2.4f, 3.8f, 5.1f};
  for (size_t k = 0; k < kBubbles.size(); ++k) {
    // Each later bubble starts 70 Hz higher and bends up to 1.8 times its start: the first goes
    // from 380 to 684 Hz. The uneven times above keep them from sounding like a beat.
    const float hz = 380 + 70 * static_cast<float>(k);
    r.tones.push_back(Make(Wave::Sine, hz, hz * 1.8f, Hit(0.004f, 0.06f), 0.18f, kBubbles[k]));
  }
  return r;
}

}  // namespace GameSounds
}  // namespace Client
