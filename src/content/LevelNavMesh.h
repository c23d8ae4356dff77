#pragma once
#include "content/LevelData.h"
#include "engine/nav/NavMesh.h"

namespace Client {

// The ground the opponents' navmesh is baked from: the floors, the stairs (as their own
// area, so that they can be switched off as a whole) and the walls that stand in the way.
// Back walls are left out: they stop only the player, and under a stair's top or over a
// ledge they would take the headroom away from the ground below them.
engine::NavMeshSource LevelNavMeshSource(const LevelData& level);

// The bake settings of a level's navmesh: the engine's defaults (0.1 cell height, so that
// one-block risers are steps and two-block ledges are walls) with a coarser cell across,
// which keeps the bake of a large tower well under the time of a scene load.
engine::NavMeshSettings LevelNavMeshSettings();

}  // namespace Client
