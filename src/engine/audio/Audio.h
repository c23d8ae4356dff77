#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/SampleBuffer.h"
#include "engine/audio/Synth.h"

namespace engine {

// Handles of registered sounds; -1 (kNoSound) names none.
using EffectId = int;
using LoopId = int;
inline constexpr int kNoSound = -1;

// Where a sound's loudness is set: music, or everything else (effects and ambience).
enum class AudioBus { Music, Effects };

// How an effect is played.
struct EffectOptions {
  int maxVoices = 4;        // voices of this effect at once; a new one replaces the oldest
  float volume = 1;         // the effect's own loudness, 0..1
  float pitchJitter = 0;    // each play's pitch moves up to this many semitones either way
  float volumeJitter = 0;   // each play's volume moves up to this share either way (0..1)
};

// The sound output: one-shot effects mixed on SDL_mixer's channels, and endless loops
// (music stems, ambience) mixed by our own hook so they stay sample-locked and fade smoothly.
// Process-wide like the device. Without a device (headless runs, no driver or card, SDL's
// dummy driver) everything runs the same bookkeeping silently, so tests see what would play.
class Audio {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kEffectChannels = 24;
  static constexpr int kMaxLoops = 4;

  // Opens the default sound device; on failure the game runs silent and says so once in the
  // log. True when a device plays. Sounds registered before stay registered.
  static bool Open();
  // Opens the default sound device on a thread of its own (the sound libraries' probing
  // takes from a few to a hundred milliseconds) and returns at once. The device is taken
  // into use at the end of the first frame after it is open; until then the game is
  // silent (effects played meanwhile are not heard; loops start where they would be).
  // Everything else about the device is as with Open.
  static void OpenInBackground();
  // Waits for a device opened in the background and takes it into use (or runs silent);
  // nothing when none is being opened. True when a device plays.
  static bool FinishOpening();
  // Runs silent on purpose (a headless run), said once in the log like a missing device.
  static void OpenSilent(const std::string& reason);
  // Stops everything and closes the device; the registered sounds stay (silent).
  static void Close();
  static bool HasDevice();

  // Registers a one-shot effect; the name is for logs and look-ups.
  static EffectId AddEffect(const std::string& name, SampleBuffer sound, const EffectOptions& options);
  // Registers an effect made from its recipe when it is first needed: when a device plays it
  // or its samples are asked for. Its length is known at once, so a silent run keeps the
  // same bookkeeping without ever rendering it.
  static EffectId AddEffect(const std::string& name, const SoundRecipe& recipe, const EffectOptions& options);
  // The effect's samples (rendered now if it came as a recipe); empty for an unknown id.
  static const SampleBuffer& EffectSamples(EffectId effect);
  static EffectId FindEffect(const std::string& name);
  // Registers a loop that runs from now on at gain 0 (silent until faded in).
  static LoopId AddLoop(const std::string& name, SampleBuffer sound, AudioBus bus);
  // A loop made from its recipe when a device opens (at once when one plays already); a
  // silent run never renders it.
  static LoopId AddLoop(const std::string& name, const SoundRecipe& recipe, AudioBus bus);
  // Whether the loop's samples exist yet.
  static bool IsLoopRendered(LoopId loop);
  static LoopId FindLoop(const std::string& name);

  // Starts one voice of the effect at `volume` and `pitch` times its own, varied by its
  // jitter. False when nothing starts: an unknown effect, or a volume of zero (muted).
  static bool Play(EffectId effect, float volume = 1, float pitch = 1);
  // Moves a loop's gain (0..1) to `gain` over `seconds`, linearly from where it is now.
  static void FadeLoop(LoopId loop, float gain, float seconds);
  // The loop's gain now and the gain it is fading to.
  static float LoopGain(LoopId loop);
  static float LoopTarget(LoopId loop);

  // Loudness multipliers, 0..1: master over both buses.
  static void SetMasterVolume(float volume);
  static void SetBusVolume(AudioBus bus, float volume);
  static float MasterVolume();
  static float BusVolume(AudioBus bus);

  // Advances the fades and the voices' clock (the frame loop calls it once per frame).
  static void Update(float seconds);

  // Voices of the effect started since the last ResetCounts.
  static int PlayCount(EffectId effect);
  // Its voices cut short to make room (its own limit, or every channel busy).
  static int ReplacedCount(EffectId effect);
  // Its voices playing now; kNoSound counts every effect's.
  static int ActiveVoices(EffectId effect);
  // How long one play at pitch 1 lasts.
  static float EffectSeconds(EffectId effect);
  static int EffectCount();
  static void ResetCounts();
  // Seeds the per-play variation (its own generator, never the game's).
  static void SeedVariation(std::uint32_t seed);
  // Closes the device and forgets every sound, volume and count (tests).
  static void Reset();

  // Mixes the loops' next `frames` stereo frames into `stream` (16-bit, interleaved), as the
  // device's hook does; public for the mixing benchmark.
  static void MixLoops(std::int16_t* stream, int frames);

 private:
  static bool OpenDevice();
  static bool AdoptOpenedDevice(bool wait);
};

}  // namespace engine
