#include "content/Layers.h"

#include <utility>

#include "engine/physics/Physics.h"

namespace Client::Layers {
namespace {

constexpr int kGameLayers[] = {kDefault, kGround,  kPlayer, kFreeBlock,     kEnemy, kLooseBlock,
                               kPickUp,  kSight,   kWall,   kBridgeTrigger, kCrown};

// The pairs that meet. Runner bodies stand on the ground and are stopped by walls (back
// walls stop only the player); they pass through each other and through blocks, since
// runners meet through their pick-up triggers. A pick-up trigger sees free and loose blocks,
// other pick-up triggers, sight triggers and the crown; a sight trigger sees nothing else.
// Stair triggers see the runners' bodies once each. Loose blocks tumble on the ground and off
// one another; free blocks (fresh or laid back) are kinematic triggers that only the pick-up
// triggers see, so they meet nothing else.
constexpr std::pair<int, int> kMeeting[] = {
    {kDefault, kDefault},     {kDefault, kGround},       {kDefault, kPlayer},     {kDefault, kEnemy},
    {kGround, kPlayer},       {kGround, kEnemy},         {kGround, kLooseBlock},
    {kWall, kPlayer},         {kWall, kEnemy},
    {kPickUp, kFreeBlock},    {kPickUp, kLooseBlock},    {kPickUp, kPickUp},      {kPickUp, kSight},
    {kPickUp, kCrown},        {kBridgeTrigger, kPlayer}, {kBridgeTrigger, kEnemy},
    {kLooseBlock, kLooseBlock},
};

}  // namespace

void ConfigureCollisionMatrix() {
  // Layers the level does not use meet none of its layers either.
  for (int a : kGameLayers)
    for (int b = 0; b < 32; ++b) engine::Physics::IgnoreLayerCollision(a, b, true);
  for (const auto& [a, b] : kMeeting) engine::Physics::IgnoreLayerCollision(a, b, false);
  // Sight spheres meet only the pick-up spheres: they stay out of the broadphase, where each
  // would drag its wide box through the blocks every step. Free blocks, thousands of boxes
  // that only pick-up spheres meet, stay out of it too: each moving pick-up would otherwise
  // walk their tree every step.
  engine::Physics::SetSensorLayer(kSight);
  engine::Physics::SetSensorLayer(kFreeBlock);
}

}  // namespace Client::Layers
