#include "sound/SoundSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "kestrum/SaveBin.h"

namespace Client {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// A volume field: a number in 0..1; anything else keeps the default and says why.
void ReadVolume(const nlohmann::json& j, const char* key, float& out, std::string& problems) {
  if (!j.contains(key)) return;
  const nlohmann::json& v = j[key];
  if (!v.is_number() || !std::isfinite(v.get<double>())) {
    problems += std::string(problems.empty() ? "" : ", ") + key + " is not a number";
    return;
  }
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

std::string SoundSettings::DefaultPath() { return Kestrum::SaveBin::GetPath(kFileName); }

SoundSettings SoundSettings::Load(const std::string& path, std::string* message) {
  SoundSettings settings;
  auto fail = [&](const std::string& reason) {
    const std::string line = "Settings| " + path + ": " + reason + "; using the default sound settings";
    engine::Log::Error("{}", line);
    if (message) *message = line;
    return SoundSettings{};
  };
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return settings;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot be read (" + ec.message() + ")");
  if (size > kMaxFileBytes) return fail("is too large to be a settings file");
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) return fail("cannot be read");
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions*/ false);
  if (j.is_discarded()) return fail("is not JSON");
  if (!j.is_object()) return fail("holds no settings object");
  std::string problems;
  ReadSwitch(j, "musicOn", settings.musicOn, problems);
  ReadSwitch(j, "soundOn", settings.soundOn, problems);
  ReadVolume(j, "masterVolume", settings.masterVolume, problems);
  ReadVolume(j, "musicVolume", settings.musicVolume, problems);
  ReadVolume(j, "effectsVolume", settings.effectsVolume, problems);
  ReadSwitch(j, "autoResolution", settings.autoResolution, problems);
  if (!problems.empty()) {
    // The fields that could be read are kept; the others stay at their defaults.
    const std::string line = "Settings| " + path + ": " + problems + "; those keep their defaults";
    engine::Log::Error("{}", line);
    if (message) *message = line;
  }
  return settings;
}

std::string SoundSettings::ToJson() const {
  const nlohmann::json j = {{"musicOn", musicOn},
                            {"soundOn", soundOn},
                            {"masterVolume", masterVolume},
                            {"musicVolume", musicVolume},
                            {"effectsVolume", effectsVolume},
                            {"autoResolution", autoResolution}};
  return j.dump(2) + "\n";
}

bool SoundSettings::Save(const std::string& path, std::string& error) const {
  if (path.empty()) {
    error = "no data directory to keep the settings in";
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << ToJson();
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path + " (" + ec.message() + ")";
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace Client
