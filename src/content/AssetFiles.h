#pragma once
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ads/AdConfig.h"
#include "content/ContentIssue.h"
#include "frame/Config.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"

namespace Client {

// Readers of the four configuration assets (assets/config/*.json, see docs/levels.md).
// Like the level reader they check the file's shape and report every problem with its JSON
// path; AssetCheck judges the values. None of them ever puts a value of the file into a
// message, so the ad account key and unit ids never reach a log.
namespace AssetFiles {

inline constexpr const char* kConfigFile = "Config.json";
inline constexpr const char* kLevelGroupConfigFile = "LevelGroupConfig.json";
inline constexpr const char* kHatConfigFile = "HatConfig.json";
inline constexpr const char* kAdConfigFile = "AdConfig.json";

std::optional<Config> ReadConfig(const nlohmann::json& root, ContentIssues& issues);
std::optional<LevelGroupConfig> ReadLevelGroupConfig(const nlohmann::json& root, ContentIssues& issues);
std::optional<HatConfig> ReadHatConfig(const nlohmann::json& root, ContentIssues& issues);
std::optional<AdConfig> ReadAdConfig(const nlohmann::json& root, ContentIssues& issues);

std::optional<Config> LoadConfig(const std::string& path, ContentIssues& issues);
std::optional<LevelGroupConfig> LoadLevelGroupConfig(const std::string& path, ContentIssues& issues);
std::optional<HatConfig> LoadHatConfig(const std::string& path, ContentIssues& issues);
std::optional<AdConfig> LoadAdConfig(const std::string& path, ContentIssues& issues);

}  // namespace AssetFiles
}  // namespace Client
