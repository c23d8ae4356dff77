/*
 * Hands the navmesh bake the boxes that LevelGeometry works out, each marked with its area, and
 * the settings to bake them with.
 */
#include "content/LevelNavMesh.h"

#include "content/LevelGeometry.h"

namespace Client {

engine::NavMeshSource LevelNavMeshSource(const LevelData& level) {
  namespace Geo = LevelGeometry;
  engine::NavMeshSource source;
  auto add = [&](const WorldBox& box, engine::NavArea area) { source.AddBox(box.center, box.size, box.yaw, area); };
  for (size_t i = 0; i < level.stages.size(); ++i) {
    const StageData& stage = level.stages[i];
    add(Geo::StageSlab(level, static_cast<int>(i)), engine::NavArea::Walkable);
    for (const WallData& wall : stage.walls) add(Geo::Wall(stage, wall), engine::NavArea::NotWalkable);
    // Steps go in as separate solid boxes, so a bridge of length 5 adds five, rising one block at
    // a time from the stage floor.
    for (const BridgeData& bridge : stage.bridges)
      for (int s = 0; s < bridge.length; ++s) add(Geo::BridgeStep(stage, bridge, s), engine::NavArea::Bridge);
  }
  return source;
}

engine::NavMeshSettings LevelNavMeshSettings() {
  engine::NavMeshSettings settings;
  settings.cellSize = 0.15f;
  return settings;
}

}  // namespace Client
