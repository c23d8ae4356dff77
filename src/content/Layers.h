#pragma once
#include <cstdint>

namespace Client {

// The physics layers of a level scene and which of them meet. Free blocks (8) and loose
// blocks (10) are the numbers the block rules use; the rest are the builder's choice.
namespace Layers {

inline constexpr int kDefault = 0;
inline constexpr int kGround = 6;         // stage floors and stair steps: what counts as ground
inline constexpr int kPlayer = 7;         // the player's body
inline constexpr int kFreeBlock = 8;      // a block lying free on a stage
inline constexpr int kEnemy = 9;          // the opponents' bodies
inline constexpr int kLooseBlock = 10;    // a block knocked off a stack
inline constexpr int kPickUp = 11;        // the runners' pick-up triggers
inline constexpr int kSight = 12;         // the opponents' sight triggers
inline constexpr int kWall = 13;          // rails, ledge walls and the stairs' blocking walls
inline constexpr int kBridgeTrigger = 15; // the stairs' triggers
inline constexpr int kCrown = 16;         // the crown's trigger

// SceneData::groundLayer.
inline constexpr std::uint32_t kGroundMask = 1u << kGround;

// Sets the layer collision matrix of the level: the layers above meet only the pairs listed
// in Layers.cpp (and no layer that the level does not use), and makes kSight and kFreeBlock
// sensor layers.
// The same for every level, so it can be set whenever a level is built.
void ConfigureCollisionMatrix();

}  // namespace Layers
}  // namespace Client
