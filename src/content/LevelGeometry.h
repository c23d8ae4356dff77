#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/LevelData.h"

namespace Client {

// A box in world space: centre, full size, turned about +y by `yaw` degrees.
struct WorldBox {
  glm::vec3 center{0};
  glm::vec3 size{1};
  float yaw = 0;

  // True when `p` lies inside the box, its sides moved in by `margin` (a negative margin
  // moves them out); top and bottom stay where they are.
  bool Contains(const glm::vec3& p, float margin = 0) const;
  float Top() const { return center.y + size.y * 0.5f; }
};

// The level's world geometry worked out from its file, the one place that turns stage,
// bridge and wall records into boxes, so that the checker, the scene builder and the
// navmesh all agree on where things are.
namespace LevelGeometry {

// The unit vector of a heading (degrees about +y; 0 is +z, 90 is +x).
glm::vec3 HeadingDirection(float headingDegrees);

// The floor height of a stage by the authoring rule: its y rounded to whole blocks.
float StageHeight(const StageData& stage);
// How far below the lowest floor the stage slabs reach by default.
inline constexpr float kFootBelowLowestFloor = 3;
float TowerFoot(const LevelData& level);
// The solid slab of stage `index`: its top is the floor.
WorldBox StageSlab(const LevelData& level, int index);
// True when the floor point (x, z) lies on the stage with `margin` to spare from its edges.
bool OnFloor(const StageData& stage, const glm::vec2& xz, float margin = 0);
// The world point of a floor position.
glm::vec3 OnStage(const StageData& stage, const glm::vec2& xz);

// A bridge's stair: its foot on this stage's floor, its top `length` blocks higher.
glm::vec3 BridgeFoot(const StageData& stage, const BridgeData& bridge);
glm::vec3 BridgeTop(const StageData& stage, const BridgeData& bridge);
// The stretch of local z (along the stair, from its foot) that step `i`'s tread covers.
// The treads lie half a step behind the steps the runners pay for (step i is paid for at
// local z = i - 0.5): a runner is then on the tread of each step it has just paid for, its
// body keeps its height while its stack shrinks, and n blocks carry it up n steps. The
// first tread starts half a step before the foot, the last one reaches the top.
struct StepSpan {
  float from = 0;
  float to = 0;
};
StepSpan BridgeStepSpan(int i, int length);
// Step `i` as a solid box from the stage floor up to its tread (one block per step).
WorldBox BridgeStep(const StageData& stage, const BridgeData& bridge, int i);
// The volume a runner walks through on the stair (the bridge's trigger).
WorldBox BridgeVolume(const StageData& stage, const BridgeData& bridge);

WorldBox Wall(const StageData& stage, const WallData& wall);

// The area two boxes' footprints share (their turned rectangles on the floor plane).
float FootprintOverlap(const WorldBox& a, const WorldBox& b);
// True when two free blocks on one floor stand in each other by more than a hair (blocks
// a scatter spaces apart may touch at their corners).
bool BlocksOverlap(const BlockPlace& a, const BlockPlace& b);

// Every solid box of the level: slabs, walls and bridge steps (back walls are markers).
std::vector<WorldBox> Solids(const LevelData& level);

// A free block's place expanded from the stage's list, grids and scatters, with where it
// came from (for messages).
struct ExpandedBlock {
  BlockPlace place;
  enum class Source { Item, Grid, Scatter } source = Source::Item;
  int sourceIndex = 0;  // index of the item, grid or scatter
  int indexInSource = 0;
  // False for a scatter block that found no free place (its last try is kept; the checker
  // refuses such a level).
  bool placed = true;
};
// The free blocks of stage `index` in a fixed order: the listed ones, then each grid row by
// row, then each scatter. Scatters draw from their own seeded generator and keep clear of
// the level's solids and of one another, so every load gives the same places.
std::vector<ExpandedBlock> ExpandBlocks(const LevelData& level, int index);

}  // namespace LevelGeometry
}  // namespace Client
