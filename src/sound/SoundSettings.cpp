/*
 * Converts the sound settings to and from JSON, leaving the file access to Kestrum::SettingsFile.
 * Load starts from the defaults and overwrites them field by field, so one bad field does not cost
 * the others, and gathers the complaints into a single log line.
 */
#include "sound/SoundSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "kestrum/SettingsFile.h"

namespace Client {
namespace {

// A volume field: a number in 0..1; anything else keeps the default and says why.
void ReadVolume(const nlohmann::json& j, const char* key, float& out, std::string& problems) {
  // An absent key is no problem: the default stays and nothing is reported.
  if (!j.contains(key)) return;
  const nlohmann::json& v = j[key];
  // The type test must come first, since get<double>() throws on a value such as a string.
  if (!v.is_number() || !std::isfinite(v.get<double>())) {
    problems += std::string(problems.empty() ? "" : ", ") + key + " is not a number";
    return;
  }
  // A number out of range is clamped without a complaint: 1.7 becomes 1 and -0.2 becomes 0.
  out = std::clamp(v.get<float>(), 0.0f, 1.0f);
}

void ReadSwitch(const nlohmann::json& j, const char* key, bool& out, std::string& problems) {
  if (!j.contains(key)) return;
  if (!j[key].is_boolean()) {
    problems += std::string(problems.empty() ? "" : ", ") + key + " is not true or false";
    return;
  }
  out = j[key].get<bool>();
}

}  // namespace

std::string SoundSettings::DefaultPath() { return Kestrum::SettingsFile::DefaultPath(); }

SoundSettings SoundSettings::Load(const std::string& path, std::string* message) {
  SoundSettings settings;
  std::string reason;
  const std::optional<nlohmann::json> read = Kestrum::SettingsFile::Read(path, reason);
  if (!read) {
    const std::string line = "Settings| " + path + ": " + reason + "; using the default sound settings";
    // Passed as an argument and not as the format, so braces in the path or reason are not read as
    // placeholders.
    engine::Log::Error("{}", line);
    if (message) *message = line;
    return SoundSettings{};
  }
  const nlohmann::json& j = *read;
  std::string problems;
  ReadSwitch(j, "musicOn", settings.musicOn, problems);
  ReadSwitch(j, "soundOn", settings.soundOn, problems);
  ReadVolume(j, "masterVolume", settings.masterVolume, problems);
  ReadVolume(j, "musicVolume", settings.musicVolume, problems);
  ReadVolume(j, "effectsVolume", settings.effectsVolume, problems);
  if (!problems.empty()) {
    // The fields that could be read are kept; the others stay at their defaults.
    const std::string line = "Settings| " + path + ": " + problems + "; those keep their defaults";
    engine::Log::Error("{}", line);
    if (message) *message = line;
  }
  return settings;
}

nlohmann::json SoundSettings::Keys() const {
  // These names must match the ones Load reads; a key renamed on one side only would come back as
  // its default.
  return {{"musicOn", musicOn},
          {"soundOn", soundOn},
          {"masterVolume", masterVolume},
          {"musicVolume", musicVolume},
          {"effectsVolume", effectsVolume}};
}

bool SoundSettings::Save(const std::string& path, std::string& error) const {
  // Hands over just the sound keys, because the file is shared with other settings.
  return Kestrum::SettingsFile::WriteKeys(path, Keys(), error);
}

}  // namespace Client
