/*
 * On construction this looks up or registers the effects and loops, loads the settings and puts
 * their volumes on the output. After that the setters only change and save the settings; the
 * change is heard once ApplyVolumes runs, which SoundPlaySystem does at the start of each of its
 * runs.
 */
#include "sound/SoundService.h"

#include <numeric>

#include "engine/core/Log.h"
#include "sound/GameSounds.h"

namespace Client {
namespace {

engine::LoopId RegisterLoop(const char* name, const engine::SoundRecipe& recipe, engine::AudioBus bus) {
  // Looking the name up first lets a second service reuse the loop instead of adding it twice.
  const engine::LoopId found = engine::Audio::FindLoop(name);
  return found != engine::kNoSound ? found : engine::Audio::AddLoop(name, recipe, bus);
}

}  // namespace

SoundService::SoundService(std::string settingsPath) : _settingsPath(std::move(settingsPath)) {
  for (int i = 0; i < kSoundCount; ++i) {
    const auto id = static_cast<SoundId>(i);
    engine::EffectId effect = engine::Audio::FindEffect(SoundName(id));
    if (effect == engine::kNoSound)
      effect = engine::Audio::AddEffect(SoundName(id), GameSounds::EffectRecipe(id), GameSounds::EffectOptionsOf(id));
    // The array index is the SoundId's value, which Effect() relies on.
    _effects[static_cast<size_t>(i)] = effect;
  }
  _theme = RegisterLoop(GameSounds::kThemeLoop, GameSounds::MusicTheme(), engine::AudioBus::Music);
  _drive = RegisterLoop(GameSounds::kDriveLoop, GameSounds::MusicDrive(), engine::AudioBus::Music);
  _water = RegisterLoop(GameSounds::kWaterLoop, GameSounds::WaterAmbience(), engine::AudioBus::Effects);
  if (!_settingsPath.empty()) _settings = SoundSettings::Load(_settingsPath);
  // A muted game starts muted: the volumes are on the output before anything plays.
  ApplyVolumes();
}

void SoundService::SetMusicOn(bool on) {
  _settings.musicOn = on;
  Save();
}

void SoundService::SetSoundOn(bool on) {
  _settings.soundOn = on;
  Save();
}

void SoundService::SetSettings(const SoundSettings& settings) {
  _settings = settings;
  Save();
}

void SoundService::ApplyVolumes() const {
  engine::Audio::SetMasterVolume(_settings.masterVolume);
  // Muting sends 0 to the bus but leaves the stored volume alone, so switching back on restores
  // the player's level.
  engine::Audio::SetBusVolume(engine::AudioBus::Music, _settings.musicOn ? _settings.musicVolume : 0);
  engine::Audio::SetBusVolume(engine::AudioBus::Effects, _settings.soundOn ? _settings.effectsVolume : 0);
}

int SoundService::TotalRequests() const { return std::accumulate(_requests.begin(), _requests.end(), 0); }

void SoundService::Save() {
  // An empty path keeps the settings in memory only.
  if (_settingsPath.empty()) return;
  std::string error;
  // A failed write is only logged; the new setting still holds for this session.
  if (!_settings.Save(_settingsPath, error)) engine::Log::Error("Settings| not saved: {}", error);
}

}  // namespace Client
