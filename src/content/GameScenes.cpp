#include "content/GameScenes.h"

#include <map>
#include <memory>

#include "content/ContentCatalog.h"
#include "content/GameAssets.h"
#include "content/LevelCheck.h"
#include "content/LevelFile.h"
#include "content/LevelSceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frame/BootBehaviours.h"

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

const GameAssets& ShippedGameAssets() {
  static const GameAssets assets = GameAssets::LoadShipped();
  return assets;
}

void BuildBootScene(engine::Scene&, const GameAssets& assets) {
  engine::GameObject* boot = engine::GameObject::Create("Boot");
  AddBootBehaviours(boot, BootAssets{&assets.config, &assets.levelGroups, &assets.hats, &assets.ads});
}

bool BuildLevelFromFile(const std::string& path, const GameAssets& assets) {
  ContentIssues issues;
  const auto level = LevelFile::Load(path, issues);
  if (level && issues.empty()) issues = LevelCheck::CheckLevel(*level, &assets.config);
  if (!level || !issues.empty()) {
    for (const ContentIssue& issue : issues) engine::Log::Error("Level| {}", FormatContentIssue(path, issue));
    engine::Log::Error("Level| {} is refused: fix the problems above (floodtower levels check {})",
                       LevelFile::LevelNameOf(path), path);
    return false;
  }
  const LevelAssets levelAssets{ConfigFor(*level, assets), &assets.hats, &assets.levelGroups};
  BuildLevelScene(*level, levelAssets);
  return true;
}

void RegisterGameScenes() {
  const GameAssets& assets = ShippedGameAssets();
  engine::SceneManager& scenes = engine::SceneManager::Get();
  scenes.Register(kBootSceneName, [&assets](engine::Scene& scene) { BuildBootScene(scene, assets); });
  for (const std::string& file : ContentCatalog::ShippedLevelFiles())
    scenes.Register(LevelFile::LevelNameOf(file), [file, &assets](engine::Scene&) { BuildLevelFromFile(file, assets); });
}

}  // namespace Client
