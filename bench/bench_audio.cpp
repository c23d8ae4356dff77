// What the sound costs per frame of 1/60 s: the main thread's share (requests, voice choice,
// fades) and the mixing of one frame's worth of samples (735 stereo frames at 44.1 kHz) as
// the device thread does it: the music stems and the water through our loop hook, and the
// effect voices the way SDL_mixer adds each channel (SDL_MixAudioFormat with its volume).
// The goal is well under 0.3 ms for the mixing of a busy frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "sound/GameSounds.h"

namespace {

constexpr int kFrameSamples = engine::Audio::kSampleRate / 60;  // 735

// The game's three loops, faded in (rendered once for every benchmark).
void PrepareLoops() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  engine::Audio::Reset();
  const engine::LoopId theme = engine::Audio::AddLoop("theme", engine::Render(Client::GameSounds::MusicTheme()), engine::AudioBus::Music);
  const engine::LoopId drive = engine::Audio::AddLoop("drive", engine::Render(Client::GameSounds::MusicDrive()), engine::AudioBus::Music);
  const engine::LoopId water = engine::Audio::AddLoop("water", engine::Render(Client::GameSounds::WaterAmbience()), engine::AudioBus::Effects);
  for (const engine::LoopId loop : {theme, drive, water}) engine::Audio::FadeLoop(loop, 0.8f, 0);
  engine::Audio::Update(0);
}

// One frame of mixing: the loops, then `voices` effect channels of 16-bit stereo added on top.
void BM_MixOneFrame(benchmark::State& state) {
  PrepareLoops();
  const int voices = static_cast<int>(state.range(0));
  // Effect chunks as SDL_mixer holds them: 16-bit stereo in the device's format.
  const engine::SampleBuffer pickup = engine::Render(Client::GameSounds::EffectRecipe(Client::SoundId::BlockPickup));
  std::vector<std::int16_t> chunk(static_cast<size_t>(kFrameSamples) * 2);
  for (size_t i = 0; i < chunk.size(); ++i)
    chunk[i] = static_cast<std::int16_t>(pickup.samples[(i / 2) % pickup.samples.size()] * 32767);
  std::vector<std::int16_t> stream(static_cast<size_t>(kFrameSamples) * 2);
  const auto bytes = static_cast<Uint32>(stream.size() * sizeof(std::int16_t));
  for (auto _ : state) {
    std::fill(stream.begin(), stream.end(), 0);
    engine::Audio::MixLoops(stream.data(), kFrameSamples);
    for (int v = 0; v < voices; ++v)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(stream.data()), reinterpret_cast<const Uint8*>(chunk.data()),
                         AUDIO_S16SYS, bytes, 96);
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetLabel(std::to_string(voices) + " effect voices + 3 loops");
}
BENCHMARK(BM_MixOneFrame)->Arg(0)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// The main thread's frame of a busy moment: a handful of requests started (voice limit and
// pitch choice included), the fades advanced.
void BM_PlayRequestsOneFrame(benchmark::State& state) {
  PrepareLoops();
  static engine::EffectId pickup = engine::kNoSound;
  if (pickup == engine::kNoSound)
    pickup = engine::Audio::AddEffect("pickup", engine::Render(Client::GameSounds::EffectRecipe(Client::SoundId::BlockPickup)),
                                      Client::GameSounds::EffectOptionsOf(Client::SoundId::BlockPickup));
  const int requests = static_cast<int>(state.range(0));
  int n = 0;
  for (auto _ : state) {
    for (int r = 0; r < requests; ++r) engine::Audio::Play(pickup, 1, engine::SemitonesToPitch(static_cast<float>(n++ % 12)));
    engine::Audio::Update(1.0f / 60);
  }
  state.SetLabel(std::to_string(requests) + " requests a frame, silent output");
}
BENCHMARK(BM_PlayRequestsOneFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
