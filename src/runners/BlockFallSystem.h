#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"

namespace engine {
class GameObject;
}

namespace Client {
class SceneData;
}

namespace Client::Systems {

// Every 0.3 s: loose blocks that have come to rest are removed, or laid back on the stage
// under them as free blocks, by the level's BlockDelType. A block that fell past the edge has
// nothing left to land on: once it is kFallOutDepth below the lowest stage it is taken out of
// play (hidden, and destroyed where the level destroys blocks) instead of falling for the rest
// of the match.
class BlockFallSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr float kPeriod = 0.3f;           // seconds between checks
  static constexpr float kMinFallTime = 0.5f;      // a block is looked at after this long
  static constexpr float kRestSpeedSqr = 0.05f;    // slower than this counts as resting
  static constexpr float kDestroyDelay = 10;       // seconds a removed block lingers hidden
  static constexpr float kGroundRayLength = 100;
  static constexpr float kFallOutDepth = 20;       // metres below the lowest stage: fallen off
  static inline const glm::vec3 raycastDir{0, -1, 0};

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void LayBackOnStage(engine::GameObject* block);
  // The height under which a falling block has fallen off the level.
  float FallOutHeight() const;

  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _falls = nullptr;  // BlockFall
  float updateTime = 0;
};

}  // namespace Client::Systems
