#include "content/GameScenes.h"

#include <algorithm>
#include <map>
#include <memory>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/LevelCheckCache.h"
#include "content/LevelFile.h"
#include "content/LevelProblemScreens.h"
#include "content/LevelSceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frame/BootBehaviours.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "levels/LevelState.h"

namespace Client {
namespace {

// The Config a level runs with: the game's, or a copy with the level's own lobby. Copies
// live for the process, since the level's systems keep pointing at them.
const Config* ConfigFor(const LevelData& level, const GameAssets& assets) {
  if (!level.lobbyDuration) return &assets.config;
  static std::map<std::string, std::unique_ptr<Config>> copies;
  auto& copy = copies[level.name];
  if (!copy) copy = std::make_unique<Config>(assets.config);
  *copy = assets.config;
  copy->lobby.durationConnectedOtherPlayers = *level.lobbyDuration;
  return copy.get();
}

}  // namespace

std::string& PlayFile() {
  static std::string file;
  return file;
}

void PlayLevelFile(const std::string& path) { PlayFile() = path; }

const GameAssets& ShippedGameAssets() {
  static const GameAssets assets = [] {
    GameAssets loaded = GameAssets::LoadShipped();
    if (!PlayFile().empty()) {
      // The one level of the file is the whole sequence.
      LevelGroupConfig::Group group;
      group.name = "Play";
      group.sprite = loaded.levelGroups.groups.empty() ? "group" : loaded.levelGroups.groups[0].sprite;
      group.levels = {LevelFile::LevelNameOf(PlayFile())};
      loaded.levelGroups.groups = {group};
    }
    return loaded;
  }();
  return assets;
}

void BuildBootScene(engine::Scene&, const GameAssets& assets) {
  engine::GameObject* boot = engine::GameObject::Create("Boot");
  AddBootBehaviours(boot, BootAssets{&assets.config, &assets.levelGroups, &assets.hats, &assets.ads});
}

bool BuildLevelFromFile(const std::string& path, const GameAssets& assets, ContentIssues* refused) {
  ContentIssues issues;
  std::string text;
  const auto level = LevelFile::Load(path, issues, &text);
  if (level && issues.empty()) issues = LevelCheckCache::Check(text, *level, &assets.config);
  if (!level || !issues.empty()) {
    for (const ContentIssue& issue : issues) engine::Log::Error("Level| {}", FormatContentIssue(path, issue));
    engine::Log::Error("Level| {} is refused: fix the problems above (floodtower levels check {})",
                       LevelFile::LevelNameOf(path), path);
    if (refused) *refused = std::move(issues);
    return false;
  }
  const LevelAssets levelAssets{ConfigFor(*level, assets), &assets.hats, &assets.levelGroups};
  BuildLevelScene(*level, levelAssets);
  return true;
}

namespace {

// The level last built, with its position in the level sequence: where a refused level
// sends the player back to.
struct PlayedLevel {
  std::string name;
  int position = -1;
};
PlayedLevel& LastBuilt() {
  static PlayedLevel level;
  return level;
}
std::map<std::string, std::string>& LevelFiles() {
  static std::map<std::string, std::string> files;  // scene name -> file
  return files;
}

int CurrentPosition() {
  const GameSaves* saves = Kestrum::Service<GameSaves>::Get(false);
  return saves && saves->levelState ? saves->levelState->currentLevel : -1;
}

bool Plays(const std::string& file, const GameAssets& assets) {
  ContentIssues issues;
  std::string text;
  const auto level = LevelFile::Load(file, issues, &text);
  if (level && issues.empty()) issues = LevelCheckCache::Check(text, *level, &assets.config);
  return level && issues.empty();
}

// The level to go back to from a refused one: the last one built, else the nearest
// position of the sequence before it (then after it) whose file plays.
PlayedLevel BackLevel(const std::string& refused, const GameAssets& assets) {
  if (!LastBuilt().name.empty() && LastBuilt().name != refused) return LastBuilt();
  const int total = assets.levelGroups.TotalLevels();
  const int from = std::max(CurrentPosition(), 0);
  for (const int step : {-1, 1})
    for (int k = 1; k < total; ++k) {
      const int position = from + step * k;
      if (position < 0) break;
      int index = 0;
      const auto& group = assets.levelGroups.GetGroupWithLevel(position, index);
      const std::string& name = group.levels[static_cast<size_t>(index)];
      const auto file = LevelFiles().find(name);
      if (name != refused && file != LevelFiles().end() && Plays(file->second, assets)) return {name, position};
    }
  return {};
}

// The level's scene, or for a refused file the scene that says why and leads back.
void BuildLevelOrStandIn(const std::string& file, const std::string& name, const GameAssets& assets) {
  ContentIssues issues;
  if (BuildLevelFromFile(file, assets, &issues)) {
    LastBuilt() = {name, CurrentPosition()};
    return;
  }
  std::vector<std::string> messages;
  for (const ContentIssue& issue : issues) messages.push_back(FormatContentIssue(file, issue));
  const PlayedLevel back = BackLevel(name, assets);
  BuildRefusedLevelScene(name, messages, back.name, back.position);
}

}  // namespace

void RegisterGameScenes() {
  const GameAssets& assets = ShippedGameAssets();
  engine::SceneManager& scenes = engine::SceneManager::Get();
  scenes.Register(kBootSceneName, [&assets](engine::Scene& scene) { BuildBootScene(scene, assets); });
  std::vector<std::string> files = ContentCatalog::ShippedLevelFiles();
  if (!PlayFile().empty()) files.push_back(PlayFile());  // it stands in for a level of its name
  for (const std::string& file : files) {
    const std::string name = LevelFile::LevelNameOf(file);
    LevelFiles()[name] = file;
    scenes.Register(name, [file, name, &assets](engine::Scene&) { BuildLevelOrStandIn(file, name, assets); });
  }
}

}  // namespace Client
