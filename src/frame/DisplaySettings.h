#pragma once
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace Client {

// The player's display options, kept in "settings.json" beside the save next to the sound
// switches (Kestrum::SettingsFile: each writes only its own keys). A missing file means the
// defaults; an unreadable one too, with a line in the log.
struct DisplaySettings {
  bool colorBlindPalette = false;  // runners in colours apart for colour-blind players, blocks patterned
  // The 3D scene drops its resolution on a slow machine to hold the frame rate (the interface
  // stays sharp). False: always full. Its key predates this struct: sound settings kept it.
  bool autoResolution = true;

  // The save folder's settings file; empty without a data directory.
  static std::string DefaultPath();
  static DisplaySettings Load(const std::string& path, std::string* message = nullptr);
  // Writes its keys into `path`, keeping the others; false with the reason otherwise.
  bool Save(const std::string& path, std::string& error) const;
  nlohmann::json Keys() const;

  bool operator==(const DisplaySettings&) const = default;
};

// The display settings of this run and the file that keeps them (a service, like the
// sound's): made at start, it applies them; each change is applied and saved at once.
class DisplayOptions {
 public:
  explicit DisplayOptions(std::string path = DisplaySettings::DefaultPath());
  const DisplaySettings& settings() const { return _settings; }
  // Switches the runners' colour-blind palette (RunnerPalette) and saves the choice.
  void SetColorBlindPalette(bool on);
  // Switches the automatic resolution scale, tells onAutoResolution and saves the choice.
  void SetAutoResolution(bool on);
  // Set by whoever owns the window (the game's start-up): applies the scale switch to it. A
  // run whose pictures must stay the same (screenshots, replays) leaves it unset.
  std::function<void(bool on)> onAutoResolution;

 private:
  void Save();

  std::string _path;
  DisplaySettings _settings;
};

}  // namespace Client
