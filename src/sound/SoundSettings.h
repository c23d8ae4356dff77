#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Client {

// The player's sound settings, kept in a small JSON file of our own beside the save
// ("settings.json" in the save folder, shared with the display options: see
// Kestrum::SettingsFile) so the save record stays as it is. A missing file means the
// defaults; an unreadable one too, with a line in the log.
struct SoundSettings {
  bool musicOn = true;
  bool soundOn = true;
  float masterVolume = 1.0f;   // 0..1, over music and effects
  float musicVolume = 0.7f;    // 0..1 while the music is on
  float effectsVolume = 1.0f;  // 0..1 while the sound is on

  static constexpr const char* kFileName = "settings.json";
  // The save folder + kFileName; empty without a data directory.
  static std::string DefaultPath();

  // Reads `path`. A missing file gives the defaults silently; a file that cannot be read or
  // understood gives the defaults and the reason in `message` (and the log).
  static SoundSettings Load(const std::string& path, std::string* message = nullptr);
  // Writes its keys into `path` (keeping the file's other keys) through a temporary file
  // renamed over it; false with the reason otherwise.
  bool Save(const std::string& path, std::string& error) const;

  // Its keys of the file.
  nlohmann::json Keys() const;

  bool operator==(const SoundSettings&) const = default;
};

}  // namespace Client
