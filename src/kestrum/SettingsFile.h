#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Kestrum {

// The player's settings file ("settings.json" beside the save): one JSON object whose keys
// belong to several owners (the sound switches, the display options). Each owner reads the
// keys it knows and writes only those, so one owner's save never drops another's keys.
namespace SettingsFile {

inline constexpr const char* kFileName = "settings.json";
// The save folder + kFileName; empty without a data directory.
std::string DefaultPath();

// The object in `path`: an empty object when the file is missing, nullopt with the reason in
// `reason` when it cannot be read or holds no object.
std::optional<nlohmann::json> Read(const std::string& path, std::string& reason);

// Sets `keys` (an object) in the file, keeping its other keys (a file that cannot be read is
// replaced), through a temporary file renamed over it; false with the reason otherwise.
bool WriteKeys(const std::string& path, const nlohmann::json& keys, std::string& error);

}  // namespace SettingsFile
}  // namespace Kestrum
