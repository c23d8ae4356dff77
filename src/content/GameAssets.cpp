/*
 * Loads the four configuration assets through one shared routine that reads, checks, logs and
 * collects problems. A failure in one file does not stop the others from loading. The caller can
 * take the collected problems or pass null and rely on the log.
 */
#include "content/GameAssets.h"

#include "content/AssetFiles.h"
#include "content/ContentCatalog.h"
#include "content/LevelCheck.h"
#include "engine/core/Log.h"

namespace Client {
namespace {

template <class T, class Load, class Check>
void LoadOne(const std::string& file, T& out, Load load, Check check, std::vector<FileIssues>& problems) {
  FileIssues result{file, {}};
  // `out` is written only when loading gave a value and no issue; otherwise it keeps what it held,
  // here the defaults.
  if (auto value = load(result.file, result.issues); value && result.issues.empty()) {
    // The check reads the value, so it must come before the move.
    result.issues = check(*value);
    out = std::move(*value);
  }
  for (const ContentIssue& issue : result.issues) engine::Log::Error("Content| {}", FormatContentIssue(result.file, issue));
  if (!result.issues.empty()) problems.push_back(std::move(result));
}

}  // namespace

GameAssets GameAssets::LoadShipped(std::vector<FileIssues>* problems) {
  std::vector<FileIssues> found;
  GameAssets assets;
  LoadOne(ContentCatalog::ConfigFile(AssetFiles::kConfigFile), assets.config, AssetFiles::LoadConfig, LevelCheck::CheckConfig, found);
  LoadOne(ContentCatalog::ConfigFile(AssetFiles::kHatConfigFile), assets.hats, AssetFiles::LoadHatConfig, LevelCheck::CheckHats, found);
  LoadOne(ContentCatalog::ConfigFile(AssetFiles::kAdConfigFile), assets.ads, AssetFiles::LoadAdConfig, LevelCheck::CheckAds, found);
  const auto levelNames = ContentCatalog::ShippedLevelNames();
  LoadOne(ContentCatalog::LevelGroupConfigFile(), assets.levelGroups, AssetFiles::LoadLevelGroupConfig,
          [&](const LevelGroupConfig& g) { return LevelCheck::CheckLevelGroups(g, levelNames); }, found);
  // Replaces what the caller's list held, leaving it empty when nothing was wrong.
  if (problems) *problems = std::move(found);
  return assets;
}

}  // namespace Client
