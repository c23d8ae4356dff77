#pragma once
#include <string>

#include "content/ContentIssue.h"

namespace engine {
class Scene;
}

namespace Client {

struct GameAssets;

// The name of the scene the game starts in.
inline constexpr const char* kBootSceneName = "Boot";

// Loads the configuration assets (once per process) and registers the game's scenes with
// the scene manager: the boot scene and one scene per file of assets/levels, named after
// the file. A level is read and checked when its scene is built; a broken level is refused
// with the checker's messages in the log, and its scene stays empty.
void RegisterGameScenes();
// The assets RegisterGameScenes loaded (loading them on first use).
const GameAssets& ShippedGameAssets();

// Builds the boot scene: the object "Boot" with the service start-up and the boot world.
void BuildBootScene(engine::Scene& scene, const GameAssets& assets);
// Builds the scene of the level file `path` against `assets`; false (with the messages
// logged) when the level is broken and nothing was built.
// `refused` (when given) receives the checker's messages of a refused level.
bool BuildLevelFromFile(const std::string& path, const GameAssets& assets, ContentIssues* refused = nullptr);
// Plays the level file `path` as the whole level sequence (floodtower play FILE.json); call
// before RegisterGameScenes. Its scene is named after the file and replaces a level of that name.
void PlayLevelFile(const std::string& path);
std::string& PlayFile();

}  // namespace Client
