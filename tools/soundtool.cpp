// Looks at the game's sounds without listening: renders every effect and loop to WAV files
// with a table of their length and loudness, and measures the loudness over time of what
// SDL's disk audio driver wrote during a run.
//
//   floodtower-sounds render DIR               write DIR/<name>.wav for every sound, print the table
//   floodtower-sounds loudness FILE [SECONDS]  loudness of a disk-driver recording per window;
//                                              exit 1 when it is silent or never changes
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "sound/GameSounds.h"
#include "sound/SoundComponents.h"

namespace {

struct Named {
  std::string name;
  engine::SoundRecipe recipe;
};

std::vector<Named> AllSounds() {
  std::vector<Named> out;
  for (int i = 0; i < Client::kSoundCount; ++i) {
    const auto id = static_cast<Client::SoundId>(i);
    out.push_back({Client::SoundName(id), Client::GameSounds::EffectRecipe(id)});
  }
  out.push_back({Client::GameSounds::kThemeLoop, Client::GameSounds::MusicTheme()});
  out.push_back({Client::GameSounds::kDriveLoop, Client::GameSounds::MusicDrive()});
  out.push_back({Client::GameSounds::kWaterLoop, Client::GameSounds::WaterAmbience()});
  return out;
}

int Render(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::printf("%-20s %8s %9s %9s %10s %10s %9s\n", "sound", "seconds", "peak dB", "rms dB", "loudest s", "audible s",
              "render ms");
  double totalMs = 0;
  for (const Named& s : AllSounds()) {
    const auto t0 = std::chrono::steady_clock::now();
    const engine::SampleBuffer b = engine::Render(s.recipe, engine::Audio::kSampleRate);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    totalMs += ms;
    std::string error;
    if (!engine::WriteWav(b, dir + "/" + s.name + ".wav", error)) {
      std::fprintf(stderr, "floodtower-sounds: %s\n", error.c_str());
      return 1;
    }
    std::printf("%-20s %8.3f %9.1f %9.1f %10.3f %10.3f %9.2f\n", s.name.c_str(), b.Seconds(),
                engine::ToDecibels(engine::Peak(b)), engine::ToDecibels(engine::Rms(b, 0, b.Seconds())),
                engine::LoudestAt(b, 0.01f), engine::AudibleUntil(b, 0.01f), ms);
  }
  std::printf("all sounds rendered in %.1f ms\n", totalMs);
  return 0;
}

int Loudness(const std::string& path, float window) {
  engine::SampleBuffer recording;
  std::string error;
  if (!engine::ReadRawPcm16(path, engine::Audio::kSampleRate, 2, recording, error)) {
    std::fprintf(stderr, "floodtower-sounds: %s\n", error.c_str());
    return 1;
  }
  const std::vector<float> rms = engine::RmsEnvelope(recording, window);
  std::printf("%.2f s recorded; rms per %.2f s window (dBFS):\n", recording.Seconds(), window);
  float loudest = -120, quietest = 0;
  for (size_t i = 0; i < rms.size(); ++i) {
    const float db = engine::ToDecibels(rms[i]);
    std::printf("%7.2f s %7.1f %s\n", static_cast<float>(i) * window, db,
                std::string(static_cast<size_t>(std::clamp((db + 60) / 2, 0.0f, 40.0f)), '#').c_str());
    loudest = std::max(loudest, db);
    if (db > -100) quietest = std::min(quietest, db);  // before the device's first buffer: no sound yet
  }
  if (rms.empty() || loudest < -50) {
    std::printf("FAIL: the recording is silent\n");
    return 1;
  }
  if (loudest - quietest < 6) {
    std::printf("FAIL: the loudness never changes (%.1f dB range)\n", loudest - quietest);
    return 1;
  }
  std::printf("OK: loudest %.1f dBFS, range %.1f dB\n", loudest, loudest - quietest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "render") return Render(args[1]);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "loudness") {
    const float window = args.size() == 3 ? std::strtof(args[2].c_str(), nullptr) : 0.5f;
    if (window > 0) return Loudness(args[1], window);
  }
  std::fprintf(stderr, "usage:\n  floodtower-sounds render DIR\n  floodtower-sounds loudness FILE.raw [SECONDS]\n");
  return 2;
}
