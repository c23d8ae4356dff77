#pragma once
#include <vector>

#include "content/LevelData.h"

namespace Client {

// Whether a runner can get from the player's start to the crown, worked out on a grid over
// every floor. Walls and stairs block the floor (kept a body's radius away), a higher floor
// is a ledge that a stack of enough blocks climbs, a lower floor is reached by stepping
// off, and a stair carries a runner to the next floor for one block per step. A runner
// gathers the free blocks of every part of a floor it reaches and keeps what it carries
// (never more than the level's blocks). The level must already have passed the checker's
// limits on sizes and counts: the grid's size follows from them.
namespace LevelReach {

struct Result {
  bool crownReached = false;
  // The highest stage reached (index into the level's stages).
  int highestStage = 0;
  // The most blocks the runner can hold on arrival at that stage.
  int blocksThere = 0;
};

Result Explore(const LevelData& level);

// The side of a grid cell: floors are walked in squares of this size.
inline constexpr float kCellSize = 0.25f;
// How far the body keeps from walls and stairs (its capsule's radius).
inline constexpr float kBodyRadius = 0.35f;

}  // namespace LevelReach
}  // namespace Client
