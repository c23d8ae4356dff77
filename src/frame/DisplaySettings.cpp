/*
 * Reads two display switches from a JSON settings file, puts them into effect and writes them back
 * when they change. DisplayOptions holds the values in memory: its constructor loads them and sets
 * the runner palette, and each setter stores the value, applies it and then saves. A failed read
 * or write becomes a log line, and the run goes on with the values in memory.
 */
#include "frame/DisplaySettings.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "kestrum/SettingsFile.h"
#include "runners/RunnerPalette.h"

namespace Client {
namespace {

constexpr const char* kColorBlindPalette = "colorBlindPalette";
constexpr const char* kAutoResolution = "autoResolution";

// `message` is overwritten, so after two bad keys it holds only the second line, while the log has
// both.
void Report(const std::string& line, std::string* message) {
  engine::Log::Error("{}", line);
  if (message) *message = line;
}

}  // namespace

std::string DisplaySettings::DefaultPath() { return Kestrum::SettingsFile::DefaultPath(); }

DisplaySettings DisplaySettings::Load(const std::string& path, std::string* message) {
  DisplaySettings settings;
  std::string reason;
  const std::optional<nlohmann::json> read = Kestrum::SettingsFile::Read(path, reason);
  if (!read) {
    Report("Settings| " + path + ": " + reason + "; using the default display settings", message);
    return settings;
  }
  // Keys are judged one by one: with colorBlindPalette 1 and autoResolution false, the first is
  // reported and stays false, the second is still read.
  for (const auto& [key, field] : {std::pair{kColorBlindPalette, &settings.colorBlindPalette},
                                   std::pair{kAutoResolution, &settings.autoResolution}}) {
    if (!read->contains(key)) continue;
    const nlohmann::json& v = (*read)[key];
    if (v.is_boolean())
      *field = v.get<bool>();
    else
      Report("Settings| " + path + ": " + key + " is not true or false; it keeps its default", message);
  }
  return settings;
}

nlohmann::json DisplaySettings::Keys() const {
  return {{kColorBlindPalette, colorBlindPalette}, {kAutoResolution, autoResolution}};
}

bool DisplaySettings::Save(const std::string& path, std::string& error) const {
  return Kestrum::SettingsFile::WriteKeys(path, Keys(), error);
}

// An empty path skips the read and keeps the defaults. onAutoResolution cannot be set yet, so
// whoever sets it must apply the loaded autoResolution from settings().
DisplayOptions::DisplayOptions(std::string path) : _path(std::move(path)) {
  if (!_path.empty()) _settings = DisplaySettings::Load(_path);
  RunnerPalette::SetColorBlind(_settings.colorBlindPalette);
}

void DisplayOptions::SetColorBlindPalette(bool on) {
  _settings.colorBlindPalette = on;
  RunnerPalette::SetColorBlind(on);
  Save();
}

void DisplayOptions::SetAutoResolution(bool on) {
  _settings.autoResolution = on;
  if (onAutoResolution) onAutoResolution(on);
  Save();
}

void DisplayOptions::Save() {
  std::string error;
  if (!_settings.Save(_path, error)) engine::Log::Error("Settings| display settings not saved: {}", error);
}

}  // namespace Client
