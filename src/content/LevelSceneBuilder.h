#pragma once
#include <vector>

#include "content/LevelData.h"

namespace engine {
class EcsUiEmitter;
class GameObject;
class NavMeshSurface;
}  // namespace engine

namespace Client {

class CanvasView;
class EcsStartup;
class SceneData;
class StageView;
struct Config;
struct HatConfig;
struct LevelGroupConfig;

// The assets a level scene points at; they must outlive the scene.
struct LevelAssets {
  const Config* config = nullptr;  // the game's Config, or this level's copy with its own lobby
  const HatConfig* hats = nullptr;
  const LevelGroupConfig* levelGroups = nullptr;
};

// What the builder made, for whoever looks at the scene afterwards (tests, tools).
struct BuiltLevel {
  SceneData* sceneData = nullptr;
  EcsStartup* startup = nullptr;
  CanvasView* canvasView = nullptr;
  engine::EcsUiEmitter* emitter = nullptr;
  engine::NavMeshSurface* navMesh = nullptr;
  std::vector<StageView*> stages;
};

// Builds the scene of `level` into the scene being built (call it from a scene builder):
// every object with its tag, physics layer, colliders, triggers, bodies and views wired the
// way the game's systems expect, the navmesh baked from the ground, the UI canvas and the
// level's EcsStartup. The level must have passed LevelCheck.
BuiltLevel BuildLevelScene(const LevelData& level, const LevelAssets& assets);

}  // namespace Client
