#include "engine/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio/MixerLibrary.h"
#include "engine/audio/Synth.h"
#include "engine/audio/VoiceTable.h"
#include "engine/core/Log.h"
#include "engine/core/StderrCapture.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {

// One pitch of an effect, made when first played at that pitch. Pitches are rounded to a
// quarter of a semitone, so a handful of copies serve every play.
struct Variant {
  float seconds = 0;
  std::vector<Sint16> pcm;  // stereo frames in the device's format; owned here, not by the chunk
  Mix_Chunk* chunk = nullptr;
};

struct Effect {
  std::string name;
  SampleBuffer sound;
  std::optional<SoundRecipe> recipe;  // not rendered yet: `sound` is empty until needed
  float seconds = 0;                  // the sound's length, known before it is rendered
  EffectOptions options;
  std::map<int, Variant> variants;  // by quarter semitones from the sound's own pitch
  int plays = 0;
  int replaced = 0;
};

// A loop as the mixing hook sees it. The samples never change once the loop is published;
// the main thread only writes the gain.
struct LoopTrack {
  std::string name;
  AudioBus bus = AudioBus::Music;
  std::vector<float> samples;
  std::optional<SoundRecipe> recipe;  // main thread: rendered into samples before a device opens
  size_t position = 0;              // audio thread only
  float applied = 0;                // audio thread only: the gain of the last mixed frame
  std::atomic<float> published{0};  // gain * bus * master, for the audio thread
  // Main thread: the fade.
  float gain = 0;
  float target = 0;
  float fadeLeft = 0;
};

struct State {
  bool device = false;
  const MixerLibrary* mixer = nullptr;  // loaded when a device first opens
  bool saidSilent = false;
  int loopHook = 0;
  double clock = 0;
  float master = 1;
  float busVolume[2] = {1, 1};
  std::uint32_t rng = 0x2545F491u;
  std::vector<Effect> effects;
  std::array<LoopTrack, Audio::kMaxLoops> loops;
  std::atomic<int> loopCount{0};
  VoiceTable voices{Audio::kEffectChannels};
};

State& S() {
  static State state;
  return state;
}

// Only called while a device is open, which needs the mixer loaded.
const MixerLibrary& Mixer() { return *S().mixer; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Jitter() {
  std::uint32_t& x = S().rng;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return static_cast<float>(x) / 2147483648.0f - 1.0f;  // -1..1
}

// A device being opened on a thread of its own (OpenInBackground). That thread touches only
// SDL's audio and SDL_mixer, never the state above; the main thread reads the outcome
// after `done`.
struct PendingDevice {
  std::thread thread;
  std::atomic<bool> done{false};
  bool opened = false;
  std::string driver;        // the driver that opened it
  const MixerLibrary* mixer = nullptr;
  std::string silentReason;  // why there is no device
  std::string probing;       // what the sound libraries printed meanwhile
  ~PendingDevice() {
    if (thread.joinable()) thread.join();  // a run that ends before the first frame
  }
};

std::unique_ptr<PendingDevice>& Pending() {
  static std::unique_ptr<PendingDevice> pending;
  return pending;
}

void SaySilent(const std::string& reason) {
  if (S().saidSilent) return;
  S().saidSilent = true;
  Log::Info("Audio| running silent: {}", reason);
}

void EnsureFrameHook() {
  if (S().loopHook) return;
  S().loopHook = Loop::AddHook(LoopPhase::EndOfFrame, [] { Audio::Update(Time::unscaledDeltaTime); });
}

void MixHook(void*, Uint8* stream, int len) { Audio::MixLoops(reinterpret_cast<std::int16_t*>(stream), len / 4); }

void RenderIfPending(Effect& effect) {
  if (!effect.recipe) return;
  effect.sound = Render(*effect.recipe, Audio::kSampleRate);
  effect.recipe.reset();
}

// Called only while no device hook runs (before it is installed) or for a loop the hook
// does not see yet: the samples never change under the audio thread.
void RenderIfPending(LoopTrack& loop) {
  if (!loop.recipe) return;
  loop.samples = std::move(Render(*loop.recipe, Audio::kSampleRate).samples);
  loop.recipe.reset();
}

Variant& GetVariant(Effect& effect, int quarterSemitones) {
  Variant& v = effect.variants[quarterSemitones];
  if (v.seconds == 0) v.seconds = effect.seconds / SemitonesToPitch(quarterSemitones / 4.0f);
  if (S().device && !v.chunk) {
    RenderIfPending(effect);
    const SampleBuffer pitched =
        quarterSemitones == 0 ? effect.sound : Resample(effect.sound, SemitonesToPitch(quarterSemitones / 4.0f));
    v.pcm.resize(pitched.samples.size() * 2);
    for (size_t i = 0; i < pitched.samples.size(); ++i) {
      const auto s = static_cast<Sint16>(std::lround(std::clamp(pitched.samples[i], -1.0f, 1.0f) * 32767.0f));
      v.pcm[2 * i] = v.pcm[2 * i + 1] = s;
    }
    v.chunk = Mixer().QuickLoad_RAW(reinterpret_cast<Uint8*>(v.pcm.data()), static_cast<Uint32>(v.pcm.size() * 2));
  }
  return v;
}

void FreeChunks() {
  for (Effect& e : S().effects)
    for (auto& [step, v] : e.variants) {
      if (v.chunk) Mixer().FreeChunk(v.chunk);
      v.chunk = nullptr;
      v.pcm.clear();
    }
}

void Publish(LoopTrack& loop) {
  const State& s = S();
  loop.published.store(loop.gain * s.busVolume[static_cast<int>(loop.bus)] * s.master, std::memory_order_relaxed);
}

// The main thread's half of opening: the mixer device is open; its channels, the voices and
// the loops' hook start.
void StartDevice(const std::string& driver, const MixerLibrary* mixer) {
  State& s = S();
  s.mixer = mixer;
  Mixer().AllocateChannels(Audio::kEffectChannels);
  s.device = true;
  s.voices.Resize(Audio::kEffectChannels);
  for (int i = 0; i < s.loopCount.load(); ++i) {
    RenderIfPending(s.loops[static_cast<size_t>(i)]);  // before the hook runs
    Publish(s.loops[static_cast<size_t>(i)]);
  }
  Mixer().HookMusic(MixHook, nullptr);
  Log::Info("Audio| {} driver, {} Hz stereo, {} effect channels", driver, Audio::kSampleRate, Audio::kEffectChannels);
}

// SDL's audio and a mixer device; false with the reason. Touches no state of this module,
// so it may run on another thread.
bool OpenSdlDevice(std::string& driverName, const MixerLibrary*& mixer, std::string& reason) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = fmt::format("no sound device ({})", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  // The dummy driver plays into nothing: running silent says so honestly.
  if (!driver || std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    reason = "no sound device (the dummy audio driver)";
    return false;
  }
  driverName = driver;
  std::string mixerError;
  mixer = MixerLibrary::Get(mixerError);
  if (!mixer) {
    reason = fmt::format("no sound mixer ({})", mixerError);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (mixer->OpenAudioDevice(Audio::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    reason = fmt::format("no sound device ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool Audio::Open() {
  State& s = S();
  EnsureFrameHook();
  if (Pending()) return AdoptOpenedDevice(true);
  if (s.device) return true;
  // Sound libraries print their probing (no card, no sound server) on stderr; it belongs in
  // the log, not on the player's terminal.
  StderrCapture probing;
  const bool opened = OpenDevice();
  probing.ReleaseIntoLog("Audio| driver");
  return opened;
}

void Audio::OpenInBackground() {
  EnsureFrameHook();
  if (S().device || Pending()) return;
  Pending() = std::make_unique<PendingDevice>();
  PendingDevice& p = *Pending();
  p.thread = std::thread([&p] {
    StderrCapture probing;
    p.opened = OpenSdlDevice(p.driver, p.mixer, p.silentReason);
    p.probing = probing.Release();
    SDL_TLSCleanup();  // SDL frees a thread's own data (its error text) only on threads it made
    p.done.store(true, std::memory_order_release);
  });
}

bool Audio::FinishOpening() { return AdoptOpenedDevice(true); }

// Takes a device opened in the background into use (waiting for it with `wait`, else only
// when it is done). True when a device plays.
bool Audio::AdoptOpenedDevice(bool wait) {
  std::unique_ptr<PendingDevice>& pending = Pending();
  if (!pending) return S().device;
  if (!wait && !pending->done.load(std::memory_order_acquire)) return false;
  pending->thread.join();
  const std::unique_ptr<PendingDevice> p = std::move(pending);
  StderrCapture::LogLines("Audio| driver", p->probing);
  if (!p->opened) {
    SaySilent(p->silentReason);
    return false;
  }
  StartDevice(p->driver, p->mixer);
  return true;
}

bool Audio::OpenDevice() {
  std::string driver, reason;
  const MixerLibrary* mixer = nullptr;
  if (!OpenSdlDevice(driver, mixer, reason)) {
    SaySilent(reason);
    return false;
  }
  StartDevice(driver, mixer);
  return true;
}

void Audio::OpenSilent(const std::string& reason) {
  EnsureFrameHook();
  Close();
  SaySilent(reason);
}

void Audio::Close() {
  State& s = S();
  AdoptOpenedDevice(true);  // a device still opening is closed like an open one
  if (!s.device) return;
  Mixer().HookMusic(nullptr, nullptr);  // returns once the hook is no longer running
  Mixer().HaltChannel(-1);
  FreeChunks();
  Mixer().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.device = false;
  s.voices.Resize(kEffectChannels);
}

bool Audio::HasDevice() { return S().device; }

namespace {

EffectId AddEffectEntry(Effect effect, const EffectOptions& options) {
  EnsureFrameHook();
  effect.options = options;
  effect.options.maxVoices = std::max(1, options.maxVoices);
  S().effects.push_back(std::move(effect));
  return static_cast<EffectId>(S().effects.size() - 1);
}

LoopId AddLoopEntry(const std::string& name, std::vector<float> samples, std::optional<SoundRecipe> recipe,
                    AudioBus bus) {
  State& s = S();
  EnsureFrameHook();
  const int index = s.loopCount.load();
  const bool empty = samples.empty() && !(recipe && SampleCount(*recipe, Audio::kSampleRate) > 0);
  if (index >= Audio::kMaxLoops || empty) {
    Log::Error("Audio| loop {} not added ({})", name, empty ? "no samples" : "every loop slot is taken");
    return kNoSound;
  }
  LoopTrack& loop = s.loops[static_cast<size_t>(index)];
  loop.name = name;
  loop.bus = bus;
  loop.samples = std::move(samples);
  loop.recipe = std::move(recipe);
  if (s.device) RenderIfPending(loop);  // the hook does not see this slot before loopCount grows
  loop.position = 0;
  loop.applied = 0;
  loop.gain = loop.target = loop.fadeLeft = 0;
  Publish(loop);
  s.loopCount.store(index + 1, std::memory_order_release);  // the hook sees the slot from now on
  return index;
}

}  // namespace

EffectId Audio::AddEffect(const std::string& name, SampleBuffer sound, const EffectOptions& options) {
  Effect effect;
  effect.name = name;
  effect.seconds = sound.Seconds();
  effect.sound = std::move(sound);
  return AddEffectEntry(std::move(effect), options);
}

EffectId Audio::AddEffect(const std::string& name, const SoundRecipe& recipe, const EffectOptions& options) {
  Effect effect;
  effect.name = name;
  effect.seconds = static_cast<float>(SampleCount(recipe, kSampleRate)) / kSampleRate;
  effect.recipe = recipe;
  return AddEffectEntry(std::move(effect), options);
}

const SampleBuffer& Audio::EffectSamples(EffectId id) {
  static const SampleBuffer none;
  if (id < 0 || id >= EffectCount()) return none;
  Effect& effect = S().effects[static_cast<size_t>(id)];
  RenderIfPending(effect);
  return effect.sound;
}

EffectId Audio::FindEffect(const std::string& name) {
  const auto& effects = S().effects;
  for (size_t i = 0; i < effects.size(); ++i)
    if (effects[i].name == name) return static_cast<EffectId>(i);
  return kNoSound;
}

LoopId Audio::AddLoop(const std::string& name, SampleBuffer sound, AudioBus bus) {
  return AddLoopEntry(name, std::move(sound.samples), std::nullopt, bus);
}

LoopId Audio::AddLoop(const std::string& name, const SoundRecipe& recipe, AudioBus bus) {
  return AddLoopEntry(name, {}, recipe, bus);
}

bool Audio::IsLoopRendered(LoopId id) {
  return id >= 0 && id < S().loopCount.load() && !S().loops[static_cast<size_t>(id)].recipe;
}

LoopId Audio::FindLoop(const std::string& name) {
  for (int i = 0; i < S().loopCount.load(); ++i)
    if (S().loops[static_cast<size_t>(i)].name == name) return i;
  return kNoSound;
}

bool Audio::Play(EffectId id, float volume, float pitch) {
  State& s = S();
  if (id < 0 || id >= EffectCount()) return false;
  Effect& effect = s.effects[static_cast<size_t>(id)];
  const EffectOptions& o = effect.options;
  const float jitteredVolume = volume * (1.0f + o.volumeJitter * Jitter());
  const float loudness = Clamp01(s.master * s.busVolume[static_cast<int>(AudioBus::Effects)] * o.volume * jitteredVolume);
  if (loudness <= 0.001f) return false;
  const float semitones = 12.0f * std::log2(std::max(pitch, 0.01f)) + o.pitchJitter * Jitter();
  const int quarters = static_cast<int>(std::lround(std::clamp(semitones, -36.0f, 36.0f) * 4.0f));
  Variant& variant = GetVariant(effect, quarters);

  const VoiceTable::Choice choice = s.voices.Begin(id, o.maxVoices, s.clock, variant.seconds);
  if (choice.replacedEffect >= 0) ++s.effects[static_cast<size_t>(choice.replacedEffect)].replaced;
  ++effect.plays;
  if (s.device && variant.chunk) {
    Mixer().Volume(choice.channel, static_cast<int>(std::lround(loudness * MIX_MAX_VOLUME)));
    Mixer().PlayChannel(choice.channel, variant.chunk, 0);
  }
  return true;
}

void Audio::FadeLoop(LoopId id, float gain, float seconds) {
  State& s = S();
  if (id < 0 || id >= s.loopCount.load()) return;
  LoopTrack& loop = s.loops[static_cast<size_t>(id)];
  loop.target = Clamp01(gain);
  loop.fadeLeft = std::max(0.0f, seconds);
  if (loop.fadeLeft == 0) loop.gain = loop.target;
  Publish(loop);
}

float Audio::LoopGain(LoopId id) {
  return id >= 0 && id < S().loopCount.load() ? S().loops[static_cast<size_t>(id)].gain : 0;
}

float Audio::LoopTarget(LoopId id) {
  return id >= 0 && id < S().loopCount.load() ? S().loops[static_cast<size_t>(id)].target : 0;
}

// A volume set to what it already is (the sound settings are applied every frame) leaves the
// loops' published gains as they are.
void Audio::SetMasterVolume(float volume) {
  State& s = S();
  const float clamped = Clamp01(volume);
  if (clamped == s.master) return;
  s.master = clamped;
  for (int i = 0; i < s.loopCount.load(); ++i) Publish(s.loops[static_cast<size_t>(i)]);
}

void Audio::SetBusVolume(AudioBus bus, float volume) {
  State& s = S();
  const float clamped = Clamp01(volume);
  float& current = s.busVolume[static_cast<int>(bus)];
  if (clamped == current) return;
  current = clamped;
  for (int i = 0; i < s.loopCount.load(); ++i) Publish(s.loops[static_cast<size_t>(i)]);
}

float Audio::MasterVolume() { return S().master; }
float Audio::BusVolume(AudioBus bus) { return S().busVolume[static_cast<int>(bus)]; }

void Audio::Update(float seconds) {
  AdoptOpenedDevice(false);
  State& s = S();
  s.clock += std::max(0.0f, seconds);
  for (int i = 0; i < s.loopCount.load(); ++i) {
    LoopTrack& loop = s.loops[static_cast<size_t>(i)];
    if (loop.fadeLeft > 0) {
      const float step = std::min(seconds, loop.fadeLeft);
      loop.gain += (loop.target - loop.gain) * (step / loop.fadeLeft);
      loop.fadeLeft -= step;
    } else {
      loop.gain = loop.target;
    }
    Publish(loop);
  }
}

int Audio::PlayCount(EffectId id) { return id >= 0 && id < EffectCount() ? S().effects[static_cast<size_t>(id)].plays : 0; }

int Audio::ReplacedCount(EffectId id) {
  return id >= 0 && id < EffectCount() ? S().effects[static_cast<size_t>(id)].replaced : 0;
}

int Audio::ActiveVoices(EffectId id) { return S().voices.Active(id, S().clock); }

float Audio::EffectSeconds(EffectId id) {
  return id >= 0 && id < EffectCount() ? S().effects[static_cast<size_t>(id)].seconds : 0;
}

int Audio::EffectCount() { return static_cast<int>(S().effects.size()); }

void Audio::ResetCounts() {
  for (Effect& e : S().effects) e.plays = e.replaced = 0;
}

void Audio::SeedVariation(std::uint32_t seed) { S().rng = seed ? seed : 0x2545F491u; }

void Audio::Reset() {
  Close();
  State& s = S();
  s.effects.clear();
  s.loopCount.store(0);
  for (LoopTrack& loop : s.loops) {
    loop.samples.clear();
    loop.recipe.reset();
  }
  s.voices.Resize(kEffectChannels);
  s.clock = 0;
  s.master = 1;
  s.busVolume[0] = s.busVolume[1] = 1;
  s.saidSilent = false;
  SeedVariation(0);
}

void Audio::MixLoops(std::int16_t* stream, int frames) {
  State& s = S();
  const int count = s.loopCount.load(std::memory_order_acquire);
  if (frames <= 0) return;
  for (int i = 0; i < count; ++i) {
    LoopTrack& loop = s.loops[static_cast<size_t>(i)];
    const size_t n = loop.samples.size();
    const float target = loop.published.load(std::memory_order_relaxed);
    if (n == 0) continue;
    if (target == 0 && loop.applied == 0) {
      // Silent loops keep their place, so stems that fade in later stay in time.
      loop.position = (loop.position + static_cast<size_t>(frames)) % n;
      continue;
    }
    // A gain change ramps over the buffer: no click, however the frame rate falls.
    const float step = (target - loop.applied) / static_cast<float>(frames);
    float gain = loop.applied;
    size_t at = loop.position;
    for (int f = 0; f < frames; ++f) {
      gain += step;
      const int value = static_cast<int>(loop.samples[at] * gain * 32767.0f);
      for (int c = 0; c < 2; ++c) {
        std::int16_t& out = stream[2 * f + c];
        out = static_cast<std::int16_t>(std::clamp(out + value, -32768, 32767));
      }
      if (++at == n) at = 0;
    }
    loop.position = at;
    loop.applied = target;
  }
}

}  // namespace engine
