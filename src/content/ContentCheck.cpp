/*
 * Sorts content files into kinds by their names, then puts each through the loader and the rules
 * for its kind. What spans files is gathered before the main loop: a Config for judging levels,
 * and the set of level names the groups may use. A level may therefore be listed ahead of the
 * Config it is judged against.
 */
#include "content/ContentCheck.h"

#include <filesystem>
#include <optional>
#include <set>

#include "content/AssetFiles.h"
#include "content/ContentCatalog.h"
#include "content/LevelCheck.h"
#include "content/LevelFile.h"

namespace Client {
namespace {

enum class FileKind { Level, Config, LevelGroups, Hats, Ads };

// Folders are ignored and the name must match exactly; a file with some other name counts as a
// level, whatever it holds.
FileKind KindOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name == AssetFiles::kConfigFile) return FileKind::Config;
  if (name == AssetFiles::kLevelGroupConfigFile) return FileKind::LevelGroups;
  if (name == AssetFiles::kHatConfigFile) return FileKind::Hats;
  if (name == AssetFiles::kAdConfigFile) return FileKind::Ads;
  return FileKind::Level;
}

void Append(ContentIssues& to, const ContentIssues& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

std::vector<FileIssues> CheckContentFiles(const std::vector<std::string>& files) {
  // Sized up front, so that entry i belongs to files[i].
  std::vector<FileIssues> results(files.size());
  // The Config the levels are judged against: the one given, else the shipped one.
  std::optional<Config> config;
  for (size_t i = 0; i < files.size(); ++i)
    if (KindOf(files[i]) == FileKind::Config) {
      ContentIssues ignored;  // reported below with the file itself
      // With several Configs given the last one decides; if it yields no value, `config` is empty
      // again and the shipped one is tried below.
      config = AssetFiles::LoadConfig(files[i], ignored);
    }
  if (!config) {
    ContentIssues ignored;  // a broken shipped Config is reported when it is checked itself
    config = AssetFiles::LoadConfig(ContentCatalog::ConfigFile(AssetFiles::kConfigFile), ignored);
  }
  std::set<std::string> levelNames = ContentCatalog::ShippedLevelNames();
  // A given level counts by its file name alone, even if it then fails to load.
  for (const std::string& f : files)
    if (KindOf(f) == FileKind::Level) levelNames.insert(LevelFile::LevelNameOf(f));

  for (size_t i = 0; i < files.size(); ++i) {
    FileIssues& out = results[i];
    out.file = files[i];
    ContentIssues& issues = out.issues;
    switch (KindOf(files[i])) {
      case FileKind::Level:
        // Rules run only on a value that loaded without an issue, here and in the cases below.
        if (const auto level = LevelFile::Load(files[i], issues); level && issues.empty())
          Append(issues, LevelCheck::CheckLevel(*level, config ? &*config : nullptr));
        break;
      case FileKind::Config:
        if (const auto c = AssetFiles::LoadConfig(files[i], issues); c && issues.empty())
          Append(issues, LevelCheck::CheckConfig(*c));
        break;
      case FileKind::LevelGroups:
        if (const auto g = AssetFiles::LoadLevelGroupConfig(files[i], issues); g && issues.empty())
          Append(issues, LevelCheck::CheckLevelGroups(*g, levelNames));
        break;
      case FileKind::Hats:
        if (const auto h = AssetFiles::LoadHatConfig(files[i], issues); h && issues.empty())
          Append(issues, LevelCheck::CheckHats(*h));
        break;
      case FileKind::Ads:
        if (const auto a = AssetFiles::LoadAdConfig(files[i], issues); a && issues.empty())
          Append(issues, LevelCheck::CheckAds(*a));
        break;
    }
  }
  return results;
}

}  // namespace Client
