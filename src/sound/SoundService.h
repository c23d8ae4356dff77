#pragma once
#include <array>
#include <string>

#include "engine/audio/Audio.h"
#include "sound/SoundComponents.h"
#include "sound/SoundSettings.h"

namespace Client {

// The game's side of the sound output, one for the process: the effects and loops made and
// registered with the audio output, the player's sound settings, and a count of every sound
// request the level worlds have handled (tests and headless runs read it).
class SoundService {
 public:
  // Registers every sound from its recipe (once per process: a later service finds them
  // registered; the output renders a sound only when a device plays it) and reads the settings file at `settingsPath` (none: the defaults, unsaved).
  explicit SoundService(std::string settingsPath = SoundSettings::DefaultPath());

  const SoundSettings& settings() const { return _settings; }
  // Changes the settings and writes the file at once; the output follows on the next apply.
  void SetMusicOn(bool on);
  void SetSoundOn(bool on);
  void SetSettings(const SoundSettings& settings);
  // Puts the settings' volumes on the audio output.
  void ApplyVolumes() const;

  engine::EffectId Effect(SoundId id) const { return _effects[static_cast<size_t>(id)]; }
  engine::LoopId themeLoop() const { return _theme; }
  engine::LoopId driveLoop() const { return _drive; }
  engine::LoopId waterLoop() const { return _water; }

  // Requests handled, per effect and in all.
  void CountRequest(SoundId id) { ++_requests[static_cast<size_t>(id)]; }
  int Requests(SoundId id) const { return _requests[static_cast<size_t>(id)]; }
  int TotalRequests() const;
  void ResetRequests() { _requests.fill(0); }

 private:
  void Save();

  std::string _settingsPath;
  SoundSettings _settings;
  std::array<engine::EffectId, kSoundCount> _effects{};
  std::array<int, kSoundCount> _requests{};
  engine::LoopId _theme = engine::kNoSound;
  engine::LoopId _drive = engine::kNoSound;
  engine::LoopId _water = engine::kNoSound;
};

}  // namespace Client
